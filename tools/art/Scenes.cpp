// SPDX-License-Identifier: Zlib
// Tarvik art generator: the four courts. Each keeps its top band (y 0 .. 32)
// quiet for the panels and the gear button, keeps the middle of the screen
// mid-toned so the white numbers of the time-up screen and the white aim
// curve stay readable, and puts the backboard, the floor line (y 202) and the
// left wall (x 0) on the pixels the physics uses.
#include "tools/art/Court.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

const int kW = 400, kH = 240;

// Planks of a floor seen from the side: rows grow taller toward the viewer.
void WoodFloor(Image& img) {
    const float rows[] = {202, 204.5f, 207.5f, 211, 215.5f, 220.5f, 226, 232.5f, 240};
    const int n = static_cast<int>(sizeof rows / sizeof rows[0]) - 1;
    PerPixel(img, Box{0, kFloorY, kW, kH}, [&](int x, int y) {
        int r = 0;
        while (r < n - 1 && y + 0.5f >= rows[r + 1]) ++r;
        const float depth = (y - kFloorY) / 38.0f;
        // Each plank has its own shade; end joints fall at staggered places.
        const float plankLen = 70 + 40 * depth;
        const float shift = Hash(r, 7, 11) * plankLen;
        const int plank = static_cast<int>(std::floor((x + shift) / plankLen));
        const float tone = 0.92f + 0.14f * Hash(plank, r, 5);
        const float grain = Fbm(x * 0.06f, y * 0.9f + r * 13, 21, 3);
        Rgba c = Mix(Hex(0xc98a4e), Hex(0xe2a867), depth * 0.8f);
        c = Shade(c, tone * (0.9f + 0.18f * grain));
        const float local = std::fmod(x + shift, plankLen);
        if (local < 1.0f) c = Shade(c, 0.7f);
        if (y + 0.5f - rows[r] < 1.0f && r > 0) c = Shade(c, 0.78f);
        // Varnish: the lights of the hall reflect in a soft band.
        const float gloss = std::exp(-std::pow((y - 214.0f) / 6.0f, 2.0f)) * (0.5f + 0.5f * ValueNoise(x * 0.03f, 3, 9));
        c = Mix(c, Hex(0xfff1dc), gloss * 0.25f);
        return c;
    });
}

// Cinderblocks: staggered courses, each block a slightly different grey.
void BlockWall(Image& img, int y0, int y1, Rgba base) {
    PerPixel(img, Box{0, y0, kW, y1}, [&](int x, int y) {
        const int bh = 12, bw = 26;
        const int course = (y - y0) / bh;
        const int off = (course % 2) * (bw / 2);
        const int block = (x + off) / bw;
        const int lx = (x + off) % bw, ly = (y - y0) % bh;
        Rgba c = Shade(base, 0.95f + 0.08f * Hash(block, course, 3) + 0.03f * ValueNoise(x * 0.4f, y * 0.4f, 4));
        if (lx == 0 || ly == 0) c = Shade(c, 0.8f);
        if (lx == 1 || ly == 1) c = Shade(c, 1.06f);
        // The hall's lights sit high: the wall darkens a little downward.
        return Shade(c, 1.0f - 0.12f * (y - y0) / (y1 - y0));
    });
}

void Banner(Image& img, float x, Rgba colour, Rgba trim) {
    const float top = 38, bottom = 70, w = 24;
    const Sdf flag = Polygon({{x, top}, {x + w, top}, {x + w, bottom}, {x + w / 2, bottom + 7}, {x, bottom}});
    Fill(img, Offset(flag, 0.8f), Solid(Hex(0x000000, 0.35f)));
    Fill(img, flag, Linear(x, 0, Shade(colour, 1.15f), x + w, 0, Shade(colour, 0.8f)));
    Fill(img, Stroke(Offset(flag, -1.8f), 1.0f), Solid(trim));
    Fill(img, Polygon(Star(x + w / 2, 53, 6.0f, 2.5f, 5, -1.5708f)), Solid(trim));
    Fill(img, Line(x + 4, 64, x + w - 4, 64, 1.0f), Solid(trim));
    Fill(img, Line(x - 1, top, x + w + 1, top, 1.6f), Solid(Hex(0x6b7280)));
}

// A lattice of diamond wire between y0 and y1.
void ChainLink(Image& img, int y0, int y1, Rgba wire, float pitch) {
    PerPixel(img, Box{0, y0, kW, y1}, [&](int x, int y) {
        const float u = std::fmod(x + y + 1000.0f, pitch), v = std::fmod(x - y + 1000.0f, pitch);
        const float d = std::min(std::min(u, pitch - u), std::min(v, pitch - v));
        const float a = std::max(0.0f, 1.0f - d / 0.8f);
        return WithAlpha(wire, wire.a * a);
    });
}

void Cloud(Image& img, float x, float y, float s) {
    Sdf c = Circle(x, y, 9 * s);
    c = Union(c, Circle(x + 11 * s, y - 5 * s, 11 * s));
    c = Union(c, Circle(x + 24 * s, y - 1 * s, 9 * s));
    c = Union(c, Circle(x + 34 * s, y + 2 * s, 7 * s));
    c = Intersect(c, [=](float, float py) { return py - (y + 7 * s); });
    Fill(img, c, Linear(0, y - 16 * s, Hex(0xffffff, 0.95f), 0, y + 7 * s, Hex(0xdce8f4, 0.95f)));
}

void Speckle(Image& img, const Box& box, uint32_t seed, Rgba ink, float density) {
    PerPixel(img, box, [&](int x, int y) {
        const float h = Hash(x, y, seed);
        return h < density ? WithAlpha(ink, ink.a * (0.4f + 0.6f * h / density)) : Rgba{};
    });
}

}  // namespace

Image MakeGym() {
    Image img(kW, kH);
    // Ceiling: a quiet dark band with a steel beam at its foot.
    VerticalBlend(img, 0, 34, Hex(0x2a2f3a), Hex(0x3b414e));
    BlockWall(img, 34, 150, Hex(0x7d8da2));
    Fill(img, Line(-2, 34.5f, kW + 2, 34.5f, 3.0f), Solid(Hex(0x23272f)));
    for (int i = 0; i < 5; ++i) {
        const Rgba colours[] = {Hex(0x8e1b1b), Hex(0x1d3f7a), Hex(0x1e6b3a), Hex(0x8e1b1b), Hex(0x1d3f7a)};
        Banner(img, 128.0f + i * 54.0f, colours[i], Hex(0xf2c94c));
    }
    // Team stripes and padded panels along the lower wall.
    VerticalBlend(img, 150, 154, Hex(0xc62828), Hex(0xa51f1f));
    VerticalBlend(img, 154, 157, Hex(0xf2f2f2), Hex(0xd6d6d6));
    PerPixel(img, Box{0, 157, kW, kFloorY}, [](int x, int y) {
        Rgba c = Mix(Hex(0x2856a0), Hex(0x17356a), (y - 157) / 45.0f);
        const int lx = (x + 12) % 48;
        if (lx == 0) c = Shade(c, 0.6f);
        if (lx == 1) c = Shade(c, 1.15f);
        if (y == 157) c = Shade(c, 1.2f);
        return c;
    });
    VerticalBlend(img, 198, kFloorY, Hex(0x15191f), Hex(0x0d1014));
    WoodFloor(img);
    Fill(img, Line(-2, kFloorY + 0.5f, kW + 2, kFloorY + 0.5f, 1.0f), Solid(Hex(0xf6dcb4, 0.8f)));
    DrawCourtLines(img, Hex(0xffffff, 0.85f), Hex(0xb3261e, 0.55f));
    DrawBackboard(img, BoardStyle{Hex(0xd32f2f), Hex(0x8a939e), Hex(0x1d3f7a), Mount::Wall});
    return img;
}

Image MakeOutdoorCourt() {
    Image img(kW, kH);
    VerticalBlend(img, 0, 104, Hex(0x3d8fd6), Hex(0xaedcf4));
    Cloud(img, 96, 56, 1.0f);
    Cloud(img, 250, 70, 0.8f);
    Cloud(img, 338, 48, 0.65f);
    // Far hills, then a line of trees behind the fence.
    PerPixel(img, Box{0, 82, kW, 110}, [](int x, int y) {
        const float ridge = 92 + 7 * std::sin(x * 0.018f + 1.0f) + 4 * std::sin(x * 0.047f);
        return y >= ridge ? Hex(0x86b59a) : Rgba{};
    });
    Sdf trees = [](float, float y) { return 104.0f - y; };
    for (int i = 0; i < 22; ++i) {
        const float x = i * 19.0f + 8 * Hash(i, 1, 17);
        const float r = 11 + 7 * Hash(i, 2, 17);
        trees = Union(trees, Circle(x, 108 - r * 0.5f, r));
    }
    Fill(img, Intersect(trees, [](float, float y) { return y - 170.0f; }),
         [](float x, float y) {
             const float n = Fbm(x * 0.12f, y * 0.12f, 31, 3);
             return Shade(Mix(Hex(0x4f9a4a), Hex(0x21562a), (y - 88) / 60.0f), 0.8f + 0.4f * n);
         },
         Box{0, 80, kW, 171});
    // Grass verge behind the court and the kerb the fence stands on.
    VerticalBlend(img, 150, 196, Hex(0x3f8a3c), Hex(0x58a548));
    VerticalBlend(img, 196, kFloorY, Hex(0xb7bcc2), Hex(0x8c9399));
    ChainLink(img, 98, 196, Hex(0xdfe6ec, 0.3f), 8.0f);
    for (float x : {64.0f, 150.0f, 236.0f, 322.0f, 398.0f}) {
        Fill(img, Line(x, 97, x, 197, 3.0f), Linear(x - 1.5f, 0, Hex(0xd5dbe1), x + 1.5f, 0, Hex(0x7b838c)));
    }
    Fill(img, Line(-2, 97.5f, kW + 2, 97.5f, 2.2f), Solid(Hex(0xaab2ba)));
    // Blue acrylic court with a green run-off, fine grain, white lines.
    PerPixel(img, Box{0, kFloorY, kW, kH}, [](int x, int y) {
        const float depth = (y - kFloorY) / 38.0f;
        Rgba c = x < 300 + 40 * depth ? Hex(0x2f6db0) : Hex(0x2f8a5a);
        c = Shade(c, 0.92f + 0.14f * depth + 0.06f * Hash(x, y, 41));
        return c;
    });
    DrawCourtLines(img, Hex(0xffffff, 0.95f), Hex(0xc0392b, 0.85f));
    Fill(img, Line(-2, kFloorY + 0.5f, kW + 2, kFloorY + 0.5f, 1.0f), Solid(Hex(0xffffff, 0.95f)));
    Fill(img, Line(300, kFloorY + 0.5f, 340, 240.5f, 1.2f), Solid(Hex(0xffffff, 0.9f)));
    DrawBackboard(img, BoardStyle{Hex(0x1d4f91), Hex(0x3d4653), Hex(0xf2b705), Mount::Floor});
    return img;
}

Image MakeNightCourt() {
    Image img(kW, kH);
    // The sky reaches down to the wall, so the gaps between the houses show it.
    PerPixel(img, Box{0, 0, kW, 156}, [](int, int y) {
        return y < 100 ? Mix(Hex(0x070b22), Hex(0x1c1a48), y / 100.0f) : Mix(Hex(0x1c1a48), Hex(0x4a2a5e), (y - 100) / 50.0f);
    });
    // Stars: fainter in the top band, where the panels sit.
    for (int i = 0; i < 70; ++i) {
        const float x = 400 * Hash(i, 1, 51), y = 4 + 96 * Hash(i, 2, 51);
        const float a = (y < 32 ? 0.3f : 0.55f) + 0.4f * Hash(i, 3, 51) * (y < 32 ? 0.3f : 1.0f);
        Fill(img, Circle(x, y, 0.45f + 0.5f * Hash(i, 4, 51)), Solid(Hex(0xfff8e0, a)), Around(x, y, x, y));
    }
    // Crescent moon with a soft halo.
    Fill(img, Circle(356, 54, 26), Radial(356, 54, 26, Hex(0xfff3c0, 0.22f), Hex(0xfff3c0, 0.0f)));
    Fill(img, Subtract(Circle(356, 54, 10), Circle(361, 50, 9)), Solid(Hex(0xfff1c2)));
    // Two layers of buildings with lit windows; the nearer layer is darker.
    for (int layer = 0; layer < 2; ++layer) {
        float x = -6;
        int b = 0;
        while (x < kW) {
            const float w = 22 + 26 * Hash(b, layer, 61);
            const float top = (layer == 0 ? 72 : 100) + 40 * Hash(b, layer + 5, 61);
            const Rgba body = layer == 0 ? Hex(0x262a58) : Hex(0x141733);
            Fill(img, Polygon({{x, top}, {x + w, top}, {x + w, 160}, {x, 160}}), Solid(body), Around(x, top, x + w, 160));
            for (float wy = top + 4; wy < 156; wy += 6)
                for (float wx = x + 3; wx < x + w - 4; wx += 5) {
                    const float h = Hash(static_cast<int>(wx), static_cast<int>(wy), 71 + layer);
                    if (h < 0.3f) {
                        const Rgba lit = h < 0.08f ? Hex(0x9fd8ff, 0.6f) : Hex(0xffd27a, 0.45f + h);
                        Fill(img, Polygon({{wx, wy}, {wx + 2, wy}, {wx + 2, wy + 3}, {wx, wy + 3}}), Solid(lit),
                             Around(wx, wy, wx + 2, wy + 3));
                    }
                }
            x += w + 2 + 6 * Hash(b, layer + 9, 61);
            ++b;
        }
    }
    // Low concrete wall with a sprayed tag, left of where PLAY AGAIN comes
    // on the time-up screen (x 219 to 331) and under the HIGH SCORE label.
    PerPixel(img, Box{0, 156, kW, kFloorY}, [](int x, int y) {
        Rgba c = Mix(Hex(0x454a5a), Hex(0x2f3340), (y - 156) / 46.0f);
        c = Shade(c, 0.92f + 0.12f * Fbm(x * 0.15f, y * 0.15f, 81, 3));
        if ((x + 20) % 64 == 0 || y == 156) c = Shade(c, 0.7f);
        if (y == 157) c = Shade(c, 1.25f);
        return c;
    });
    {
        const Mask tag = Slant(FitText("TARVIK", 150, 28, 8), 0.25f);
        int tx = 0, ty = 0;
        CentredOrigin(tag, 124, 182, tx, ty);
        DrawMask(img, Grow(tag, 3.5f), tx, ty, Solid(Hex(0xff3fd0, 0.18f)));
        DrawMask(img, Grow(tag, 1.6f), tx, ty, Solid(Hex(0x12061e, 0.8f)));
        DrawMask(img, tag, tx, ty, Linear(0, ty + 8.0f, Hex(0x52e6ff, 0.8f), 0, ty + 36.0f, Hex(0xc33cff, 0.8f)));
    }
    // Street lamp at the right: glow, light cone, then the lamp itself.
    const float lx = 346, ly = 44;
    Fill(img, Polygon({{lx - 6, ly + 3}, {lx + 6, ly + 3}, {lx + 44, kFloorY + 0.5f}, {lx - 50, kFloorY + 0.5f}}),
         Linear(0, ly, Hex(0xffe6a0, 0.16f), 0, kFloorY, Hex(0xffe6a0, 0.04f)));
    Fill(img, Circle(lx, ly + 2, 30), Radial(lx, ly + 2, 30, Hex(0xffe6a0, 0.45f), Hex(0xffe6a0, 0.0f)));
    Fill(img, Line(382, 48, 382, kFloorY, 3.2f), Solid(Hex(0x23262e)));
    Fill(img, Polyline(Bezier({382, 50}, {382, 38}, {lx + 4, 40}), 2.6f), Solid(Hex(0x23262e)));
    Fill(img, Polygon({{lx - 7, ly + 2}, {lx - 4, ly - 3}, {lx + 5, ly - 3}, {lx + 8, ly + 2}}), Solid(Hex(0x30343e)));
    Fill(img, Ellipse(lx + 0.5f, ly + 2.5f, 6, 1.6f), Solid(Hex(0xfff6d8)));
    // Asphalt with grit, the lamp's pool of light and faded paint.
    PerPixel(img, Box{0, kFloorY, kW, kH}, [](int x, int y) {
        const float depth = (y - kFloorY) / 38.0f;
        Rgba c = Shade(Hex(0x2c2e38), 0.85f + 0.25f * depth + 0.1f * Fbm(x * 0.3f, y * 0.3f, 91, 2));
        const float pool = std::max(0.0f, 1.0f - std::hypot((x - 346) / 70.0f, (y - 222) / 16.0f));
        return Mix(c, Hex(0xc9a86a), pool * 0.45f);
    });
    Speckle(img, Box{0, kFloorY, kW, kH}, 93, Hex(0xb0b4c0, 0.5f), 0.05f);
    DrawCourtLines(img, Hex(0xfff0b0, 0.6f), Hex(0x6a2a8a, 0.35f));
    Fill(img, Line(-2, kFloorY + 0.5f, kW + 2, kFloorY + 0.5f, 1.0f), Solid(Hex(0xfff0b0, 0.7f)));
    DrawBackboard(img, BoardStyle{Hex(0xff7a1a), Hex(0x5a606c), Hex(0x6a2a8a), Mount::Floor});
    return img;
}

Image MakeBeachCourt() {
    Image img(kW, kH);
    PerPixel(img, Box{0, 0, kW, 100}, [](int, int y) {
        return y < 70 ? Mix(Hex(0x2f97e0), Hex(0x8fd0f2), y / 70.0f) : Mix(Hex(0x8fd0f2), Hex(0xffe4b8), (y - 70) / 30.0f);
    });
    Fill(img, Circle(318, 56, 34), Radial(318, 56, 34, Hex(0xfff6d0, 0.6f), Hex(0xfff6d0, 0.0f)));
    Fill(img, Circle(318, 56, 11), Solid(Hex(0xfffbe8)));
    Cloud(img, 120, 62, 0.7f);
    Cloud(img, 200, 46, 0.5f);
    // A hazy island on the horizon, the sea and its breaking waves.
    Fill(img, Polygon(Bezier({70, 100.5f}, {120, 84}, {190, 100.5f})), Solid(Hex(0x5d96a8)));
    // The sea runs on under the foam, which is translucent, to where the sand
    // takes over below the lowest wave.
    PerPixel(img, Box{0, 100, kW, 176}, [](int x, int y) {
        const float t = (y - 100) / 70.0f;
        Rgba c = Mix(Hex(0x1a6ea8), Hex(0x27b0c6), t);
        const float wave = ValueNoise(x * 0.08f / (0.3f + t), y * 0.9f, 101);
        if (wave > 0.78f) c = Mix(c, Hex(0xffffff), (wave - 0.78f) * 2.2f);
        return c;
    });
    PerPixel(img, Box{0, 166, kW, 176}, [](int x, int y) {
        const float edge = 169 + 2.5f * std::sin(x * 0.07f) + 1.5f * std::sin(x * 0.19f + 2);
        const float d = std::fabs(y + 0.5f - edge);
        if (y + 0.5f > edge + 1.5f) return Hex(0xcfae70);
        return Hex(0xffffff, std::max(0.0f, 0.85f - d * 0.35f));
    });
    PerPixel(img, Box{0, 171, kW, kFloorY}, [](int x, int y) {
        const float edge = 169 + 2.5f * std::sin(x * 0.07f) + 1.5f * std::sin(x * 0.19f + 2) + 2.0f;
        if (y + 0.5f < edge) return Rgba{};
        const Rgba c = Mix(Hex(0xd3b173), Hex(0xeccd8e), (y - 171) / 31.0f);
        return Shade(c, 0.95f + 0.1f * Fbm(x * 0.2f, y * 0.2f, 111, 2));
    });
    // Palm tree at the right: a leaning, ringed trunk and drooping fronds.
    std::vector<Pt> trunk = Bezier({388, kFloorY + 1.0f}, {394, 120}, {362, 72}, 20);
    for (size_t i = 1; i < trunk.size(); ++i) {
        const float w = 7.5f - 3.5f * i / trunk.size();
        const Pt a = trunk[i - 1], b = trunk[i];
        Fill(img, Line(a.x, a.y, b.x, b.y, w), Solid(i % 2 ? Hex(0x8a6038) : Hex(0x74502e)), Around(a.x, a.y, b.x, b.y, 6));
    }
    const Pt crown{362, 72};
    const float fronds[][4] = {{-70, 60, 20, 0}, {-34, 40, 4, 0}, {10, 48, 10, 0}, {40, 30, 26, 0},
                               {-40, 10, 46, 0}, {-4, -8, 34, 0}, {26, -4, 52, 0}};
    for (const auto& f : fronds) {
        const Pt tip{crown.x + f[0], crown.y + f[2] + 8};
        const Pt ctrl{crown.x + f[0] * 0.5f, crown.y - 22 + f[1] * 0.2f};
        std::vector<Pt> mid = Bezier(crown, ctrl, tip, 16);
        std::vector<Pt> blade;
        for (size_t i = 0; i < mid.size(); ++i) {
            const float w = 5.5f * std::sin(3.1416f * i / (mid.size() - 1));
            blade.push_back(Pt{mid[i].x, mid[i].y - w});
        }
        for (size_t i = mid.size(); i-- > 0;) {
            const float w = 3.5f * std::sin(3.1416f * i / (mid.size() - 1));
            blade.push_back(Pt{mid[i].x, mid[i].y + w});
        }
        Fill(img, Polygon(blade), Linear(crown.x, crown.y - 20, Hex(0x3fae4a), tip.x, tip.y, Hex(0x1d6a2c)),
             Around(crown.x, crown.y - 30, tip.x, tip.y, 10));
        Fill(img, Polyline(mid, 0.8f), Solid(Hex(0x15501f, 0.8f)), Around(crown.x, crown.y - 30, tip.x, tip.y, 10));
    }
    Fill(img, Circle(360, 76, 3), Solid(Hex(0x5a3a1c)));
    Fill(img, Circle(366, 77, 3), Solid(Hex(0x6a4422)));
    // Sand court: ripples, grit, and a blue boundary tape on the floor line.
    PerPixel(img, Box{0, kFloorY, kW, kH}, [](int x, int y) {
        const float depth = (y - kFloorY) / 38.0f;
        Rgba c = Mix(Hex(0xecc985), Hex(0xf7dda0), depth);
        const float ripple = std::sin(x * 0.09f + y * 0.7f + 3 * ValueNoise(x * 0.02f, y * 0.1f, 121));
        c = Shade(c, 0.96f + 0.04f * ripple + 0.06f * Fbm(x * 0.25f, y * 0.25f, 123, 2));
        return c;
    });
    Speckle(img, Box{0, kFloorY, kW, kH}, 127, Hex(0x9a7440, 0.5f), 0.06f);
    Speckle(img, Box{0, kFloorY, kW, kH}, 129, Hex(0xffffff, 0.6f), 0.03f);
    Fill(img, Line(-2, kFloorY + 1.0f, kW + 2, kFloorY + 1.0f, 2.0f), Solid(Hex(0x1f5fbf)));
    Fill(img, Line(-2, kFloorY + 0.3f, kW + 2, kFloorY + 0.3f, 0.6f), Solid(Hex(0x7fb0ff, 0.9f)));
    Fill(img, Polygon({{0, 222}, {150, 222}, {152, 224}, {0, 224}}), Solid(Hex(0x1f5fbf, 0.85f)));
    DrawBackboard(img, BoardStyle{Hex(0xe53935), Hex(0xe9e4d8), Hex(0x1f5fbf), Mount::Floor});
    return img;
}

}  // namespace art
