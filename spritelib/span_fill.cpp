// SPDX-License-Identifier: Zlib
// span_fill.cpp: the portable span path (the C library's memset) and the
// choice among the paths, made once at start-up from what the CPU reports.
#include "span_fill.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The C library's fill where the pattern is one byte; a 16-bit pattern word
// by word otherwise.
void Fill_Long(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {
    const unsigned char byte = static_cast<unsigned char>(pattern);
    if (pattern == spritelib_detail::Pattern_Of(static_cast<std::uint8_t>(byte))) {
        std::memset(first, byte, bytes);
        return;
    }
    const std::uint16_t word = static_cast<std::uint16_t>(pattern);
    for (std::size_t i = 0; i + 2 <= bytes; i += 2) std::memcpy(first + i, &word, 2);
}

inline void Store_Long(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {
    Fill_Long(first, bytes, pattern);
}

// Every span, short or long, to the C library.
constexpr std::size_t kShortBytes = 0;

}  // namespace

#include "row_kernels_body.h"

namespace spritelib_detail {

const Row_Kernels kPortableKernels = SPRITELIB_ROW_KERNELS;

namespace {

std::vector<Span_Path> Find_Runnable() {
    std::vector<Span_Path> paths = {Span_Path::kPortable};
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    paths.push_back(Span_Path::kSse2);
    // GCC's CPU flags count a vector extension only where the operating
    // system also saves its registers.
    if (__builtin_cpu_supports("avx2")) paths.push_back(Span_Path::kAvx2);
    if (__builtin_cpu_supports("avx512f")) paths.push_back(Span_Path::kAvx512);
#endif
    return paths;
}

const Row_Kernels& Kernels_Of(Span_Path path) {
    switch (path) {
#if defined(__x86_64__) || defined(__i386__)
    case Span_Path::kSse2: return kSse2Kernels;
    case Span_Path::kAvx2: return kAvx2Kernels;
    case Span_Path::kAvx512: return kAvx512Kernels;
#endif
    default: return kPortableKernels;
    }
}

Span_Path g_path = Span_Path::kPortable;

}  // namespace

// Constant-initialised to the portable path, so that a fill run by another
// file's static initialiser, before the choice below, is still correct.
const Row_Kernels* g_span_kernels = &kPortableKernels;

namespace {
const bool g_chosen = [] {
    Use_Span_Path(Runnable_Span_Paths().back());
    return true;
}();
}  // namespace

const std::vector<Span_Path>& Runnable_Span_Paths() {
    static const std::vector<Span_Path> paths = Find_Runnable();
    return paths;
}

Span_Path Current_Span_Path() { return g_path; }

void Use_Span_Path(Span_Path path) {
    bool runnable = false;
    for (Span_Path p : Runnable_Span_Paths()) runnable = runnable || p == path;
    assert(runnable && "that span path does not run on this machine");
    if (!runnable) return;
    g_path = path;
    g_span_kernels = &Kernels_Of(path);
}

const char* Span_Path_Name(Span_Path path) {
    switch (path) {
    case Span_Path::kPortable: return "portable (memset)";
    case Span_Path::kSse2: return "SSE2";
    case Span_Path::kAvx2: return "AVX2";
    case Span_Path::kAvx512: return "AVX-512";
    }
    return "?";
}

}  // namespace spritelib_detail
