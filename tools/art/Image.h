// SPDX-License-Identifier: Zlib
// Tarvik art generator: the float RGBA picture every image is drawn into.
//
// Colours are straight (not premultiplied) RGBA, each channel 0..1, in the
// sRGB values that end up in the file. Drawing is "source over" with a
// coverage value per pixel, so every shape is anti-aliased by handing in how
// much of the pixel it covers. Pixel (x, y) spans [x, x+1) x [y, y+1); its
// centre is (x + 0.5, y + 0.5).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB plus an alpha 0..1.
Rgba Hex(unsigned rgb, float a = 1.0f);
Rgba Mix(const Rgba& p, const Rgba& q, float t);
Rgba WithAlpha(const Rgba& c, float a);
// Multiplies r, g and b by f (clamped); f > 1 lightens.
Rgba Shade(const Rgba& c, float f);

// A paint gives the colour at a point (pixel centre coordinates).
using Paint = std::function<Rgba(float x, float y)>;
Paint Solid(const Rgba& c);
// Linear blend from c0 at (x0, y0) to c1 at (x1, y1), clamped at both ends.
Paint Linear(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1);
// Blend through several stops placed at 0..1 along the line.
Paint LinearStops(float x0, float y0, float x1, float y1, std::vector<std::pair<float, Rgba>> stops);
Paint Radial(float cx, float cy, float r, const Rgba& inner, const Rgba& outer);

class Image {
public:
    Image(int w, int h, const Rgba& fill = Rgba{});

    int W() const { return m_w; }
    int H() const { return m_h; }
    Rgba& At(int x, int y) { return m_px[static_cast<size_t>(y) * m_w + x]; }
    const Rgba& At(int x, int y) const { return m_px[static_cast<size_t>(y) * m_w + x]; }

    // Source-over of c at pixel (x, y), its alpha scaled by coverage 0..1.
    // Pixels outside the picture are ignored.
    void Blend(int x, int y, const Rgba& c, float coverage);
    // Draws src with its top-left at (x, y), blended, scaled by opacity.
    void Draw(const Image& src, int x, int y, float opacity = 1.0f);
    // Draws src resampled (box filter) into the w x h rectangle at (x, y).
    void DrawScaled(const Image& src, int x, int y, int w, int h);
    // Multiplies every pixel's alpha by the factor.
    void FadeAlpha(float factor);

    // Writes a 32-bit RGBA PNG; false (and a "res:" line on stderr) on failure.
    bool SavePng(const std::string& path) const;

private:
    int m_w, m_h;
    std::vector<Rgba> m_px;
};

}  // namespace art
