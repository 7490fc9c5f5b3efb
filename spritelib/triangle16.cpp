// SPDX-License-Identifier: Zlib
// triangle16.cpp: the 16-bit triangle family. Its flat fillers have no
// 16-bit implementation on this platform, so no 16-bit triangle writes a
// pixel; the general triangle still sorts, rejects and splits.
#include "spritelib.h"
#include "spritelib_internal.h"

void Draw_Top_Tri16(int, int, int, int, int, int, int, unsigned char*, int) {}

void Draw_Bottom_Tri16(int, int, int, int, int, int, int, unsigned char*, int) {}

void Draw_Triangle_2D16(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                        unsigned char* buffer, int pitch) {
    spritelib_detail::Split_Triangle(
        x1, y1, x2, y2, x3, y3,
        [=](int ax, int ay, int bx, int cx, int cy) { Draw_Top_Tri16(ax, ay, bx, ay, cx, cy, color, buffer, pitch); },
        [=](int ax, int ay, int bx, int cx, int cy) {
            Draw_Bottom_Tri16(ax, ay, bx, cy, cx, cy, color, buffer, pitch);
        });
}
