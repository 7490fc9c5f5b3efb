// SPDX-License-Identifier: Zlib
// triangle.cpp: the general triangle (sort, reject, split) shared by the
// three families, and the floating-point flat-top and flat-bottom fillers.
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
#include <cstring>
#include <utility>

#include "spritelib.h"
#include "spritelib_internal.h"

namespace spritelib_detail {

void Split_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                    unsigned char* buffer, int pitch, Tri_Filler top, Tri_Filler bottom) {
    if ((x1 == x2 && x2 == x3) || (y1 == y2 && y2 == y3)) return;
    // Three exchanges, each seeing the result of the one before.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y3 < y1) {
        std::swap(x1, x3);
        std::swap(y1, y3);
    }
    if (y3 < y2) {
        std::swap(x2, x3);
        std::swap(y2, y3);
    }
    if (y3 < min_clip_y || y1 > max_clip_y) return;
    if (x1 < min_clip_x && x2 < min_clip_x && x3 < min_clip_x) return;
    if (x1 > max_clip_x && x2 > max_clip_x && x3 > max_clip_x) return;

    if (y1 == y2) {
        top(x1, y1, x2, y1, x3, y3, color, buffer, pitch);
    } else if (y2 == y3) {
        bottom(x1, y1, x2, y2, x3, y2, color, buffer, pitch);
    } else {
        // The long edge's column on the middle row: the quotient in single
        // precision, rounded by adding a half in double and truncating.
        const float q = static_cast<float>(static_cast<long long>(y2) - y1) *
                        static_cast<float>(static_cast<long long>(x3) - x1) /
                        static_cast<float>(static_cast<long long>(y3) - y1);
        const int xs =
            Clamp_Int(static_cast<long long>(x1) + Trunc_Wide(static_cast<double>(q) + 0.5));
        bottom(x1, y1, xs, y2, x2, y2, color, buffer, pitch);
        top(x2, y2, xs, y2, x3, y3, color, buffer, pitch);
    }
}

}  // namespace spritelib_detail

namespace {

using spritelib_detail::Inside_Clip_X;

float Float_Of(long long v) { return static_cast<float>(v); }

// Rows y1..y3 (cut to the clip rows) between a left edge starting at xs and
// a right edge starting at xe on row y1, moving by dl and dr per row, to the
// chosen span path's row loop.
void Fill_Rows(int y1, int y3, float xs, float xe, float dl, float dr, bool fast, int color,
               unsigned char* buffer, int pitch) {
    long long first = y1;
    if (y1 < min_clip_y) {
        const float skipped = Float_Of(static_cast<long long>(min_clip_y) - y1);
        xs += dl * skipped;
        xe += dr * skipped;
        first = min_clip_y;
    }
    const long long last = y3 < max_clip_y ? y3 : max_clip_y;
    if (first > last) return;
    const spritelib_detail::Float_Edges edges = {first, last, xs, xe, dl, dr};
    spritelib_detail::Current_Span_Kernels().floatRows[fast](edges,
                                                             spritelib_detail::Row_Target_Of(color, buffer, pitch));
}

// A flat triangle as two edges running from (startLeft, startRight) on row
// y1 to (endLeft, endRight) on row y3; a flat-bottom one starts both at its
// apex, a flat-top one ends both there.
void Fill_Flat(int y1, int y3, int startLeft, int startRight, int endLeft, int endRight,
               float rightStart, int color, unsigned char* buffer, int pitch) {
    if (y3 == y1) return;  // no height: the slopes would divide by zero
    const float h = Float_Of(static_cast<long long>(y3) - y1);
    const float dl = Float_Of(static_cast<long long>(endLeft) - startLeft) / h;
    const float dr = Float_Of(static_cast<long long>(endRight) - startRight) / h;
    const bool fast = Inside_Clip_X(startLeft) && Inside_Clip_X(startRight) &&
                      Inside_Clip_X(endLeft) && Inside_Clip_X(endRight);
    Fill_Rows(y1, y3, static_cast<float>(startLeft), rightStart, dl, dr, fast, color, buffer,
              pitch);
}

}  // namespace

void Draw_Bottom_Tri(int x1, int y1, int x2, int /*y2*/, int x3, int y3, int color,
                     unsigned char* buffer, int pitch) {
    const int left = x2 < x3 ? x2 : x3;
    const int right = x2 < x3 ? x3 : x2;
    Fill_Flat(y1, y3, x1, x1, left, right, static_cast<float>(x1), color, buffer, pitch);
}

void Draw_Top_Tri(int x1, int y1, int x2, int /*y2*/, int x3, int y3, int color,
                  unsigned char* buffer, int pitch) {
    const int left = x1 < x2 ? x1 : x2;
    const int right = x1 < x2 ? x2 : x1;
    // The right edge starts half a pixel further right.
    Fill_Flat(y1, y3, left, right, x3, x3, static_cast<float>(right + 0.5), color, buffer, pitch);
}

void Draw_Triangle_2D(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                      unsigned char* buffer, int pitch) {
    spritelib_detail::Split_Triangle(x1, y1, x2, y2, x3, y3, color, buffer, pitch, Draw_Top_Tri,
                                     Draw_Bottom_Tri);
}
