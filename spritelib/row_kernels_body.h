// SPDX-License-Identifier: Zlib
// row_kernels_body.h: the triangle row loops, written once and compiled by
// each span path's source for its own instruction set.
//
// Included after the source's `#pragma GCC target`, so it includes nothing
// itself and defines everything with internal linkage: a function with
// external linkage compiled here could be merged by the linker with a copy
// built for a narrower CPU, or stand in for one. The including source
// includes span_short.h and defines, before this file, `Store_Long(first,
// bytes, pattern)` for spans of more than kShortBytes bytes inside the row
// loops, `Fill_Long` with the same contract for a call per span, and
// kShortBytes itself (0 to send every span there).
//
// Rows are checked pixel for pixel against the rules of the fillers by the
// library's tests on every path this machine runs.

namespace {

__attribute__((always_inline)) inline void Store_Span(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {
    if (bytes > kShortBytes) {
        Store_Long(first, bytes, pattern);
    } else {
        Store_Short(first, bytes, pattern);
    }
}

// Cuts one row to the clip columns: false when nothing of it is inside. The
// test order keeps the fillers' rule: a row wholly left or wholly right of
// the rectangle is skipped.
inline bool Clip_Span(long long& left, long long& right, long long clipMin, long long clipMax) {
    if (left < clipMin) {
        if (right < clipMin) return false;
        left = clipMin;
    }
    if (right > clipMax) {
        if (left > clipMax) return false;
        right = clipMax;
    }
    // Edges that crossed through rounding would otherwise give a negative
    // length.
    return left <= right;
}

// A column of a 16.16 edge: the position plus a half, shifted.
inline long long Fixed_Column(long long fixed) { return (fixed + 0x8000) >> 16; }

// The edges and the target are copied into locals first: every store goes
// through a char pointer, which could alias the structures, and would make
// the compiler reload them on every row.
template <bool kFast>
void Fixed_Rows(const spritelib_detail::Fixed_Edges& e, const spritelib_detail::Row_Target& t) {
    const long long last = e.last, dl = e.dl, dr = e.dr;
    const long long clipMin = t.clipMin, clipMax = t.clipMax;
    const std::ptrdiff_t pitch = t.pitch;
    const std::uint64_t pattern = t.pattern;
    long long xs = e.xs, xe = e.xe;
    unsigned char* row = t.buffer + static_cast<std::ptrdiff_t>(e.first) * pitch;
    for (long long y = e.first; y <= last; ++y, xs += dl, xe += dr, row += pitch) {
        long long left = Fixed_Column(xs);
        long long right;
        if (kFast) {
            right = left + ((xe - xs + 0x8000) >> 16);
            // Rounding both the start and the width can reach one column
            // past the right edge; it is cut only where that leaves the clip
            // rectangle.
            if (right > clipMax) right = clipMax;
            if (left < clipMin) left = clipMin;
            if (right < left) continue;
        } else {
            right = Fixed_Column(xe);
            if (!Clip_Span(left, right, clipMin, clipMax)) continue;
        }
        Store_Span(row + left, static_cast<std::size_t>(right - left + 1), pattern);
    }
}

// Truncation toward zero saturating at the int range, as a conversion
// through double would give it, without leaving single precision: the edge
// is clamped to +-2^31 (both exact in float) before it is converted. Edges
// are sums of finite quotients, never NaN.
inline long long Float_Column(float x) {
    constexpr float kLow = -2147483648.0f;
    constexpr float kHigh = 2147483648.0f;
    const long long v = static_cast<long long>(x < kLow ? kLow : (x > kHigh ? kHigh : x));
    return v > 2147483647LL ? 2147483647LL : v;
}

template <bool kFast>
void Float_Rows(const spritelib_detail::Float_Edges& e, const spritelib_detail::Row_Target& t) {
    const long long last = e.last;
    const float dl = e.dl, dr = e.dr;
    const long long clipMin = t.clipMin, clipMax = t.clipMax;
    const std::ptrdiff_t pitch = t.pitch;
    const std::uint64_t pattern = t.pattern;
    float xs = e.xs, xe = e.xe;
    unsigned char* row = t.buffer + static_cast<std::ptrdiff_t>(e.first) * pitch;
    for (long long y = e.first; y <= last; ++y, xs += dl, xe += dr, row += pitch) {
        long long left;
        long long right;
        if (kFast) {
            // The start truncated, and the width U(w + 1.0) from the
            // unrounded edges, which is T(w) + 1 for w >= 0 and 0 below, so
            // the conversions stay in single precision. The cut only matters
            // when float drift carries a row's end past a clip edge.
            const float width = xe - xs;
            left = xs > -1.0f ? static_cast<long long>(xs) : 0;
            right = width >= 0.0f ? left + static_cast<long long>(width) : left - 1;
            if (left < clipMin) left = clipMin;
            if (right > clipMax) right = clipMax;
            if (right < left) continue;
        } else {
            left = Float_Column(xs);
            right = Float_Column(xe);
            if (!Clip_Span(left, right, clipMin, clipMax)) continue;
        }
        Store_Span(row + left, static_cast<std::size_t>(right - left + 1), pattern);
    }
}

}  // namespace

#define SPRITELIB_ROW_KERNELS                                                       \
    {                                                                               \
        kShortBytes, Fill_Long, {Fixed_Rows<false>, Fixed_Rows<true>}, {           \
            Float_Rows<false>, Float_Rows<true>                                     \
        }                                                                           \
    }
