// main.cpp: runs the benchmarks, then prints each figure as a ratio against
// its yardstick from the same run.
#include "RatioTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace tarvik_bench {
void AddRows(RatioTable& table);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tarvik_bench::Results results;
    tarvik_bench::CollectingReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    tarvik_bench::RatioTable table;
    tarvik_bench::AddRows(table);
    table.Print(results, stdout);
    // The goals are reported, not enforced: a slow shared machine must not
    // turn a working program into a failing one.
    return 0;
}
