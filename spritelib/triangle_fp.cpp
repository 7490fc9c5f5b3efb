// SPDX-License-Identifier: Zlib
// triangle_fp.cpp: the 16.16 fixed-point triangle family.
//
// Edge positions and slopes are value * 65536; a column is the position plus
// a half (0x8000) shifted right by 16. They are kept in 64 bits: a slope of
// a wide triangle does not fit 16.16 in an int. Wherever the int forms would
// not overflow the results are the same.
#include <cstddef>
#include <cstdint>

#include "row_kernels_inline.h"
#include "spritelib.h"
#include "spritelib_internal.h"

namespace {

using spritelib_detail::Inside_Clip_X;

constexpr long long kOne = 1LL << 16;

// (to - from) << 16 divided by the height, truncated toward zero.
inline long long Slope(long long difference, long long h) { return difference * kOne / h; }

// A flat triangle as two edges running from (startLeft, startRight) on row
// y1 to (endLeft, endRight) on row y3 (the caller has ruled out y1 == y3).
// Rows y1..y3, cut to the clip rows, go to a row loop: the inline one for a
// narrow triangle, else the span path's.
inline void Fill_Flat(int y1, int y3, int startLeft, int startRight, int endLeft, int endRight, int color,
                      unsigned char* buffer, int pitch) {
    const long long first = y1 < min_clip_y ? min_clip_y : y1;
    const long long last = y3 < max_clip_y ? y3 : max_clip_y;
    if (first > last) return;
    // No division for a part with no rows inside the clip rectangle.
    const long long h = static_cast<long long>(y3) - y1;
    const long long dl = Slope(static_cast<long long>(endLeft) - startLeft, h);
    const long long dr = Slope(static_cast<long long>(endRight) - startRight, h);
    // The rows skipped above the clip rectangle never outnumber the
    // triangle's height, so these products stay within 2^48.
    const long long xs = startLeft * kOne + dl * (first - y1);
    const long long xe = startRight * kOne + dr * (first - y1);
    const bool fast = Inside_Clip_X(startLeft) && Inside_Clip_X(startRight) && Inside_Clip_X(endLeft) &&
                      Inside_Clip_X(endRight);
    const spritelib_detail::Fixed_Edges edges = {first, last, xs, xe, dl, dr};
    Fill_Triangle_Rows(edges, fast, startLeft < endLeft ? startLeft : endLeft,
                       startRight > endRight ? startRight : endRight, color, buffer, pitch);
}

inline void Fill_Bottom(int x1, int y1, int x2, int x3, int y3, int color, unsigned char* buffer, int pitch) {
    const int left = x2 < x3 ? x2 : x3;
    const int right = x2 < x3 ? x3 : x2;
    Fill_Flat(y1, y3, x1, x1, left, right, color, buffer, pitch);
}

inline void Fill_Top(int x1, int y1, int x2, int x3, int y3, int color, unsigned char* buffer, int pitch) {
    const int left = x1 < x2 ? x1 : x2;
    const int right = x1 < x2 ? x2 : x1;
    Fill_Flat(y1, y3, left, right, x3, x3, color, buffer, pitch);
}

}  // namespace

void Draw_Bottom_TriFP(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                       unsigned char* buffer, int pitch) {
    if (y1 == y2 || y1 == y3) return;
    Fill_Bottom(x1, y1, x2, x3, y3, color, buffer, pitch);
}

void Draw_Top_TriFP(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                    unsigned char* buffer, int pitch) {
    if (y1 == y3 || y2 == y3) return;
    Fill_Top(x1, y1, x2, x3, y3, color, buffer, pitch);
}

// The split's parts always have height: its rows are sorted and, for a
// flat part, the third vertex lies on another row.
void Draw_TriangleFP_2D(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                        unsigned char* buffer, int pitch) {
    spritelib_detail::Split_Triangle(
        x1, y1, x2, y2, x3, y3,
        [=](int ax, int ay, int bx, int cx, int cy) { Fill_Top(ax, ay, bx, cx, cy, color, buffer, pitch); },
        [=](int ax, int ay, int bx, int cx, int cy) { Fill_Bottom(ax, ay, bx, cx, cy, color, buffer, pitch); });
}
