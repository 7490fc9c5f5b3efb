// SPDX-License-Identifier: Zlib
// span.cpp: horizontal and vertical spans cut to the clip rectangle.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "spritelib.h"
#include "spritelib_internal.h"

using spritelib_detail::Inside_Clip_X;
using spritelib_detail::Inside_Clip_Y;

namespace {

// Orders low..high and cuts it to [min, max]; false when nothing is left.
bool Cut(int& low, int& high, int min, int max) {
    if (low > high) std::swap(low, high);
    if (low > max || high < min) return false;
    if (high > max) high = max;
    if (low < min) low = min;
    return low <= high;  // an empty clip rectangle leaves nothing
}

template <typename Pixel>
void Column(int y0, int y1, int x, int color, unsigned char* buffer, int pitch) {
    if (!Inside_Clip_X(x)) return;
    if (!Cut(y0, y1, min_clip_y, max_clip_y)) return;
    const std::ptrdiff_t row = spritelib_detail::Row_Stride<Pixel>(pitch);
    const Pixel value = static_cast<Pixel>(color);
    Pixel* p = spritelib_detail::Pixel_At<Pixel>(buffer, pitch, x, y0);
    for (int n = y1 - y0;; --n, p += row) {
        *p = value;
        if (n == 0) break;
    }
}

}  // namespace

void HLine(int x0, int x1, int y, int color, unsigned char* buffer, int pitch) {
    if (!Inside_Clip_Y(y)) return;
    if (!Cut(x0, x1, min_clip_x, max_clip_x)) return;
    spritelib_detail::Fill_Span<std::uint8_t>(spritelib_detail::Current_Span_Kernels(), buffer, pitch, y, x0, x1, color);
}

void VLine(int y0, int y1, int x, int color, unsigned char* buffer, int pitch) {
    Column<std::uint8_t>(y0, y1, x, color, buffer, pitch);
}

void VLine16(int y0, int y1, int x, int color, unsigned char* buffer, int pitch) {
    Column<std::uint16_t>(y0, y1, x, color, buffer, pitch);
}

void HLine16(int /*x0*/, int /*x1*/, int /*y*/, int /*color*/, unsigned char* /*buffer*/,
             int /*pitch*/) {}
