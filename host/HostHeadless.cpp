// SPDX-License-Identifier: Zlib
// HostHeadless.cpp: the host without a window. No audio device, a virtual
// clock that jumps from one timer expiry to the next, and input from a
// script, so that a run is the same every time.
#include <cstdio>
#include <cstdlib>

#include "HostRunner.h"
#include "OspHost.h"
#include "OspLog.h"
#include "OspSystem.h"

namespace Osp {
namespace Host {
namespace {

class HeadlessHost : public HostLoop {
public:
    explicit HeadlessHost(const RunConfig& config) : m_config(config) {}

    bool Open() override {
        // Players still open and play their clips, on a device that makes no sound.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        UseVirtualClock(0);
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
        while (!runner.QuitRequested() && runner.NextFrame() <= last)
            StepScriptedFrame(runner, script, next, m_config.idleStepMs);
    }

    void Close() override { UseRealClock(); }

private:
    const RunConfig& m_config;
};

}  // namespace

std::unique_ptr<HostLoop> MakeHeadlessHost(const RunConfig& config) { return std::make_unique<HeadlessHost>(config); }

}  // namespace Host
}  // namespace Osp
