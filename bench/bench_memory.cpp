// bench_memory.cpp: the yardsticks that do nothing but write bytes with
// memset into a 400 x 240 8-bit buffer.
#include <cstring>
#include <numeric>
#include <vector>

#include "Bench.h"

namespace tarvik_bench {
namespace {

std::vector<unsigned char>& Buffer() {
    static std::vector<unsigned char> buffer(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    return buffer;
}

// Whole 400-byte rows, one memset each: the yardstick of HLine.
void BM_MemsetRows(benchmark::State& state) {
    unsigned char* buffer = Buffer().data();
    int value = 0;
    for (auto _ : state) {
        for (int y = 0; y < kScreenHeight; ++y) std::memset(buffer + y * kScreenWidth, value, kScreenWidth);
        value = (value + 1) & 0xff;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
}

}  // namespace

void RegisterMemsetOf(const std::string& name, const std::vector<std::size_t>& sizes) {
    const std::size_t total = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
    benchmark::RegisterBenchmark(name.c_str(), [sizes, total](benchmark::State& state) {
        unsigned char* buffer = Buffer().data();
        int value = 0;
        for (auto _ : state) {
            for (std::size_t n : sizes) std::memset(buffer, value, n);
            value = (value + 1) & 0xff;
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total));
    });
}

void RegisterMemoryBenchmarks(RatioTable&) {
    benchmark::RegisterBenchmark("BM_MemsetRows", BM_MemsetRows);
}

}  // namespace tarvik_bench
