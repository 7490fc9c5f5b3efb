// SPDX-License-Identifier: Zlib
// bench_store.cpp: reading the best score from the real SQLite file, which
// the time-up screen does on every frame, against the frame period.
#include "Bench.h"
#include "BenchHome.h"
#include "ScoreDbManager.h"

namespace tarvik_bench {
namespace {

void BM_GetHighestScore(benchmark::State& state) {
    BenchFolders folders;
    if (!folders.Ok() || !ScoreDbManager::UpdateHighestScore(4321)) {
        state.SkipWithError("could not create the score database in a temporary folder");
        return;
    }
    int score = 0;
    if (!ScoreDbManager::GetHighestScore(score) || score != 4321) {
        state.SkipWithError("the stored score did not read back");
        return;
    }
    for (auto _ : state) {
        int best = 0;
        benchmark::DoNotOptimize(ScoreDbManager::GetHighestScore(best));
        benchmark::DoNotOptimize(best);
    }
}

}  // namespace

void RegisterStoreBenchmarks(RatioTable& table) {
    benchmark::RegisterBenchmark("BM_GetHighestScore", BM_GetHighestScore)->Unit(benchmark::kMicrosecond);
    Ratio r;
    r.what = "ScoreDbManager::GetHighestScore, real SQLite file";
    r.figure = "BM_GetHighestScore";
    r.fixedYardstick = kFramePeriodSeconds;
    r.yardstickText = "frame period";
    r.goalText = "<= 0.01";
    r.met = RatioAtMost(0.01);
    table.Add(r);
}

}  // namespace tarvik_bench
