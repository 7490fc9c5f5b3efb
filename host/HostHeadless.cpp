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

// A timer restarted with period 0 would expire again at once; a frame step
// serves at most this many expiries so such a run still ends.
constexpr int kMaxExpiriesPerFrame = 64;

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
        while (!runner.QuitRequested() && runner.NextFrame() <= last) {
            const int frame = runner.NextFrame();
            long long now = 0;
            Osp::System::SystemTime::GetTicks(now);
            long long due = 0;
            if (GetNextTimerDue(due)) {
                if (due > now) AdvanceVirtualClock(due - now);
            } else {
                AdvanceVirtualClock(m_config.idleStepMs);
            }
            while (next < script.size() && script[next].frame == frame) runner.Deliver(script[next++]);
            Osp::System::SystemTime::GetTicks(now);
            for (int i = 0; i < kMaxExpiriesPerFrame && FireNextDueTimer(now); ++i) {
            }
            if (!runner.ServeFrame()) runner.SkipFrame();
        }
    }

    void Close() override { UseRealClock(); }

private:
    const RunConfig& m_config;
};

}  // namespace

std::unique_ptr<HostLoop> MakeHeadlessHost(const RunConfig& config) { return std::make_unique<HeadlessHost>(config); }

}  // namespace Host
}  // namespace Osp
