// SPDX-License-Identifier: Zlib
// HostScripted.cpp: the scripted loop on the virtual clock, and the signals
// that stop it.
#include "host/HostScripted.h"

#include <signal.h>

#include <cstring>

#include "host/HostRunner.h"
#include "platform/OspHost.h"
#include "platform/OspLog.h"

namespace Osp {
namespace Host {
namespace {

// A run of ten million frames with a trace goes on for many minutes; Ctrl-C
// or a SIGTERM must end it as a finished run, outputs complete, not kill it
// half written. The handler only notes the signal; the loop looks at every
// frame, which takes well under a millisecond.
volatile std::sig_atomic_t g_stopRequested = 0;
int g_lastStop = 0;

extern "C" void NoteStopSignal(int signal) { g_stopRequested = signal; }

}  // namespace

bool ScriptedHost::Open() {
    UseVirtualClock(0);
    g_stopRequested = 0;
    g_lastStop = 0;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(kStopSignals[i], &action, &m_oldActions[i]);
    }
    return true;
}

void ScriptedHost::Loop(Runner& runner) {
    const std::vector<InputEvent>& script = m_config.script;
    int last = m_config.frames;
    if (last == 0) last = script.empty() ? 1 : script.back().frame;
    if (!script.empty() && script.back().frame > last)
        Osp::Log::Say("host", "the script's events after frame %d are not replayed (--frames %d)", last, last);

    std::size_t next = 0;
    while (!runner.QuitRequested() && runner.NextFrame() <= last) {
        if (g_stopRequested) {
            Osp::Log::Say("host", "stopped by %s before frame %d", strsignal(g_stopRequested), runner.NextFrame());
            break;
        }
        StepScriptedFrame(runner, script, next, m_config.idleStepMs);
    }
}

void ScriptedHost::Close() {
    UseRealClock();
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &m_oldActions[i], nullptr);
    g_lastStop = g_stopRequested;
}

std::unique_ptr<HostLoop> MakeScriptedHost(const RunConfig& config) { return std::make_unique<ScriptedHost>(config); }

int StopSignal() { return g_lastStop; }

}  // namespace Host
}  // namespace Osp
