// SPDX-License-Identifier: Zlib
// bench_memory.cpp: the yardsticks that do nothing but write bytes with
// memset into a 400 x 240 8-bit buffer.
#include <cstring>
#include <vector>

#include "bench/Bench.h"

namespace tarvik_bench {
namespace {

std::vector<unsigned char>& Buffer() {
    static std::vector<unsigned char> buffer(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    return buffer;
}

}  // namespace

// The sizes are known only at run time, so the compiler cannot replace the
// calls with inline stores of its own (such as rep stos, much slower on short
// rows than the C library): the yardstick is the C library's memset.
void RegisterMemsetOf(const std::string& name, const std::vector<Block>& blocks) {
    std::size_t total = 0;
    for (const Block& b : blocks) total += b.size;
    benchmark::RegisterBenchmark(name.c_str(), [blocks, total](benchmark::State& state) {
        unsigned char* buffer = Buffer().data();
        int value = 0;
        for (auto _ : state) {
            for (const Block& b : blocks) std::memset(buffer + b.offset, value, b.size);
            value = (value + 1) & 0xff;
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total));
    });
}

void RegisterMemoryBenchmarks(RatioTable&) {
    // Whole 400-byte rows, one memset each: the yardstick of HLine.
    std::vector<Block> rows;
    for (int y = 0; y < kScreenHeight; ++y)
        rows.push_back({static_cast<std::size_t>(y) * kScreenWidth, static_cast<std::size_t>(kScreenWidth)});
    RegisterMemsetOf("BM_MemsetRows", rows);
}

}  // namespace tarvik_bench
