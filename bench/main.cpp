// SPDX-License-Identifier: Zlib
// main.cpp: registers the benchmarks, runs them, then prints each figure as a
// ratio against its yardstick from the same run.
//
// Unless the command line says otherwise, every benchmark runs three times
// and the table reads the medians: one slow repetition on a shared machine
// then moves no figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/RatioTable.h"

namespace {

bool HasFlag(int argc, char** argv, const char* flag) {
    const std::size_t n = std::strlen(flag);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, n) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The frame benchmarks play the game's sounds; no audio device is needed
    // to measure them, and none should change the figures.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);

    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=3";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions")) {
        args.push_back(repetitions.data());
        if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only")) args.push_back(aggregatesOnly.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    tarvik_bench::RatioTable table;
    tarvik_bench::RegisterMemoryBenchmarks(table);
    tarvik_bench::RegisterRasterBenchmarks(table);
    tarvik_bench::RegisterFrameBenchmarks(table);
    tarvik_bench::RegisterStoreBenchmarks(table);
    tarvik_bench::RegisterStartupBenchmarks(table);
    tarvik_bench::RegisterBotBenchmarks(table);
    tarvik_bench::RegisterWindowBenchmarks(table);
    tarvik_bench::RegisterScreenBenchmarks(table);
    tarvik_bench::RegisterHardeningBenchmarks(table);
    tarvik_bench::RegisterVerifyBenchmarks(table);

    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    tarvik_bench::Results results;
    tarvik_bench::CollectingReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    table.Print(results, stdout);

    // The goals are reported, never enforced: a busy shared machine must not
    // turn a working program into a failing one. A benchmark that could not
    // run at all (missing art, no executable to start) is a failure.
    const int failed = results.FailedCount();
    if (failed > 0) std::fprintf(stderr, "tarvik_bench: %d benchmark(s) failed to run\n", failed);
    return failed > 0 ? 1 : 0;
}
