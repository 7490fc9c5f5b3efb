// SPDX-License-Identifier: Zlib
// bench_startup.cpp: the game started headless, drawing one frame and
// exiting, against a C program that only starts and exits. Wall time and the
// peak resident memory of each, as a small launcher (launch.c) sees them.
// And the first clip after a silence, which reopens the audio device the
// silence closed, against a clip started on a device kept open (paused).
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/BenchHome.h"
#include "bench/Launch.h"
#include "platform/OspHost.h"
#include "platform/OspMedia.h"
#include "platform/OspPlayerMix.h"

namespace tarvik_bench {
namespace {

struct ChildRun {
    bool ok = false;
    std::string error;
    double seconds = 0.0;
    double peakMegabytes = 0.0;  // 10^6 bytes
};

// Both a failed launch and a non-zero exit come back with ok false and a message in error. The
// figures are filled in only after both checks, so callers must test ok before using them. The
// command must not be empty, since its first entry names the program in the message.
ChildRun RunChild(const std::vector<std::string>& command) {
    ChildRun run;
    const Launched launched = Launch(command);
    if (!launched.ok) {
        run.error = launched.error;
        return run;
    }
    if (launched.status != 0) {
        run.error = command[0] + " exited with " + std::to_string(launched.status);
        return run;
    }
    run.seconds = launched.wallSeconds;
    run.peakMegabytes = launched.peakMegabytes;
    run.ok = true;
    return run;
}

// Reports the launcher's wall time for each iteration, which counts only if the benchmark is
// registered with UseManualTime. The first failed run ends the benchmark before the counter is
// set.
void RunRepeatedly(benchmark::State& state, const std::vector<std::string>& command) {
    double peak = 0.0;
    for (auto _ : state) {
        const ChildRun run = RunChild(command);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        // Keeps the largest peak, not an average: runs of 12, 15 and 13 MB report 15.
        peak = std::max(peak, run.peakMegabytes);
    }
    state.counters["peak_MB"] = peak;
}

void BM_StartTrivial(benchmark::State& state) { RunRepeatedly(state, {TARVIK_BENCH_TRIVIAL}); }

void BM_StartGameHeadless(benchmark::State& state) {
    const std::string game = TARVIK_BENCH_GAME;
    if (game.empty()) {
        state.SkipWithError("the game executable is not part of this build");
        return;
    }
    // One folder serves the whole loop, so later iterations start on whatever the first left
    // there. It must outlive the loop because every child is given its path.
    TempFolder home;  // a fresh player: the first start creates the store
    if (!home.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    RunRepeatedly(state,
                  {game, "--headless", "--frames", "1", "--seed", "1", "--res", TARVIK_TEST_RES, "--home", home.Path()});
}

std::string g_audioDriver = "?";  // the driver the clips were played on

class QuietListener : public Osp::Media::IPlayerEventListener {
public:
    void OnPlayerOpened(unsigned long) override {}
    void OnPlayerEndOfClip() override {}
    void OnPlayerBuffering(int) override {}
    void OnPlayerErrorOccurred(Osp::Media::PlayerErrorReason) override {}
    void OnPlayerInterrupted() override {}
    void OnPlayerReleased() override {}
};

// From Play to the device's thread mixing the clip's first bytes, the clip
// (the pip) started `afterSilence` on a closed device, which Play reopens,
// or else on the device resting (paused) between clips, as a short pause
// leaves it. On the device SDL picks (a sound card, or the silent driver).
void FirstPlay(benchmark::State& state, bool afterSilence) {
    namespace Mix = Osp::Media::Mix;
    Osp::Host::SetResourceFolder(TARVIK_TEST_RES);
    QuietListener listener;
    auto player = std::make_unique<Osp::Media::Player>();
    player->Construct(listener, nullptr);
    if (Osp::Base::IsFailed(player->OpenFile(Osp::Base::String(L"/Res/pip.wav"), false))) {
        state.SkipWithError("the pip does not open");
        return;
    }
    const int channel = player->GetMixerChannel();
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
    double longestOpenMs = 0;
    for (auto _ : state) {
        player->Stop();
        Osp::Host::PollAudioDevice();  // nothing plays: the device rests
        if (afterSilence) {
            if (!Mix::Suspend(1e9)) {
                state.SkipWithError("the device cannot be closed between clips");
                return;
            }
            Mix::FinishClosing();
        }
        const Uint64 start = SDL_GetPerformanceCounter();
        player->Play();
        // The bound only keeps a broken device from hanging the run.
        const Uint64 limit = start + Uint64(2000 * perMs);
        while (Mix::FirstMixedAt(channel) == 0 && SDL_GetPerformanceCounter() < limit) SDL_Delay(0);
        const Uint64 heard = Mix::FirstMixedAt(channel);
        if (heard == 0) {
            state.SkipWithError("the clip was never mixed");
            return;
        }
        if (afterSilence) longestOpenMs = std::max(longestOpenMs, Mix::LastOpenMs());
        if (const char* driver = SDL_GetCurrentAudioDriver()) g_audioDriver = driver;
        state.SetIterationTime(double(heard - start) / perMs / 1000.0);
    }
    player.reset();
    Osp::Host::SetResourceFolder("");
    if (afterSilence) state.counters["reopen_s"] = longestOpenMs / 1000.0;
}

void BM_FirstPlayAfterSilence(benchmark::State& state) { FirstPlay(state, true); }
void BM_FirstPlayOnRestingDevice(benchmark::State& state) { FirstPlay(state, false); }

}  // namespace

void RegisterStartupBenchmarks(RatioTable& table) {
    benchmark::RegisterBenchmark("BM_FirstPlayAfterSilence", BM_FirstPlayAfterSilence)
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FirstPlayOnRestingDevice", BM_FirstPlayOnRestingDevice)
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    Ratio firstPlay;
    firstPlay.what = "first clip after a silence (the device reopened), from Play to its first bytes mixed";
    firstPlay.figure = "BM_FirstPlayAfterSilence";
    firstPlay.yardstick = "BM_FirstPlayOnRestingDevice";
    firstPlay.yardstickText = "the same clip on the device kept open, paused";
    firstPlay.goalText = "<= 1.0 (heard no later)";
    firstPlay.met = RatioAtMost(1.0);
    table.Add(firstPlay);
    table.AddNote([](const Results& results) {
        const double reopen = results.Counter("BM_FirstPlayAfterSilence", "reopen_s");
        if (reopen <= 0) return std::string();
        return "Reopening the audio device (" + g_audioDriver + " driver) took at most " + FormatSeconds(reopen) +
               "; the game closes it between clips only when its opening took at most 4 ms.";
    });

    benchmark::RegisterBenchmark("BM_StartTrivial", BM_StartTrivial)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StartGameHeadless", BM_StartGameHeadless)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    Ratio wall;
    wall.what = "start-up: tarvik --headless --frames 1, wall time";
    wall.figure = "BM_StartGameHeadless";
    wall.yardstick = "BM_StartTrivial";
    wall.yardstickText = "C program that only exits";
    wall.goalText = "own < 150 ms";
    wall.met = DifferenceBelow(0.150);
    table.Add(wall);

    Ratio memory = wall;
    memory.what = "start-up: tarvik --headless --frames 1, peak resident memory";
    memory.quantity = Quantity::kMegabytes;
    memory.goalText = "< 40 MB";
    memory.met = FigureBelow(40.0);
    table.Add(memory);

    table.AddNote([](const Results& results) {
        const double game = results.Seconds("BM_StartGameHeadless"), trivial = results.Seconds("BM_StartTrivial");
        if (game <= 0 || trivial <= 0) return std::string();
        return "Start-up of its own (game minus the C program): " + FormatSeconds(game - trivial) + ".";
    });
}

}  // namespace tarvik_bench
