// SPDX-License-Identifier: Zlib
// HostHeadless.cpp: the host without a window. No audio device, a virtual
// clock that jumps from one timer expiry to the next, and input from a
// script, so that a run is the same every time.
#include <SDL.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "HostLoop.h"
#include "HostRunner.h"
#include "OspHost.h"
#include "OspLog.h"
#include "OspSystem.h"

namespace Osp {
namespace Host {
namespace {

// A run of ten million frames with a trace goes on for many minutes; Ctrl-C
// or a SIGTERM must end it as a finished run, outputs complete, not kill it
// half written. The handler only notes the signal; the loop looks at every
// frame, which takes well under a millisecond.
volatile std::sig_atomic_t g_stopRequested = 0;
int g_lastStop = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM};

extern "C" void NoteStopSignal(int signal) { g_stopRequested = signal; }

class HeadlessHost : public HostLoop {
public:
    explicit HeadlessHost(const RunConfig& config) : m_config(config) {}

    bool Open() override {
        // Players still open their files and report their clips, with no
        // audio subsystem behind them: starting even SDL's silent driver
        // would connect to the desktop's bus and its sound server. (In the
        // browser: the page's audio, silent without a gesture.)
#ifndef __EMSCRIPTEN__
        UseNoAudioSubsystem(true);
#endif
        UseVirtualClock(0);
        // SDL would turn the signals into quit events, which only a window reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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

    void Loop(Runner& runner) override {
        const std::vector<InputEvent>& script = m_config.script;
        int last = m_config.frames;
        if (last == 0) last = script.empty() ? 1 : script.back().frame;
        if (!script.empty() && script.back().frame > last)
            Osp::Log::Say("host", "the script's events after frame %d are not replayed (--frames %d)", last,
                         last);

        std::size_t next = 0;
        while (!runner.QuitRequested() && runner.NextFrame() <= last) {
            if (g_stopRequested) {
                Osp::Log::Say("host", "stopped by %s before frame %d", strsignal(g_stopRequested), runner.NextFrame());
                break;
            }
            StepScriptedFrame(runner, script, next, m_config.idleStepMs);
        }
    }

    void Close() override {
        UseRealClock();
#ifndef __EMSCRIPTEN__
        UseNoAudioSubsystem(false);
#endif
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &m_oldActions[i], nullptr);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
        g_lastStop = g_stopRequested;
    }

private:
    const RunConfig& m_config;
    struct sigaction m_oldActions[std::size(kStopSignals)] {};
};

}  // namespace

std::unique_ptr<HostLoop> MakeHeadlessHost(const RunConfig& config) { return std::make_unique<HeadlessHost>(config); }

int StopSignal() { return g_lastStop; }

}  // namespace Host
}  // namespace Osp
