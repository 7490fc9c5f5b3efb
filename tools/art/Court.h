// SPDX-License-Identifier: Zlib
// Tarvik art generator: the parts every court shares. The backboard, the
// floor line and the left wall are where the ball physics collides, so they
// are drawn here once, at fixed pixels, for all four scenes.
#pragma once

#include "tools/art/Art.h"

namespace art {

// Screen geometry the physics uses (pixel coordinates, not pixel centres).
constexpr int kFloorY = 202;          // first row of the playing surface
constexpr int kBoardLeftX = 29;       // board left edge, y 51 .. 96
constexpr int kBoardRightX = 47;      // board right edge, y 57 .. 97
constexpr int kBoardLeftTop = 51, kBoardLeftBottom = 96;
constexpr int kBoardRightTop = 57, kBoardRightBottom = 97;

enum class Mount { Wall, Floor };

struct BoardStyle {
    Rgba border;      // frame and shooter's square
    Rgba metal;       // pole or wall arms
    Rgba padding;     // pole padding near the floor (Floor mounts only)
    Mount mount;
};

// Support first, then the translucent board on top of it.
void DrawBackboard(Image& img, const BoardStyle& style);

// Rows [y0, y1) filled with a vertical blend.
void VerticalBlend(Image& img, int y0, int y1, Rgba top, Rgba bottom);

// The three-point arc and the lane of a court painted on the floor, seen
// from the side: flat ellipses around the spot under the hoop.
void DrawCourtLines(Image& img, Rgba line, Rgba laneFill);

}  // namespace art
