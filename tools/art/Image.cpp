// SPDX-License-Identifier: Zlib
// Tarvik art generator: pixels, paints, compositing and PNG output.
#include "tools/art/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace art {

namespace {

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Expects at least one stop, in ascending order of position. A t outside the range takes the
// nearest end colour. With stops at 0, 0.7 and 1, t = 0.35 falls in the first interval and mixes
// its two colours half and half.
Rgba Stops(const std::vector<std::pair<float, Rgba>>& stops, float t) {
    if (t <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            const float span = stops[i].first - stops[i - 1].first;
            const float u = span > 0 ? (t - stops[i - 1].first) / span : 1.0f;
            return Mix(stops[i - 1].second, stops[i].second, u);
        }
    }
    return stops.back().second;
}

}  // namespace

Rgba Hex(unsigned rgb, float a) {
    return Rgba{((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}

// Alpha is blended like the colour channels, and t is clamped, so callers such as Radial may pass
// values beyond 1.
Rgba Mix(const Rgba& p, const Rgba& q, float t) {
    t = Clamp01(t);
    return Rgba{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

Rgba WithAlpha(const Rgba& c, float a) { return Rgba{c.r, c.g, c.b, a}; }

Rgba Shade(const Rgba& c, float f) {
    if (f <= 1.0f) return Rgba{c.r * f, c.g * f, c.b * f, c.a};
    // Lightening moves toward white so saturated colours do not clip.
    const float t = std::min(1.0f, f - 1.0f);
    // The part of f above 1 is the share of the way to white: 1.35 turns a channel of 0.4 into 0.4
    // + 0.6 * 0.35 = 0.61, and 2 or more gives plain white.
    return Rgba{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Paint Solid(const Rgba& c) {
    return [c](float, float) { return c; };
}

Paint Linear(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1) {
    return LinearStops(x0, y0, x1, y1, {{0.0f, c0}, {1.0f, c1}});
}

Paint LinearStops(float x0, float y0, float x1, float y1, std::vector<std::pair<float, Rgba>> stops) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // Captures by copy because the returned paint is called after this function's arguments are
    // gone.
    return [=](float x, float y) {
        // Projects the point onto the axis from start to end, so colour is constant across it; for
        // a horizontal axis y has no effect. When both ends coincide, t stays 0 and the first stop
        // fills everything.
        const float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0f;
        return Stops(stops, t);
    };
}

Paint Radial(float cx, float cy, float r, const Rgba& inner, const Rgba& outer) {
    return [=](float x, float y) { return Mix(inner, outer, std::hypot(x - cx, y - cy) / r); };
}

// The width is widened before multiplying, so the pixel count is not computed in int.
Image::Image(int w, int h, const Rgba& fill) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, fill) {}

// Source-over compositing on colours that are not premultiplied. Points outside the image are
// ignored, which lets Draw and DrawScaled place pictures partly over an edge.
void Image::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    const float sa = Clamp01(c.a * coverage);
    if (sa <= 0.0f) return;
    Rgba& d = At(x, y);
    const float oa = sa + d.a * (1.0f - sa);
    if (oa <= 0.0f) {
        d = Rgba{};
        return;
    }
    // The old pixel counts only by what shows through the new one. White at alpha 0.5 over opaque
    // black gives k = 0.5, oa = 1 and a grey of 0.5; over an empty pixel k is 0 and the new colour
    // is stored unchanged.
    const float k = d.a * (1.0f - sa);
    d.r = (c.r * sa + d.r * k) / oa;
    d.g = (c.g * sa + d.g * k) / oa;
    d.b = (c.b * sa + d.b * k) / oa;
    d.a = oa;
}

void Image::Draw(const Image& src, int x, int y, float opacity) {
    for (int j = 0; j < src.H(); ++j)
        for (int i = 0; i < src.W(); ++i) Blend(x + i, y + j, src.At(i, j), opacity);
}

// Each target pixel averages the source rectangle it covers, with partly covered source pixels
// counted by their share. Going from 10 to 4 columns, target column 1 spans 2.5 to 5, so source
// column 2 weighs 0.5 and columns 3 and 4 weigh 1 each.
void Image::DrawScaled(const Image& src, int x, int y, int w, int h) {
    const double sx = static_cast<double>(src.W()) / w, sy = static_cast<double>(src.H()) / h;
    for (int j = 0; j < h; ++j) {
        const double y0 = j * sy, y1 = (j + 1) * sy;
        for (int i = 0; i < w; ++i) {
            const double x0 = i * sx, x1 = (i + 1) * sx;
            // Area-weighted average in premultiplied form, so transparent
            // pixels do not darken the edges.
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            for (int v = static_cast<int>(y0); v < std::min<double>(y1, src.H()); ++v) {
                const double wy = std::min<double>(y1, v + 1) - std::max<double>(y0, v);
                for (int u = static_cast<int>(x0); u < std::min<double>(x1, src.W()); ++u) {
                    const double wx = std::min<double>(x1, u + 1) - std::max<double>(x0, u);
                    const Rgba& p = src.At(u, v);
                    const double wgt = wx * wy;
                    r += p.r * p.a * wgt;
                    g += p.g * p.a * wgt;
                    b += p.b * p.a * wgt;
                    a += p.a * wgt;
                    area += wgt;
                }
            }
            // Nothing visible was covered, and the colour division below would be by zero.
            if (area <= 0 || a <= 0) continue;
            // Colour is divided by the summed alpha but alpha by the area: half opaque red and
            // half transparent gives pure red at alpha 0.5.
            Blend(x + i, y + j, Rgba{float(r / a), float(g / a), float(b / a), float(a / area)}, 1.0f);
        }
    }
}

void Image::FadeAlpha(float factor) {
    for (Rgba& p : m_px) p.a = Clamp01(p.a * factor);
}

bool Image::SavePng(const std::string& path) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_w, m_h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        std::fprintf(stderr, "res: cannot make a %dx%d surface: %s\n", m_w, m_h, SDL_GetError());
        return false;
    }
    // SDL_PIXELFORMAT_RGBA32 is bytes R, G, B, A in memory on every host.
    for (int y = 0; y < m_h; ++y) {
        // Rows are stepped by the surface's pitch, which may be larger than four bytes times the
        // width.
        auto* row = static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < m_w; ++x) {
            const Rgba& p = At(x, y);
            const float a = Clamp01(p.a);
            // Fully transparent pixels are written as zero so the files do
            // not carry stray colour in their invisible parts.
            const bool clear = std::lround(a * 255.0f) == 0;
            row[x * 4 + 0] = clear ? 0 : static_cast<Uint8>(std::lround(Clamp01(p.r) * 255.0f));
            row[x * 4 + 1] = clear ? 0 : static_cast<Uint8>(std::lround(Clamp01(p.g) * 255.0f));
            row[x * 4 + 2] = clear ? 0 : static_cast<Uint8>(std::lround(Clamp01(p.b) * 255.0f));
            row[x * 4 + 3] = static_cast<Uint8>(std::lround(a * 255.0f));
        }
    }
    // IMG_SavePNG returns 0 on success. The surface is freed on either outcome, after the error
    // text has been printed.
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "res: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace art
