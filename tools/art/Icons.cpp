// SPDX-License-Identifier: Zlib
// Tarvik art generator: the application icon at the sizes desktops ask for.
//
// Each size is drawn for itself, not scaled from one master: the geometry is
// laid out on a 64-unit grid, then every edge is moved onto the pixel grid of
// the size and every line is a whole number of pixels wide (at least one),
// so edges stay sharp instead of smearing across two pixels. Small sizes
// drop what would only blur (the board's inner square, the net, the plate's
// highlight) and give the ball and the rim a larger share.
#include "tools/art/Art.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Whole pixels, at least one: a line of 1.3 px would cover two rows by half.
float LineWidth(float units, float scale) { return std::max(1.0f, std::round(units * scale)); }

// A coordinate on the pixel grid, for a line of the given width centred on
// it: an odd width sits on a pixel centre, an even one between pixels.
float OnGrid(float units, float scale, float width) {
    const float odd = std::fmod(width, 2.0f) == 1.0f ? 0.5f : 0.0f;
    return std::round(units * scale - odd) + odd;
}

}  // namespace

Image MakeAppIcon(int size) {
    Image img(size, size);
    const float k = size / 64.0f;  // pixels per unit
    const bool small = size < 32;
    const bool large = size >= 128;

    // The plate fills the icon; its corner is a fifth of a side, like the
    // other tiles of a launcher.
    const float corner = std::round(12 * k);
    const Sdf plate = RoundRect(0, 0, float(size), float(size), corner);
    Fill(img, plate,
         LinearStops(0, 0, 0, float(size), {{0.0f, Hex(0x2a3f7a)}, {0.7f, Hex(0x15224a)}, {1.0f, Hex(0x0e1733)}}));
    if (!small) Fill(img, Stroke(Offset(plate, -0.5f), 1.0f), Solid(Hex(0xffffff, 0.35f)));

    // The backboard, its edges on whole pixels.
    const float edge = LineWidth(small ? 1.0f : 2.0f, k);
    const float bx0 = OnGrid(small ? 6 : 10, k, edge), bx1 = OnGrid(small ? 58 : 54, k, edge);
    const float by0 = OnGrid(small ? 4 : 8, k, edge), by1 = OnGrid(small ? 30 : 34, k, edge);
    const Sdf board = RoundRect(bx0, by0, bx1, by1, std::max(1.0f, std::round(3 * k)));
    Fill(img, board, Solid(Hex(0xffffff, 0.85f)));
    Fill(img, Stroke(board, edge), Solid(Hex(0xd32f2f)));
    if (!small) {
        const float w = LineWidth(1.6f, k);
        Fill(img, Stroke(RoundRect(OnGrid(24, k, w), OnGrid(18, k, w), OnGrid(40, k, w), OnGrid(30, k, w), k), w),
             Solid(Hex(0xd32f2f)));
    }

    // The ball dropping into the hoop; at small sizes it is most of what is
    // seen, so it grows, and its centre sits on the grid so it stays round.
    const float r = std::round((small ? 14.0f : 11.0f) * k * 2) / 2;
    const float cx = size / 2.0f;
    const float cy = std::round((small ? 28.0f : 29.0f) * k) + (std::fmod(r * 2, 2.0f) == 1.0f ? 0.5f : 0.0f);
    if (small) {
        // Four seams in seven pixels are brown noise: a lit disc with one
        // seam across reads as a ball.
        Fill(img, Circle(cx, cy, r), Radial(cx - r * 0.4f, cy - r * 0.4f, r * 1.6f, Hex(0xffb25e), Hex(0xc8561a)));
        Fill(img, Intersect(Line(cx - r, cy, cx + r, cy, 1.0f), Circle(cx, cy, r)), Solid(Hex(0x2e1406, 0.7f)));
    } else {
        DrawBall(img, cx, cy, r);
    }
    if (large) Fill(img, Stroke(Circle(cx, cy, r - k * 0.4f), k * 0.8f), Solid(Hex(0x3b1606, 0.5f)));

    // The net: strings from the rim down to a narrower bottom, and a crossing
    // cord; more strings where there is room for them.
    const Rgba net = Hex(0xffffff, 0.9f);
    const float rimY = std::round(40 * k), netBottom = std::round(56 * k);
    if (!small) {
        const int strings = large ? 6 : 4;
        const float w = LineWidth(1.2f, k);
        for (int i = 0; i <= strings; ++i) {
            const float x0 = (19 + 26.0f * i / strings) * k, x1 = (25 + 14.0f * i / strings) * k;
            Fill(img, Line(x0, rimY, x1, netBottom, w), Solid(net));
        }
        const float cord = OnGrid(48, k, LineWidth(1.0f, k));
        Fill(img, Line(21 * k, cord, 43 * k, cord, LineWidth(1.0f, k)), Solid(net));
        Fill(img, Line(25 * k, netBottom, 39 * k, netBottom, w), Solid(net));
    } else {
        // Two strings suggest the net without turning into grey.
        const float bottom = size - 2.0f, top = 14 * k, low = 6 * k;
        Fill(img, Line(cx - top, rimY, cx - low, bottom, 1.0f), Solid(net));
        Fill(img, Line(cx + top, rimY, cx + low, bottom, 1.0f), Solid(net));
    }

    // The rim, in front of ball and net.
    const float rimWidth = small ? 2.0f : LineWidth(2.6f, k);
    const float rimRx = (small ? 18.0f : 14.0f) * k, rimRy = std::max(1.5f, 3 * k);
    const Sdf rim = Stroke(Ellipse(cx, rimY, rimRx, rimRy), rimWidth);
    Fill(img, rim, Linear(0, rimY - rimRy, Hex(0xff8a4a), 0, rimY + rimRy, Hex(0xc8301a)));
    return img;
}

}  // namespace art
