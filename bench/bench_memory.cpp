// bench_memory.cpp: the yardsticks that do nothing but write bytes.
#include "RatioTable.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace tarvik_bench {
namespace {

// memset of whole 400-byte rows of a 400x240 8-bit buffer.
void BM_MemsetRows(benchmark::State& state) {
    const int width = 400, height = 240;
    std::vector<unsigned char> buffer(static_cast<size_t>(width) * height);
    unsigned char value = 0;
    for (auto _ : state) {
        for (int y = 0; y < height; ++y) std::memset(buffer.data() + y * width, value, width);
        ++value;
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_MemsetRows);

}  // namespace

void AddRows(RatioTable& table) {
    (void)table;
}

}  // namespace tarvik_bench
