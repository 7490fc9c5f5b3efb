// SPDX-License-Identifier: Zlib
// clip_window.cpp: the screen size and the clip rectangle, the globals that
// the raster and motion operations read. A unit of its own so that a program
// that only draws lines or triangles links nothing of the sprite drawing.
#include "spritelib.h"

// The framework's screen, 400 x 240.
int screen_width = 400;
int screen_height = 240;
int min_clip_x = 0;
int min_clip_y = 0;
int max_clip_x = 400 - 1;
int max_clip_y = 240 - 1;
int screen_bpp = 8;
int dd_pixel_format = 16;
