// SPDX-License-Identifier: Zlib
// spritelib_internal.h: helpers shared by the library's sources (and its
// tests), not part of the public interface: float-to-int conversions that
// cannot overflow, pixel addressing and span fills for 8- and 16-bit
// buffers, the clip rectangle tests, the triangle splitter, the shrunken-box
// overlap and the allocation seam.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "span_fill.h"
#include "spritelib.h"

namespace spritelib_detail {

// Truncation toward zero, saturating at the int range (NaN gives 0). Equal
// to a plain cast wherever the cast is defined.
inline int Trunc_Int(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

// The same into 64 bits, saturating at +-2^62 so that a few such values can
// still be added without overflow.
inline long long Trunc_Wide(double v) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (!(v == v)) return 0;
    if (v >= kLimit) return 1LL << 62;
    if (v <= -kLimit) return -(1LL << 62);
    return static_cast<long long>(v);
}

// A wide value clamped into the int range.
inline int Clamp_Int(long long v) {
    return static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, v)));
}

// Pixels per row: the pitch is in bytes; a 16-bit row drops an odd last byte.
template <typename Pixel>
inline std::ptrdiff_t Row_Stride(int pitch) {
    static_assert(sizeof(Pixel) == 1 || sizeof(Pixel) == 2, "8- or 16-bit pixels only");
    return sizeof(Pixel) == 1 ? pitch : (pitch >> 1);
}

template <typename Pixel>
inline Pixel* Pixel_At(unsigned char* buffer, int pitch, long long x, long long y) {
    return reinterpret_cast<Pixel*>(buffer) + static_cast<std::ptrdiff_t>(y) * Row_Stride<Pixel>(pitch) +
           static_cast<std::ptrdiff_t>(x);
}

// Columns left..right of row y, both included, in the low 8 or 16 bits of
// the colour; the caller has clipped them.
template <typename Pixel>
inline void Fill_Span(const Row_Kernels& kernels, unsigned char* buffer, int pitch, long long y, long long left,
                      long long right, int color) {
    Fill_Pixels<Pixel>(kernels, Pixel_At<Pixel>(buffer, pitch, left, y), static_cast<std::size_t>(right - left + 1),
                       static_cast<Pixel>(color));
}

inline bool Inside_Clip_X(long long x) { return min_clip_x <= x && x <= max_clip_x; }
inline bool Inside_Clip_Y(long long y) { return min_clip_y <= y && y <= max_clip_y; }

// What every row of a triangle shares, read once before its rows: a fill
// writes through a char pointer, which may alias the clip globals.
inline Row_Target Row_Target_Of(int color, unsigned char* buffer, int pitch) {
    return {buffer, pitch, min_clip_x, max_clip_x, Pattern_Of(static_cast<std::uint8_t>(color))};
}

// The general triangle shared by the three families: rejects, sorts by y and
// hands the flat parts to the family's fillers, top(x1, y1, x2, x3, y3) for
// a flat top from x1 to x2 on row y1 and bottom(x1, y1, x2, x3, y3) for a
// flat bottom from x2 to x3 on row y3. A template, so that each family's
// fillers are inlined into its own triangle and nothing is called through a
// pointer.
template <typename Top, typename Bottom>
inline void Split_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, Top top, Bottom bottom) {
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
        top(x1, y1, x2, x3, y3);
    } else if (y2 == y3) {
        bottom(x1, y1, x2, x3, y2);
    } else {
        // The long edge's column on the middle row: the quotient in single
        // precision, rounded by adding a half in double and truncating.
        const float q = static_cast<float>(static_cast<long long>(y2) - y1) *
                        static_cast<float>(static_cast<long long>(x3) - x1) /
                        static_cast<float>(static_cast<long long>(y3) - y1);
        const int xs = Clamp_Int(static_cast<long long>(x1) + Trunc_Wide(static_cast<double>(q) + 0.5));
        bottom(x1, y1, xs, x2, y2);
        top(x2, y2, xs, x3, y3);
    }
}

// The overlap of two boxes given by reference points and half-extents:
// |cx2 - cx1| < hw1 + hw2 and |cy2 - cy1| < hh1 + hh2, in 64 bits.
inline int Boxes_Overlap(long long cx1, long long cy1, long long hw1, long long hh1, long long cx2,
                         long long cy2, long long hw2, long long hh2) {
    const long long ddx = cx2 - cx1;
    if ((ddx < 0 ? -ddx : ddx) >= hw1 + hw2) return 0;
    const long long ddy = cy2 - cy1;
    return (ddy < 0 ? -ddy : ddy) < hh1 + hh2 ? 1 : 0;
}

// Three eighths of a size, the shrunken box's half-extent.
inline int Shrunk_Half(int size) { return (size >> 1) - (size >> 3); }

// Draws the sprite's current frame with its top-left corner at (left, top)
// on pDestCanvas: 1 when the canvas reports success, else 0.
int Draw_Frame_At(BOB* bob, int left, int top);

// Every allocation the library makes goes through here: std::malloc, unless
// a test has asked for failures with Fail_Allocations_After.
void* Lib_Malloc(std::size_t bytes);
// The next `successes` allocations succeed and every one after them fails;
// a negative count restores normal allocation.
void Fail_Allocations_After(int successes);

}  // namespace spritelib_detail
