// SPDX-License-Identifier: Zlib
// Tarvik art generator: text masks through SDL2_ttf.
#include "tools/art/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace art {

namespace {

// Turns strings into coverage masks and then measures, reshapes and paints them. RenderLine takes
// the alpha of a rendered line, RenderText crops that to its ink and adds a margin, and FitText
// repeats this at rising sizes. Grow and Slant return a new mask of the same size, so layers made
// from one mask share an origin. The font path and the font cache are shared state: TextInit sets
// the path before anything is rendered, and TextQuit ends their use.
std::string g_fontPath;
std::map<int, TTF_Font*> g_fonts;  // by point size; closed by TextQuit

// A failed open is cached as null too, so the error is printed once per size and callers must
// check the result.
TTF_Font* FontAt(int pointSize) {
    auto it = g_fonts.find(pointSize);
    if (it != g_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(g_fontPath.c_str(), pointSize);
    if (!f) std::fprintf(stderr, "font: cannot open %s at %d: %s\n", g_fontPath.c_str(), pointSize, TTF_GetError());
    g_fonts[pointSize] = f;
    return f;
}

struct InkBox {
    int x0, y0, x1, y1;  // inclusive-exclusive; empty when x0 >= x1
};

// Starts inverted, at (w, h, 0, 0), so a mask without ink comes back with x0 >= x1. An 8-bit alpha
// of 5 (0.0196) is ignored, 6 (0.0235) counts.
InkBox FindInk(const Mask& m) {
    InkBox b{m.w, m.h, 0, 0};
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.At(x, y) > 0.02f) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

}  // namespace

bool TextInit(const std::string& fontPath) {
    g_fontPath = fontPath;
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "font: cannot start SDL_ttf: %s\n", TTF_GetError());
        return false;
    }
    // Opening one size now reports a bad path at startup; the font stays cached.
    return FontAt(12) != nullptr;
}

void TextQuit() {
    // Fonts must be closed before TTF_Quit; sizes that failed to open are null entries.
    for (auto& kv : g_fonts)
        if (kv.second) TTF_CloseFont(kv.second);
    g_fonts.clear();
    TTF_Quit();
}

Mask RenderLine(const std::string& text, int pointSize) {
    Mask full;
    TTF_Font* f = FontAt(pointSize);
    if (!f) return full;
    SDL_Surface* raw = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) {
        std::fprintf(stderr, "font: cannot render \"%s\": %s\n", text.c_str(), TTF_GetError());
        return full;
    }
    // RGBA32 fixes the byte order in memory on any platform, so alpha is byte 3 of each pixel
    // below.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return full;
    full.w = s->w;
    full.h = s->h;
    full.v.resize(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, which may exceed w * 4.
        const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) full.v[static_cast<size_t>(y) * s->w + x] = row[x * 4 + 3] / 255.0f;
    }
    SDL_FreeSurface(s);
    return full;
}

Mask RenderText(const std::string& text, int pointSize, int pad) {
    Mask out;
    const Mask full = RenderLine(text, pointSize);
    if (full.w == 0) return out;
    const InkBox ink = FindInk(full);
    if (ink.x0 >= ink.x1) return out;
    // Ink from 10 to 30 with pad 4 gives width 28, and source column 10 lands in column 4.
    out.w = ink.x1 - ink.x0 + 2 * pad;
    out.h = ink.y1 - ink.y0 + 2 * pad;
    out.v.assign(static_cast<size_t>(out.w) * out.h, 0.0f);
    for (int y = ink.y0; y < ink.y1; ++y)
        for (int x = ink.x0; x < ink.x1; ++x)
            out.v[static_cast<size_t>(y - ink.y0 + pad) * out.w + (x - ink.x0 + pad)] = full.At(x, y);
    return out;
}

Mask FitText(const std::string& text, int maxW, int maxH, int pad) {
    Mask best;
    for (int pt = 6; pt <= 96; ++pt) {
        Mask m = RenderText(text, pt, pad);
        int w = 0, h = 0;
        InkSize(m, w, h);
        // Only ink is measured, so pad does not count against the limits. If size 6 is already too
        // big, the result is an empty mask.
        if (w > maxW || h > maxH) break;
        best = std::move(m);
    }
    return best;
}

Mask Grow(const Mask& m, float r) {
    Mask out = m;
    // Wide enough for every offset with positive reach, since ceil(r) + 1 exceeds r + 0.5.
    const int R = static_cast<int>(std::ceil(r)) + 1;
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            float best = 0.0f;
            for (int dy = -R; dy <= R; ++dy)
                for (int dx = -R; dx <= R; ++dx) {
                    // For r = 5, distance 4 gives full weight, 5 gives half and 6 none. Growth
                    // past the mask's border is cut off, so pad must leave room for it.
                    const float reach = r + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy));
                    if (reach <= 0) continue;
                    best = std::max(best, m.At(x + dx, y + dy) * std::min(1.0f, reach));
                }
            out.v[static_cast<size_t>(y) * m.w + x] = best;
        }
    }
    return out;
}

Mask Slant(const Mask& m, float shear, float scaleX, float scaleY) {
    Mask out = m;
    const float cx = m.w / 2.0f, cy = m.h / 2.0f;
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            // Inverse map from the output pixel centre back into the source.
            const float oy = (y + 0.5f - cy) / scaleY;
            // With shear 0.2, a row 10 pixels above the centre reads 2 pixels further left, which
            // moves its ink right.
            const float ox = (x + 0.5f - cx + shear * (y + 0.5f - cy)) / scaleX;
            const float sx = ox + cx - 0.5f, sy = oy + cy - 0.5f;
            // floor, not a plain cast, keeps fx and fy within 0..1 when the source position is
            // negative.
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const float fx = sx - ix, fy = sy - iy;
            const float v = m.At(ix, iy) * (1 - fx) * (1 - fy) + m.At(ix + 1, iy) * fx * (1 - fy) +
                            m.At(ix, iy + 1) * (1 - fx) * fy + m.At(ix + 1, iy + 1) * fx * fy;
            out.v[static_cast<size_t>(y) * m.w + x] = v;
        }
    }
    return out;
}

void InkSize(const Mask& m, int& w, int& h) {
    const InkBox b = FindInk(m);
    // Without ink the difference is zero or negative, hence the clamp.
    w = std::max(0, b.x1 - b.x0);
    h = std::max(0, b.y1 - b.y0);
}

void DrawMask(Image& img, const Mask& m, int x, int y, const Paint& paint, float opacity) {
    for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i) {
            const float c = m.At(i, j);
            if (c <= 0.0f) continue;
            img.Blend(x + i, y + j, paint(x + i + 0.5f, y + j + 0.5f), c * opacity);
        }
}

// Centres the ink, not the mask: ink from 8 to 28 with cx 50 gives x = 32. A mask without ink is
// centred by its full size.
void CentredOrigin(const Mask& m, float cx, float cy, int& x, int& y) {
    const InkBox b = FindInk(m);
    x = static_cast<int>(std::lround(cx - (b.x0 + b.x1) / 2.0f));
    y = static_cast<int>(std::lround(cy - (b.y0 + b.y1) / 2.0f));
}

void DrawMaskCentred(Image& img, const Mask& m, float cx, float cy, const Paint& paint, float opacity) {
    int x = 0, y = 0;
    CentredOrigin(m, cx, cy, x, y);
    DrawMask(img, m, x, y, paint, opacity);
}

}  // namespace art
