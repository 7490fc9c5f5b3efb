// SPDX-License-Identifier: Zlib
// bench_hardening.cpp: the cost of the hardening flags, side by side. The
// same seeded game (the demo bot, 1000 frames headless, start-up included)
// played by this build's hardened executable and by one built from the same
// tree without hardening (-DTARVIK_HARDEN=OFF), whose path is given in
// TARVIK_BENCH_PLAIN_GAME; `make bench-hardening` builds it and runs this
// row. Without the variable the row is not registered.
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/BenchHome.h"
#include "bench/Launch.h"

namespace tarvik_bench {
namespace {

void PlayGame(benchmark::State& state, const std::string& game) {
    TempFolder home;
    if (!home.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::vector<std::string> command = {game,          "--headless", "--autoplay",   "--seed", "20",
                                              "--frames",    "1000",       "--res",        TARVIK_TEST_RES,
                                              "--home",      home.Path()};
    for (auto _ : state) {
        const Launched run = Launch(command);
        if (!run.ok || run.status != 0) {
            state.SkipWithError((game + ": " + (run.ok ? "exit " + std::to_string(run.status) : run.error)).c_str());
            return;
        }
        state.SetIterationTime(run.wallSeconds);
    }
}

void BM_GameHardened(benchmark::State& state) { PlayGame(state, TARVIK_BENCH_GAME); }

void BM_GamePlain(benchmark::State& state) { PlayGame(state, std::getenv("TARVIK_BENCH_PLAIN_GAME")); }

}  // namespace

void RegisterHardeningBenchmarks(RatioTable& table) {
    if (!std::getenv("TARVIK_BENCH_PLAIN_GAME")) {
        table.AddNote([](const Results&) {
            return std::string("Hardening's cost: `make bench-hardening` plays a game with and without it.");
        });
        return;
    }
    for (auto* bench : {benchmark::RegisterBenchmark("BM_GamePlain", BM_GamePlain),
                        benchmark::RegisterBenchmark("BM_GameHardened", BM_GameHardened)})
        bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

    Ratio row;
    row.what = "hardening: a 1000-frame headless bot game, hardened";
    row.figure = "BM_GameHardened";
    row.yardstick = "BM_GamePlain";
    row.yardstickText = "the same game built without hardening";
    row.goalText = "<= 1.05 (none measurable)";
    row.met = RatioAtMost(1.05);
    table.Add(row);
}

}  // namespace tarvik_bench
