// SPDX-License-Identifier: Zlib
// span_fill.h: the span fill every filled span of the library goes through
// (HLine, both triangle families, the filled polygons), for 8- and 16-bit
// pixels, and the choice of span path.
//
// Spans up to 64 bytes are written inline (span_short.h). Longer ones go to
// the widest vector loop the CPU runs, chosen once at start-up; other
// machines get the C library's memset. The triangle fillers hand whole flat
// triangles to the chosen path's row loops (row_kernels.h), so that their
// rows are written inline too. Every path writes exactly the bytes of the
// span and nothing beside them. Relies on: a 16-bit span starting an even
// number of bytes after the buffer's start, so that the repeated pattern
// stays in phase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "row_kernels.h"
#include "span_paths.h"
#include "span_short.h"

namespace spritelib_detail {

// How long spans are written, narrowest first: one per row of span_paths.h.
#define SPRITELIB_SPAN_PATH_ID(id, name, check) k##id,
enum class Span_Path { SPRITELIB_SPAN_PATHS(SPRITELIB_SPAN_PATH_ID) };
#undef SPRITELIB_SPAN_PATH_ID

// The paths this machine runs, narrowest first; the library uses the last
// unless a test or a benchmark picks another.
const std::vector<Span_Path>& Runnable_Span_Paths();
Span_Path Current_Span_Path();
// The path must be one of Runnable_Span_Paths().
void Use_Span_Path(Span_Path path);
// The name shown to people ("AVX-512"), and the id as a word ("Avx512") for
// the names of tests and benchmarks.
const char* Span_Path_Name(Span_Path path);
const char* Span_Path_Id(Span_Path path);

extern const Row_Kernels* g_span_kernels;

// Read once before a row loop: a fill writes through a char pointer, which
// may alias the global.
inline const Row_Kernels& Current_Span_Kernels() { return *g_span_kernels; }

// The colour's pixel repeated over 64 bits, in the pixel's native layout.
inline std::uint64_t Pattern_Of(std::uint8_t value) { return value * 0x0101010101010101ull; }
inline std::uint64_t Pattern_Of(std::uint16_t value) { return value * 0x0001000100010001ull; }

// first .. first + bytes - 1 filled with the pattern's bytes, repeated.
inline void Fill_Bytes(const Row_Kernels& kernels, unsigned char* first, std::size_t bytes,
                       std::uint64_t pattern) {
    if (bytes > kernels.shortLimit) {
        kernels.fillLong(first, bytes, pattern);
    } else {
        Store_Short(first, bytes, pattern);
    }
}

template <typename Pixel>
inline void Fill_Pixels(const Row_Kernels& kernels, Pixel* first, std::size_t count, Pixel value) {
    Fill_Bytes(kernels, reinterpret_cast<unsigned char*>(first), count * sizeof(Pixel), Pattern_Of(value));
}

}  // namespace spritelib_detail
