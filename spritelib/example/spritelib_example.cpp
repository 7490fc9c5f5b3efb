// SPDX-License-Identifier: Zlib
// spritelib_example.cpp: a clipped line, a triangle and a rotated polygon
// drawn into an 8-bit buffer and written out as a greyscale PGM image (the
// program that spritelib/README.md shows, with its errors checked).
//
// Usage: spritelib_example [picture.pgm]. Exit status 0 when the picture is
// written; 1, naming the file on stderr, when it cannot be.
#include <cstdio>

#include "../spritelib.h"

int main(int argc, char** argv) {
    static unsigned char screen[240][400];                        // 8-bit pixels, pitch 400 bytes
    Draw_Clip_Line(-60, 230, 460, 10, 255, &screen[0][0], 400);   // cut to the 400 x 240 clip rectangle
    Draw_Triangle_2D(40, 20, 10, 200, 180, 150, 120, &screen[0][0], 400);
    VERTEX2DF corners[4] = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
    POLYGON2D_TYP square = {1, 4, 300, 120, {0, 0}, 200, corners};  // active, 4 vertices, origin, colour
    Build_Sin_Cos_Tables();
    Rotate_Polygon2D(&square, 30);                                // degrees, clockwise on the screen
    Draw_Filled_Polygon2D(&square, &screen[0][0], 400);

    const char* path = argc > 1 ? argv[1] : "spritelib_example.pgm";
    FILE* out = std::fopen(path, "wb");
    bool written = out && std::fprintf(out, "P5 400 240 255\n") > 0 &&
                   std::fwrite(screen, 1, sizeof screen, out) == sizeof screen;
    if (out && std::fclose(out) != 0) written = false;
    if (!written) std::fprintf(stderr, "spritelib_example: cannot write %s\n", path);
    return written ? 0 : 1;
}
