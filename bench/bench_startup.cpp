// SPDX-License-Identifier: Zlib
// bench_startup.cpp: the game started headless, drawing one frame and
// exiting, against a C program that only starts and exits. Wall time and the
// peak resident memory of each, as a small launcher (launch.c) sees them.
#include <algorithm>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/BenchHome.h"
#include "bench/Launch.h"

namespace tarvik_bench {
namespace {

struct ChildRun {
    bool ok = false;
    std::string error;
    double seconds = 0.0;
    double peakMegabytes = 0.0;  // 10^6 bytes
};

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

void RunRepeatedly(benchmark::State& state, const std::vector<std::string>& command) {
    double peak = 0.0;
    for (auto _ : state) {
        const ChildRun run = RunChild(command);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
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
    TempFolder home;  // a fresh player: the first start creates the store
    if (!home.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    RunRepeatedly(state,
                  {game, "--headless", "--frames", "1", "--seed", "1", "--res", TARVIK_TEST_RES, "--home", home.Path()});
}

}  // namespace

void RegisterStartupBenchmarks(RatioTable& table) {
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
