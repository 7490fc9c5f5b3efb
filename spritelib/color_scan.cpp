// SPDX-License-Identifier: Zlib
// color_scan.cpp: searching a rectangle of the screen buffer for a colour.
//
// The corners are clamped to the screen, never to the clip rectangle, and
// not reordered; so the scans never read outside the screen.
#include <cstdint>

#include "spritelib.h"
#include "spritelib_internal.h"

namespace {

int Clamp_To_Screen(int v, int size) {
    if (v >= size) return size - 1;
    if (v < 0) return 0;
    return v;
}

// Visits rows y0..y1 and in each the pixels x0..x1; true at the first match.
template <typename Pixel, typename Match>
int Scan(int x0, int y0, int x1, int y1, unsigned char* buffer, int pitch, Match match) {
    x0 = Clamp_To_Screen(x0, screen_width);
    x1 = Clamp_To_Screen(x1, screen_width);
    y0 = Clamp_To_Screen(y0, screen_height);
    y1 = Clamp_To_Screen(y1, screen_height);
    for (int y = y0; y <= y1; ++y) {
        const Pixel* p = spritelib_detail::Pixel_At<Pixel>(buffer, pitch, x0, y);
        for (int x = x0; x <= x1; ++x, ++p)
            if (match(*p)) return 1;
    }
    return 0;
}

}  // namespace

int Color_Scan(int x0, int y0, int x1, int y1, unsigned char low, unsigned char high,
               unsigned char* buffer, int pitch) {
    return Scan<std::uint8_t>(x0, y0, x1, y1, buffer, pitch,
                              [=](std::uint8_t v) { return low <= v && v <= high; });
}

int Color_Scan16(int x0, int y0, int x1, int y1, unsigned short color0, unsigned short color1,
                 unsigned char* buffer, int pitch) {
    return Scan<std::uint16_t>(x0, y0, x1, y1, buffer, pitch,
                               [=](std::uint16_t v) { return v == color0 || v == color1; });
}
