// SPDX-License-Identifier: Zlib
// triangle.cpp: the floating-point triangle family: the general triangle
// (sort, reject, split; spritelib_internal.h) and the flat-top and
// flat-bottom fillers.
//
// A flat filler walks its two slanted edges down row by row with per-row
// float increments. When all three x lie inside the clip columns it takes
// the fast path, measuring each row from the unrounded edges; otherwise it
// truncates both ends and cuts them to the clip columns. The two can differ
// by one pixel at the right end.
//
// Differences of coordinates are formed in 64 bits before they become
// floats, so any int vertices are safe; the results are the same wherever
// the int differences would not have overflowed.
#include <cstddef>
#include <cstdint>

#include "row_kernels_inline.h"
#include "spritelib.h"
#include "spritelib_internal.h"

namespace {

using spritelib_detail::Inside_Clip_X;

float Float_Of(long long v) { return static_cast<float>(v); }

// A flat triangle as two edges running from (startLeft, startRight) on row
// y1 to (endLeft, endRight) on row y3, the right one starting at rightStart;
// a flat-bottom one starts both at its apex, a flat-top one ends both there.
// Rows y1..y3, cut to the clip rows, go to a row loop: the inline one for a
// narrow triangle, else the span path's.
inline void Fill_Flat(int y1, int y3, int startLeft, int startRight, int endLeft, int endRight, float rightStart,
                      int color, unsigned char* buffer, int pitch) {
    if (y3 == y1) return;  // no height: the slopes would divide by zero
    const float h = Float_Of(static_cast<long long>(y3) - y1);
    const float dl = Float_Of(static_cast<long long>(endLeft) - startLeft) / h;
    const float dr = Float_Of(static_cast<long long>(endRight) - startRight) / h;
    float xs = static_cast<float>(startLeft), xe = rightStart;
    long long first = y1;
    if (y1 < min_clip_y) {
        const float skipped = Float_Of(static_cast<long long>(min_clip_y) - y1);
        xs += dl * skipped;
        xe += dr * skipped;
        first = min_clip_y;
    }
    const long long last = y3 < max_clip_y ? y3 : max_clip_y;
    if (first > last) return;
    const bool fast = Inside_Clip_X(startLeft) && Inside_Clip_X(startRight) && Inside_Clip_X(endLeft) &&
                      Inside_Clip_X(endRight);
    const spritelib_detail::Float_Edges edges = {first, last, xs, xe, dl, dr};
    Fill_Triangle_Rows(edges, fast, startLeft < endLeft ? startLeft : endLeft,
                       startRight > endRight ? startRight : endRight, color, buffer, pitch);
}

inline void Fill_Bottom(int x1, int y1, int x2, int x3, int y3, int color, unsigned char* buffer, int pitch) {
    const int left = x2 < x3 ? x2 : x3;
    const int right = x2 < x3 ? x3 : x2;
    Fill_Flat(y1, y3, x1, x1, left, right, static_cast<float>(x1), color, buffer, pitch);
}

inline void Fill_Top(int x1, int y1, int x2, int x3, int y3, int color, unsigned char* buffer, int pitch) {
    const int left = x1 < x2 ? x1 : x2;
    const int right = x1 < x2 ? x2 : x1;
    // The right edge starts half a pixel further right.
    Fill_Flat(y1, y3, left, right, x3, x3, static_cast<float>(right + 0.5), color, buffer, pitch);
}

}  // namespace

void Draw_Bottom_Tri(int x1, int y1, int x2, int /*y2*/, int x3, int y3, int color,
                     unsigned char* buffer, int pitch) {
    Fill_Bottom(x1, y1, x2, x3, y3, color, buffer, pitch);
}

void Draw_Top_Tri(int x1, int y1, int x2, int /*y2*/, int x3, int y3, int color,
                  unsigned char* buffer, int pitch) {
    Fill_Top(x1, y1, x2, x3, y3, color, buffer, pitch);
}

void Draw_Triangle_2D(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                      unsigned char* buffer, int pitch) {
    spritelib_detail::Split_Triangle(
        x1, y1, x2, y2, x3, y3,
        [=](int ax, int ay, int bx, int cx, int cy) { Fill_Top(ax, ay, bx, cx, cy, color, buffer, pitch); },
        [=](int ax, int ay, int bx, int cx, int cy) { Fill_Bottom(ax, ay, bx, cx, cy, color, buffer, pitch); });
}
