// SPDX-License-Identifier: Zlib
// Bench.h: what the benchmark files share. Each file registers its
// benchmarks and the table rows that read them, so that a figure and its
// yardstick are defined side by side.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench/RatioTable.h"

namespace tarvik_bench {

// The frame period of the game's timer: the yardstick of every per-frame cost.
constexpr double kFramePeriodSeconds = 0.034;

void RegisterMemoryBenchmarks(RatioTable& table);
void RegisterRasterBenchmarks(RatioTable& table);
void RegisterFrameBenchmarks(RatioTable& table);
void RegisterStoreBenchmarks(RatioTable& table);
void RegisterStartupBenchmarks(RatioTable& table);
void RegisterBotBenchmarks(RatioTable& table);
void RegisterWindowBenchmarks(RatioTable& table);
void RegisterScreenBenchmarks(RatioTable& table);
void RegisterHardeningBenchmarks(RatioTable& table);
void RegisterVerifyBenchmarks(RatioTable& table);

// A run of bytes in the 400 x 240 8-bit buffer.
struct Block {
    std::size_t offset;
    std::size_t size;
};
// Registers a benchmark that memsets the blocks, in order, into one 400 x 240
// 8-bit buffer with the C library's memset; items are bytes. Every block
// must lie inside the 96000 bytes.
void RegisterMemsetOf(const std::string& name, const std::vector<Block>& blocks);

// The 400 x 240 8-bit and 16-bit frame buffers the rasterisers draw into.
constexpr int kScreenWidth = 400;
constexpr int kScreenHeight = 240;

}  // namespace tarvik_bench
