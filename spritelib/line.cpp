// SPDX-License-Identifier: Zlib
// line.cpp: lines by integer error stepping (no division), unclipped and
// clipped, for 8- and 16-bit buffers.
//
// The pixel and row steps become pointer increments before the loop, so a
// pixel costs a store and two or three additions.
#include <cstddef>
#include <cstdint>

#include "spritelib.h"
#include "spritelib_internal.h"

namespace {

// Bresenham's walk along the major axis: `length` steps of `major`, and a
// step of `minor` whenever the error term says so.
template <typename Pixel>
void Walk(Pixel* p, Pixel value, int length, int rise, std::ptrdiff_t major, std::ptrdiff_t minor) {
    int error = 2 * rise - length;
    // Stops right after the last store, so the pointer never steps past the
    // final pixel.
    for (int left = length;; --left) {
        *p = value;
        if (left == 0) break;
        if (error >= 0) {
            error -= 2 * length;
            p += minor;
        }
        error += 2 * rise;
        p += major;
    }
}

template <typename Pixel>
void Step_Line(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch) {
    const std::ptrdiff_t row = spritelib_detail::Row_Stride<Pixel>(pitch);
    int dx = x1 - x0;
    int dy = y1 - y0;
    std::ptrdiff_t across = 1;
    std::ptrdiff_t down = row;
    if (dx < 0) {
        across = -1;
        dx = -dx;
    }
    if (dy < 0) {
        down = -row;
        dy = -dy;
    }
    Pixel* p = spritelib_detail::Pixel_At<Pixel>(buffer, pitch, x0, y0);
    const Pixel value = static_cast<Pixel>(color);
    if (dx > dy) {
        Walk(p, value, dx, dy, across, down);
    } else {
        Walk(p, value, dy, dx, down, across);  // also for dx == dy
    }
}

template <typename Pixel>
void Clip_And_Step(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch) {
    if (Clip_Line(x0, y0, x1, y1)) Step_Line<Pixel>(x0, y0, x1, y1, color, buffer, pitch);
}

}  // namespace

int Draw_Line(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch) {
    Step_Line<std::uint8_t>(x0, y0, x1, y1, color, buffer, pitch);
    return 1;
}

int Draw_Line16(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch) {
    Step_Line<std::uint16_t>(x0, y0, x1, y1, color, buffer, pitch);
    return 1;
}

int Draw_Clip_Line(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch) {
    Clip_And_Step<std::uint8_t>(x0, y0, x1, y1, color, buffer, pitch);
    return 1;
}

int Draw_Clip_Line16(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch) {
    Clip_And_Step<std::uint16_t>(x0, y0, x1, y1, color, buffer, pitch);
    return 1;
}
