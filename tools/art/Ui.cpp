// SPDX-License-Identifier: Zlib
// Tarvik art generator: the score panels, badges, popups, buttons, the
// time-up banner and its labels.
#include "tools/art/Art.h"

#include <cmath>

namespace art {

namespace {

// Glossy rounded plate: gradient body, a dark edge, a light inner edge and a
// soft shine over the upper half.
void GlossyPlate(Image& img, float x0, float y0, float x1, float y1, float radius, Rgba top, Rgba bottom, Rgba edge,
                 float edgeWidth) {
    const Sdf plate = RoundRect(x0, y0, x1, y1, radius);
    Fill(img, plate, Linear(0, y0, top, 0, y1, bottom));
    Fill(img, Intersect(plate, RoundRect(x0 + 1.5f, y0 + 1.2f, x1 - 1.5f, (y0 + y1) / 2, radius - 1.0f)),
         Linear(0, y0, Hex(0xffffff, 0.38f), 0, (y0 + y1) / 2, Hex(0xffffff, 0.05f)));
    Fill(img, Stroke(Offset(plate, -edgeWidth), 0.8f), Solid(Hex(0xffffff, 0.3f)));
    Fill(img, Stroke(Offset(plate, -edgeWidth / 2), edgeWidth), Solid(edge));
}

// A popup word in bold outlined letters over a soft glow, with nothing
// opaque but the letters. The game draws popups before the hoop, so the word
// is set in the part of the picture from `left` on, where the hoop (or, for
// the clean popup, the backboard) is not.
Image Callout(int w, int h, const std::string& word, float left, Rgba glow, const Lettering& style, float shear) {
    Image img(w, h);
    const int pad = 8;
    const Mask text = Slant(FitText(word, static_cast<int>(w - left) - 4, h - 8, pad), shear);
    const float cx = (left + w) / 2.0f, cy = h / 2.0f;
    int x = 0, y = 0;
    CentredOrigin(text, cx, cy, x, y);
    DrawMask(img, Grow(text, 5.0f), x, y, Solid(glow));
    DrawLettering(img, text, cx, cy, style);
    return img;
}

// Where the hoop (47 .. 70 on the screen) ends inside a popup drawn at x 27,
// and where the backboard's right edge (47) does, with a pixel of air.
constexpr float kRightOfHoop = 45.0f;
constexpr float kRightOfBoard = 22.0f;

}  // namespace

Image MakeBoard() {
    Image img(70, 28);
    const Sdf plate = RoundRect(0.5f, 0.5f, 69.5f, 27.5f, 6.0f);
    Fill(img, plate, Linear(0, 0, Hex(0x262b36, 0.9f), 0, 28, Hex(0x0c0e13, 0.9f)));
    // Recessed display window with a faint grid of unlit LEDs.
    const Sdf window = RoundRect(4.0f, 4.0f, 66.0f, 24.0f, 3.0f);
    Fill(img, window, Solid(Hex(0x050608, 0.75f)));
    for (int y = 6; y <= 22; y += 3)
        for (int x = 6; x <= 64; x += 3)
            Fill(img, Circle(x + 0.5f, y + 0.5f, 0.6f), Solid(Hex(0xff6a3a, 0.10f)), Box{x - 1, y - 1, x + 3, y + 3});
    Fill(img, Stroke(window, 0.8f), Solid(Hex(0x000000, 0.8f)));
    Fill(img, Intersect(plate, RoundRect(1.5f, 1.2f, 68.5f, 4.0f, 2.0f)), Solid(Hex(0xffffff, 0.12f)));
    Fill(img, Stroke(Offset(plate, -0.6f), 1.2f), Solid(Hex(0xc9d2de, 0.95f)));
    // Corner screws.
    for (const Pt p : {Pt{2.6f, 14.0f}, Pt{67.4f, 14.0f}})
        Fill(img, Circle(p.x, p.y, 0.9f), Solid(Hex(0x9aa4b2)));
    return img;
}

Image MakeBadge(int factor) {
    Image img(30, 22);
    const bool gold = factor == 2;
    if (gold) {
        GlossyPlate(img, 0.6f, 0.6f, 29.4f, 21.4f, 6.0f, Hex(0xffe680), Hex(0xe89400), Hex(0x5a3000), 1.3f);
    } else {
        GlossyPlate(img, 0.6f, 0.6f, 29.4f, 21.4f, 6.0f, Hex(0xff9a2a), Hex(0xc8100e), Hex(0x4a0404), 1.3f);
        // Flame licks rising from the bottom edge.
        for (int i = 0; i < 5; ++i) {
            const float x = 4.0f + i * 5.5f;
            Fill(img, Intersect(Polygon({{x - 2.6f, 21}, {x, 13.5f + (i % 2) * 2.5f}, {x + 2.6f, 21}}),
                                RoundRect(1.8f, 1.8f, 28.2f, 20.2f, 5.0f)),
                 Linear(0, 21, Hex(0xffe14d, 0.85f), 0, 14, Hex(0xff6a00, 0.0f)));
        }
    }
    Lettering style;
    style.fill = gold ? Linear(0, 5, Hex(0xffffff), 0, 17, Hex(0xfff2c0)) : Linear(0, 5, Hex(0xfffde0), 0, 17, Hex(0xffd24a));
    style.outline = gold ? Hex(0x5a2c00) : Hex(0x4a0000);
    style.outlineWidth = 1.6f;
    style.shadow = Hex(0x000000, 0.45f);
    const Mask text = Slant(FitText(factor == 2 ? "x2" : "x3", 22, 14, 4), 0.12f);
    DrawLettering(img, text, 15.0f, 11.0f, style);
    return img;
}

Image MakeWow() {
    Lettering s;
    s.fill = Linear(0, 8, Hex(0xff5a3c), 0, 32, Hex(0xc8102e));
    s.outline = Hex(0x2a0610);
    s.outlineWidth = 1.8f;
    s.innerOutline = Hex(0xffffff);
    s.innerWidth = 1.2f;
    s.shadow = Hex(0x000000, 0.4f);
    s.shadowDx = 2;
    s.shadowDy = 2;
    return Callout(140, 40, "WOW!", kRightOfHoop, Hex(0xffd21a, 0.35f), s, 0.18f);
}

Image MakeYehaa() {
    Lettering s;
    s.fill = Linear(0, 8, Hex(0xfff9c4), 0, 32, Hex(0xffc21a));
    s.outline = Hex(0x3a0a00);
    s.outlineWidth = 1.8f;
    s.innerOutline = Hex(0xd8280e);
    s.innerWidth = 1.0f;
    s.shadow = Hex(0x000000, 0.4f);
    s.shadowDx = 2;
    s.shadowDy = 2;
    return Callout(172, 40, "YEHAA!", kRightOfHoop, Hex(0xff6a1a, 0.4f), s, 0.2f);
}

Image MakeClean() {
    Lettering s;
    s.fill = Linear(0, 8, Hex(0xffffff), 0, 28, Hex(0xc8f4ff));
    s.outline = Hex(0x06284a);
    s.outlineWidth = 1.8f;
    s.innerOutline = Hex(0x1a8fd8);
    s.innerWidth = 1.0f;
    s.shadow = Hex(0x000000, 0.35f);
    s.shadowDx = 2;
    s.shadowDy = 2;
    return Callout(132, 36, "CLEAN!", kRightOfBoard, Hex(0x40d0ff, 0.35f), s, 0.16f);
}

Image MakeBack() {
    Image img(56, 22);
    GlossyPlate(img, 0.6f, 0.6f, 55.4f, 21.4f, 7.0f, Hex(0x4a9df0), Hex(0x1a4f9e), Hex(0x0a1f44), 1.2f);
    // Left arrow: head and shaft, outlined.
    const Sdf arrow = Union(Polygon({{4.5f, 11.0f}, {11.5f, 4.8f}, {11.5f, 17.2f}}), RoundRect(10.0f, 8.9f, 17.5f, 13.1f, 1.0f));
    Fill(img, Offset(arrow, 0.9f), Solid(Hex(0x0a1f44, 0.9f)));
    Fill(img, arrow, Solid(Hex(0xffffff)));
    Lettering s;
    s.fill = Solid(Hex(0xffffff));
    s.outline = Hex(0x0a1f44, 0.95f);
    s.outlineWidth = 1.0f;
    const Mask text = FitText("BACK", 31, 10, 3);
    DrawLettering(img, text, 36.5f, 11.0f, s);
    return img;
}

Image MakeTimeUp() {
    Image img(200, 56);
    // Ribbon tails behind the plate, then the plate with a gold frame.
    const Rgba tail = Hex(0x7a0c0c);
    Fill(img, Polygon({{0.5f, 14}, {22, 14}, {22, 46}, {0.5f, 46}, {8, 30}}), Solid(tail));
    Fill(img, Polygon({{199.5f, 14}, {178, 14}, {178, 46}, {199.5f, 46}, {192, 30}}), Solid(tail));
    Fill(img, Stroke(Polygon({{0.5f, 14}, {22, 14}, {22, 46}, {0.5f, 46}, {8, 30}}), 1.0f), Solid(Hex(0x3a0404)));
    Fill(img, Stroke(Polygon({{199.5f, 14}, {178, 14}, {178, 46}, {199.5f, 46}, {192, 30}}), 1.0f), Solid(Hex(0x3a0404)));
    GlossyPlate(img, 12.0f, 3.0f, 188.0f, 53.0f, 10.0f, Hex(0xf0463c), Hex(0x9e1010), Hex(0xffd54f), 2.2f);
    Fill(img, Stroke(RoundRect(12.0f, 3.0f, 188.0f, 53.0f, 10.0f), 0.8f), Solid(Hex(0x3a0404)));
    Lettering s;
    s.fill = Linear(0, 14, Hex(0xffffff), 0, 42, Hex(0xffe9a8));
    s.outline = Hex(0x3a0404);
    s.outlineWidth = 2.2f;
    s.shadow = Hex(0x000000, 0.45f);
    s.shadowDx = 2;
    s.shadowDy = 2;
    const Mask text = Slant(FitText("TIME UP!", 150, 30, 6), 0.1f);
    DrawLettering(img, text, 100.0f, 28.0f, s);
    return img;
}

Image MakeLabel(const std::string& word, int w, int h) {
    Image img(w, h);
    // The plate sits in the middle of the picture, a band of air above and
    // below, so that the picture's centre line is the plate's and its words'.
    const float inset = 2.0f;
    const Sdf plate = RoundRect(0.5f, inset + 0.5f, w - 0.5f, h - inset - 0.5f, 6.0f);
    Fill(img, plate, Linear(0, inset, Hex(0x10141c, 0.88f), 0, h - inset, Hex(0x05070a, 0.88f)));
    Fill(img, Stroke(Offset(plate, -0.6f), 1.2f), Solid(Hex(0xffd54f, 0.8f)));
    Lettering s;
    s.fill = Linear(0, inset + 4, Hex(0xfff3b0), 0, h - inset - 4, Hex(0xffc107));
    s.outline = Hex(0x000000, 0.75f);
    s.outlineWidth = 1.2f;
    s.shadow = Hex(0x000000, 0.5f);
    const Mask text = FitText(word, w - 12, static_cast<int>(h - 2 * inset) - 8, 3);
    DrawLettering(img, text, w / 2.0f, h / 2.0f, s);
    return img;
}

Image MakePlayAgain() {
    Image img(112, 34);
    // Drop shadow under the button so it lifts off the court.
    Fill(img, RoundRect(1.5f, 2.5f, 111.5f, 33.5f, 10.0f), Solid(Hex(0x000000, 0.35f)));
    GlossyPlate(img, 0.6f, 0.6f, 110.4f, 31.4f, 10.0f, Hex(0x6ee06a), Hex(0x188a30), Hex(0x0a3a14), 1.4f);
    Lettering s;
    s.fill = Solid(Hex(0xffffff));
    s.outline = Hex(0x0a3a14);
    s.outlineWidth = 1.3f;
    s.shadow = Hex(0x000000, 0.35f);
    const Mask text = FitText("PLAY AGAIN", 92, 14, 4);
    DrawLettering(img, text, 55.5f, 16.0f, s);
    return img;
}

}  // namespace art
