// SPDX-License-Identifier: Zlib
// row_kernels_inline.h: the triangle row loops compiled into the fillers
// themselves, for flat triangles no wider than one short span. Such a
// triangle's rows are written by the inline short stores and cost neither
// the indirect call into the span path nor its set-up; the rare longer span
// (float drift on a tall triangle) still goes to the path's own fill, so
// the pixels never depend on the choice. The portable path keeps its own
// loops: it sends every span to the C library.
//
// Internal linkage, like row_kernels_body.h, which it includes: each filler
// source gets its own copy, compiled for the baseline instruction set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "row_kernels.h"
#include "span_fill.h"
#include "span_short.h"
#include "spritelib_internal.h"

namespace {

constexpr std::size_t kShortBytes = 64;

inline void Store_Long(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {
    spritelib_detail::Current_Span_Kernels().fillLong(first, bytes, pattern);
}

}  // namespace

#include "row_kernels_body.h"

namespace {

// True when every span of a flat triangle whose columns lie within
// low..high (the rounding of either end may reach one column beyond) fits
// the inline stores of the path in use.
inline bool Rows_Inline(const spritelib_detail::Row_Kernels& kernels, long long low, long long high) {
    return kernels.shortLimit >= kShortBytes && high - low + 2 <= static_cast<long long>(kShortBytes);
}

template <bool kFast>
void Inline_Rows(const spritelib_detail::Fixed_Edges& e, const spritelib_detail::Row_Target& t) {
    Fixed_Rows<kFast>(e, t);
}
template <bool kFast>
void Inline_Rows(const spritelib_detail::Float_Edges& e, const spritelib_detail::Row_Target& t) {
    Float_Rows<kFast>(e, t);
}
inline const spritelib_detail::Fixed_Row_Loop* Path_Rows(const spritelib_detail::Row_Kernels& kernels,
                                                         const spritelib_detail::Fixed_Edges&) {
    return kernels.fixedRows;
}
inline const spritelib_detail::Float_Row_Loop* Path_Rows(const spritelib_detail::Row_Kernels& kernels,
                                                         const spritelib_detail::Float_Edges&) {
    return kernels.floatRows;
}

// A flat triangle's rows (16.16 or float edges) whose columns lie within
// low..high, on the fast path or the clipped one: inline when narrow, else
// by the span path's row loop.
template <typename Edges>
inline void Fill_Triangle_Rows(const Edges& edges, bool fast, long long low, long long high, int color,
                               unsigned char* buffer, int pitch) {
    const spritelib_detail::Row_Target target = spritelib_detail::Row_Target_Of(color, buffer, pitch);
    const spritelib_detail::Row_Kernels& kernels = spritelib_detail::Current_Span_Kernels();
    if (!Rows_Inline(kernels, low, high)) {
        Path_Rows(kernels, edges)[fast](edges, target);
    } else if (fast) {
        Inline_Rows<true>(edges, target);
    } else {
        Inline_Rows<false>(edges, target);
    }
}

}  // namespace
