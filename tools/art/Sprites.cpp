// SPDX-License-Identifier: Zlib
// Tarvik art generator: the ball, the waiting ball, the hoop, the aim
// marker, the check boxes, the gear button and the window icon.
#include "tools/art/Art.h"

#include <cmath>

namespace art {

namespace {

const float kPi = 3.14159265358979f;

// Seams in the ball's own unit frame (radius 1, centre 0), mapped to pixels.
std::vector<Pt> OnBall(std::vector<Pt> unit, float cx, float cy, float r) {
    for (Pt& p : unit) p = Pt{cx + p.x * r, cy + p.y * r};
    return unit;
}

}  // namespace

void DrawBall(Image& img, float cx, float cy, float r) {
    const Box box = Around(cx - r, cy - r, cx + r, cy + r);
    const Sdf disc = Circle(cx, cy, r);
    // Lit from the upper left: a warm highlight fading to a deep rim.
    const float lx = cx - r * 0.38f, ly = cy - r * 0.42f;
    Fill(img, disc,
         [=](float x, float y) {
             const float t = std::hypot(x - lx, y - ly) / (r * 1.55f);
             const Rgba light = Hex(0xffb25e), mid = Hex(0xe86a1c), dark = Hex(0x8c3410);
             return t < 0.5f ? Mix(light, mid, t / 0.5f) : Mix(mid, dark, (t - 0.5f) / 0.5f);
         },
         box);

    // The four seams: across, down, and the two side arcs.
    const Rgba seam = Hex(0x2e1406, 0.85f);
    const float w = std::max(0.8f, r * 0.09f);
    const std::vector<std::vector<Pt>> seams = {
        Bezier({-1.0f, 0.05f}, {0.0f, -0.22f}, {1.0f, 0.05f}),
        Bezier({0.05f, -1.0f}, {0.25f, 0.0f}, {0.05f, 1.0f}),
        Bezier({-0.62f, -0.78f}, {-0.12f, 0.0f}, {-0.62f, 0.78f}),
        Bezier({0.66f, -0.75f}, {0.2f, 0.0f}, {0.66f, 0.75f}),
    };
    for (const auto& s : seams) Fill(img, Intersect(Polyline(OnBall(s, cx, cy, r), w), disc), Solid(seam), box);

    // Soft specular spot and a thin dark edge so the ball reads on any court.
    Fill(img, Ellipse(lx, ly, r * 0.28f, r * 0.2f), Radial(lx, ly, r * 0.3f, Hex(0xffffff, 0.55f), Hex(0xffffff, 0.0f)),
         box);
    Fill(img, Stroke(Circle(cx, cy, r - 0.45f), 0.9f), Solid(Hex(0x3b1606, 0.6f)), box);
}

Image MakeBall() {
    Image img(20, 20);
    DrawBall(img, 10.0f, 10.0f, 9.6f);
    return img;
}

Image MakeBallStart() {
    Image img(24, 24);
    // The halo says "grab me": a warm glow that fades outward, then a ring.
    Fill(img, Circle(12, 12, 12.0f), [](float x, float y) {
        const float d = std::hypot(x - 12, y - 12);
        const float t = std::min(1.0f, std::max(0.0f, (d - 9.0f) / 3.0f));
        return Hex(0xfff3a0, 0.85f * (1 - t) * (1 - t));
    });
    Fill(img, Stroke(Circle(12, 12, 10.9f), 1.3f), Solid(Hex(0xffffff, 0.95f)));
    DrawBall(img, 12.0f, 12.0f, 9.6f);
    return img;
}

Image MakeBasket() {
    Image img(24, 26);
    // Net first, so the rim's front lies over the strands' tops. A light net:
    // a few hair-thin strands hanging from the rim's lower arc and gathering
    // toward the bottom, one row of crossings, and open space between them,
    // so that what lies behind the hoop (the popups above all) shows through.
    const float top = 3.0f, bottom = 23.0f;
    const int strands = 5;
    auto topX = [&](int i) { return 2.0f + 18.0f * i / (strands - 1); };
    auto bottomX = [&](int i) { return 7.0f + 8.0f * i / (strands - 1); };
    auto at = [&](int i, float v) {
        // A strand's x at height fraction v, bowing in toward the middle.
        const float x0 = topX(i), x1 = bottomX(i);
        return x0 + (x1 - x0) * (1 - (1 - v) * (1 - v));
    };
    const Rgba net = Hex(0xffffff, 0.7f);
    const float strand = 0.45f;
    for (int i = 0; i < strands; ++i) {
        std::vector<Pt> line;
        for (int k = 0; k <= 8; ++k) {
            const float v = k / 8.0f;
            line.push_back(Pt{at(i, v), top + (bottom - top) * v});
        }
        Fill(img, Polyline(line, strand), Solid(net));
    }
    // The crossings: each strand joined to its neighbour by a diagonal in the
    // upper half, where the net is wide.
    for (int i = 0; i + 1 < strands; ++i) {
        const float v0 = 0.15f, v1 = 0.55f;
        const float y0 = top + (bottom - top) * v0, y1 = top + (bottom - top) * v1;
        Fill(img, Line(at(i, v0), y0, at(i + 1, v1), y1, strand), Solid(net));
        Fill(img, Line(at(i + 1, v0), y0, at(i, v1), y1, strand), Solid(net));
    }
    // The net's bottom hem.
    Fill(img, Line(at(0, 1.0f), bottom, at(strands - 1, 1.0f), bottom, 0.5f), Solid(net));

    // Rim: a flat ellipse from the board (x 0) to the tip (x 21), seen from
    // a little above; the far half is in shade.
    const Sdf rim = Stroke(Ellipse(10.8f, 1.9f, 10.3f, 1.55f), 1.5f);
    Fill(img, Intersect(rim, [](float, float y) { return y - 1.9f; }), Solid(Hex(0xa8280e)));
    Fill(img, Intersect(rim, [](float, float y) { return 1.9f - y; }),
         Linear(0, 1.5f, Hex(0xff7a3c), 0, 4.2f, Hex(0xd8361a)));
    Fill(img, Line(6.0f, 3.2f, 15.0f, 3.2f, 0.5f), Solid(Hex(0xffd2a8, 0.8f)));
    // Bracket that holds the rim on the board.
    Fill(img, RoundRect(0.0f, 0.6f, 2.6f, 4.6f, 0.8f), Solid(Hex(0x5a5f66)));
    return img;
}

Image MakeTarget() {
    Image img(17, 17);
    const float c = 8.5f;
    const Rgba dark = Hex(0x101010, 0.7f), red = Hex(0xff2e2e);
    const Sdf ring = Stroke(Circle(c, c, 5.6f), 1.5f);
    Sdf ticks = Line(c, 0.6f, c, 4.2f, 1.4f);
    ticks = Union(ticks, Line(c, 12.8f, c, 16.4f, 1.4f));
    ticks = Union(ticks, Line(0.6f, c, 4.2f, c, 1.4f));
    ticks = Union(ticks, Line(12.8f, c, 16.4f, c, 1.4f));
    const Sdf mark = Union(ring, ticks);
    // A light halo outside the dark rim keeps the red mark apart from red
    // banners and courts behind it.
    Fill(img, Offset(mark, 1.7f), Solid(Hex(0xffffff, 0.85f)));
    Fill(img, Offset(mark, 0.9f), Solid(dark));
    Fill(img, mark, Solid(red));
    Fill(img, Circle(c, c, 1.3f), Solid(Hex(0xffffff)));
    return img;
}

Image MakeCheck(bool ticked) {
    Image img(18, 18);
    const Sdf box = RoundRect(1.0f, 1.0f, 17.0f, 17.0f, 3.2f);
    Fill(img, Offset(box, 0.8f), Solid(Hex(0x0c0f14, 0.55f)));
    Fill(img, box, Linear(0, 1, Hex(0xffffff, 0.96f), 0, 17, Hex(0xd6dde6, 0.96f)));
    Fill(img, Stroke(box, 1.3f), Solid(Hex(0x2b3340)));
    if (ticked) {
        const std::vector<Pt> tick = {{4.2f, 9.2f}, {7.6f, 12.8f}, {14.2f, 4.6f}};
        Fill(img, Polyline(tick, 4.0f), Solid(Hex(0x0d3d17, 0.9f)));
        Fill(img, Polyline(tick, 2.4f), Linear(0, 4, Hex(0x5ee06a), 0, 13, Hex(0x1f9a34)));
    }
    return img;
}

Image MakeSettings() {
    Image img(28, 28);
    const float c = 14.0f;
    // Round dark button so the gear reads on every court.
    Fill(img, Circle(c, c, 13.4f), Linear(0, 1, Hex(0x3a4252, 0.9f), 0, 27, Hex(0x161a22, 0.9f)));
    Fill(img, Stroke(Circle(c, c, 13.0f), 1.0f), Solid(Hex(0xd8dee8, 0.85f)));

    // Gear outline: eight flat-topped teeth around a body.
    std::vector<Pt> gear;
    const int teeth = 8;
    for (int i = 0; i < teeth; ++i) {
        const float a = 2 * kPi * i / teeth - kPi / 2;
        const float toothHalf = 0.2f, rootHalf = 0.36f;
        const float ro = 10.0f, ri = 7.4f;
        gear.push_back(Pt{c + ri * std::cos(a - rootHalf), c + ri * std::sin(a - rootHalf)});
        gear.push_back(Pt{c + ro * std::cos(a - toothHalf), c + ro * std::sin(a - toothHalf)});
        gear.push_back(Pt{c + ro * std::cos(a + toothHalf), c + ro * std::sin(a + toothHalf)});
        gear.push_back(Pt{c + ri * std::cos(a + rootHalf), c + ri * std::sin(a + rootHalf)});
    }
    const Sdf body = Subtract(Polygon(gear), Circle(c, c, 3.2f));
    Fill(img, Offset(body, 0.8f), Solid(Hex(0x05070a, 0.7f)));
    Fill(img, body, Linear(8, 6, Hex(0xf4f6fa), 20, 22, Hex(0x9aa4b2)));
    Fill(img, Stroke(Circle(c, c, 5.4f), 0.8f), Solid(Hex(0x6c7686, 0.8f)));
    return img;
}

Image MakeIcon() {
    Image img(64, 64);
    const Sdf plate = RoundRect(1, 1, 63, 63, 12);
    Fill(img, plate, LinearStops(0, 0, 0, 64, {{0.0f, Hex(0x2a3f7a)}, {0.7f, Hex(0x15224a)}, {1.0f, Hex(0x0e1733)}}));
    Fill(img, Stroke(plate, 1.5f), Solid(Hex(0xffffff, 0.35f)));
    // Backboard, then the ball dropping into the hoop.
    const Sdf board = RoundRect(10, 8, 54, 34, 3);
    Fill(img, board, Solid(Hex(0xffffff, 0.85f)));
    Fill(img, Stroke(board, 2), Solid(Hex(0xd32f2f)));
    Fill(img, Stroke(RoundRect(24, 18, 40, 30, 1), 1.6f), Solid(Hex(0xd32f2f)));
    DrawBall(img, 32, 29, 11);
    // Net below the rim.
    const Rgba net = Hex(0xffffff, 0.9f);
    for (int i = 0; i <= 4; ++i) {
        const float x0 = 19 + 26.0f * i / 4, x1 = 25 + 14.0f * i / 4;
        Fill(img, Line(x0, 40, x1, 56, 1.2f), Solid(net));
    }
    Fill(img, Line(21, 48, 43, 48, 1.0f), Solid(net));
    Fill(img, Line(25, 56, 39, 56, 1.2f), Solid(net));
    const Sdf rim = Stroke(Ellipse(32, 40, 14, 3), 2.6f);
    Fill(img, rim, Linear(0, 37, Hex(0xff8a4a), 0, 43, Hex(0xc8301a)));
    return img;
}

}  // namespace art
