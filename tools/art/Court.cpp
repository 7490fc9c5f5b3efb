// SPDX-License-Identifier: Zlib
// Tarvik art generator: backboard, its support and the painted court lines.
#include "tools/art/Court.h"

#include <cmath>

namespace art {

namespace {

// Pixel centres of the board's corners: top-left, top-right, bottom-right,
// bottom-left. A 1-pixel stroke through them lands on exactly the pixels the
// physics uses for the four edges.
const Pt kBoard[4] = {
    {kBoardLeftX + 0.5f, kBoardLeftTop + 0.5f},
    {kBoardRightX + 0.5f, kBoardRightTop + 0.5f},
    {kBoardRightX + 0.5f, kBoardRightBottom + 0.5f},
    {kBoardLeftX + 0.5f, kBoardLeftBottom + 0.5f},
};

void MetalBar(Image& img, float ax, float ay, float bx, float by, float width, Rgba metal) {
    Fill(img, Line(ax, ay, bx, by, width + 1.2f), Solid(Shade(metal, 0.45f)));
    Fill(img, Line(ax, ay, bx, by, width), Solid(metal));
    // A highlight along the upper side of the bar.
    Fill(img, Line(ax, ay - width * 0.22f, bx, by - width * 0.22f, width * 0.3f), Solid(Shade(metal, 1.35f)), 0.8f);
}

}  // namespace

void VerticalBlend(Image& img, int y0, int y1, Rgba top, Rgba bottom) {
    PerPixel(img, Box{0, y0, img.W(), y1}, [&](int, int y) {
        return Mix(top, bottom, y1 - y0 > 1 ? static_cast<float>(y - y0) / (y1 - y0 - 1) : 0.0f);
    });
}

void DrawBackboard(Image& img, const BoardStyle& s) {
    if (s.mount == Mount::Wall) {
        // Wall plate and two arms with a brace, reaching the board's left edge.
        Fill(img, RoundRect(-2.0f, 56.0f, 5.0f, 94.0f, 1.5f), Solid(Shade(s.metal, 0.7f)));
        MetalBar(img, 3.0f, 62.0f, 30.0f, 64.0f, 3.0f, s.metal);
        MetalBar(img, 3.0f, 88.0f, 30.0f, 88.0f, 3.0f, s.metal);
        MetalBar(img, 3.0f, 88.0f, 28.0f, 65.0f, 2.0f, s.metal);
    } else {
        // Pole rising from the floor at the left, arms out to the board.
        const float px = 12.0f;
        Fill(img, Ellipse(px, kFloorY + 1.5f, 11.0f, 2.2f), Solid(Hex(0x000000, 0.35f)));
        Fill(img, RoundRect(px - 4.0f, 58.0f, px + 4.0f, kFloorY + 1.0f, 2.0f), Solid(Shade(s.metal, 0.45f)));
        Fill(img, RoundRect(px - 3.2f, 58.5f, px + 3.2f, kFloorY + 1.0f, 1.6f),
             Linear(px - 3.2f, 0, Shade(s.metal, 1.3f), px + 3.2f, 0, Shade(s.metal, 0.7f)));
        MetalBar(img, px, 62.0f, 30.0f, 64.0f, 3.0f, s.metal);
        MetalBar(img, px, 88.0f, 30.0f, 88.0f, 3.0f, s.metal);
        MetalBar(img, px, 100.0f, 28.0f, 89.0f, 2.0f, s.metal);
        // Safety padding round the foot of the pole.
        const Sdf pad = RoundRect(px - 5.5f, 150.0f, px + 5.5f, kFloorY + 0.5f, 2.5f);
        Fill(img, pad, Linear(px - 5.5f, 0, Shade(s.padding, 1.25f), px + 5.5f, 0, Shade(s.padding, 0.65f)));
        Fill(img, Stroke(pad, 0.8f), Solid(Shade(s.padding, 0.4f)));
        Fill(img, Line(px - 5.0f, 176.0f, px + 5.0f, 176.0f, 0.8f), Solid(Shade(s.padding, 0.5f)));
    }

    // The board: translucent glass, a streak of reflection, its thickness
    // along the left, the frame and the shooter's square above the rim.
    const Sdf board = Polygon({kBoard[0], kBoard[1], kBoard[2], kBoard[3]});
    Fill(img, board, Linear(29, 51, Hex(0xffffff, 0.62f), 47, 97, Hex(0xe6eef6, 0.5f)));
    const Pt g0 = QuadPoint(kBoard, 0.15f, 0.0f), g1 = QuadPoint(kBoard, 0.55f, 0.0f);
    const Pt g2 = QuadPoint(kBoard, 0.25f, 1.0f), g3 = QuadPoint(kBoard, -0.15f, 1.0f);
    Fill(img, Intersect(board, Polygon({g0, g1, g2, g3})), Solid(Hex(0xffffff, 0.28f)));
    const Pt s0 = QuadPoint(kBoard, 0.3f, 0.56f), s1 = QuadPoint(kBoard, 0.82f, 0.56f);
    const Pt s2 = QuadPoint(kBoard, 0.82f, 0.9f), s3 = QuadPoint(kBoard, 0.3f, 0.9f);
    Fill(img, Stroke(Polygon({s0, s1, s2, s3}), 1.3f), Solid(s.border));
    Fill(img, Stroke(board, 1.6f), Solid(s.border));
    Fill(img, Stroke(Offset(board, -1.4f), 0.6f), Solid(Hex(0xffffff, 0.6f)));
}

void DrawCourtLines(Image& img, Rgba line, Rgba laneFill) {
    const Box floor{0, kFloorY + 1, img.W(), img.H()};
    const auto onFloor = [](float, float y) { return (kFloorY + 1.0f) - y; };
    // The lane: a trapezoid from under the hoop toward the viewer.
    const Sdf lane = Polygon({{0, kFloorY + 1.0f}, {104, kFloorY + 1.0f}, {138, 241}, {0, 241}});
    Fill(img, lane, Solid(laneFill), floor);
    Fill(img, Intersect(Stroke(lane, 1.2f), onFloor), Solid(line), floor);
    // Free-throw circle at the lane's end and the three-point arc.
    Fill(img, Intersect(Stroke(Ellipse(121, 221.5f, 24, 7), 1.1f), onFloor), Solid(line), floor);
    Fill(img, Intersect(Stroke(Ellipse(30, 220, 236, 14.5f), 1.3f), onFloor), Solid(line), floor);
}

}  // namespace art
