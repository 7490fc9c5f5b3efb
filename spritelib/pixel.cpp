// SPDX-License-Identifier: Zlib
// pixel.cpp: 16-bit colour packing and single unclipped pixels.
#include <cstdint>

#include "spritelib.h"
#include "spritelib_internal.h"

using spritelib_detail::Pixel_At;

// Components are expected in 0..255: the masks wrap larger ones, so 256 packs as 0. For example,
// (255, 128, 8) gives 0xF800 + 0x0400 + 1 = 0xFC01.
unsigned short RGB16Bit565(int r, int g, int b) {
    return static_cast<unsigned short>((((r >> 3) & 0x1F) << 11) | (((g >> 2) & 0x3F) << 5) |
                                       ((b >> 3) & 0x1F));
}

// Green drops three bits here, not two, and bit 15 stays clear: white packs to 0x7FFF.
unsigned short RGB16Bit555(int r, int g, int b) {
    return static_cast<unsigned short>((((r >> 3) & 0x1F) << 10) | (((g >> 3) & 0x1F) << 5) |
                                       ((b >> 3) & 0x1F));
}

// The caller must keep x and y inside the buffer; only the low 8 bits of color are stored.
int Draw_Pixel(int x, int y, int color, unsigned char* buffer, int pitch) {
    *Pixel_At<std::uint8_t>(buffer, pitch, x, y) = static_cast<std::uint8_t>(color);
    return 1;
}

int Draw_Pixel16(int x, int y, int color, unsigned char* buffer, int pitch) {
    *Pixel_At<std::uint16_t>(buffer, pitch, x, y) = static_cast<std::uint16_t>(color);
    return 1;
}
