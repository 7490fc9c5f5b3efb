// SPDX-License-Identifier: Zlib
// Tarvik art generator: noise, per-pixel shading and outlined lettering.
#include "tools/art/Art.h"

#include <algorithm>
#include <cmath>

namespace art {

float Hash(int x, int y, uint32_t seed) {
    // A small integer hash (xorshift-multiply), so the pictures never depend
    // on the C library's random generator.
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Only the low 24 bits are kept, a count a float holds exactly, so the result can reach 0 but
    // stays just below 1.
    return (h & 0xffffff) / static_cast<float>(0x1000000);
}

float ValueNoise(float x, float y, uint32_t seed) {
    // Rounding down, not toward zero, keeps the fraction in 0..1 left of the origin: x = -0.25
    // gives cell -1 and fraction 0.75.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // Smoothstep flattens the slope at both ends, so neighbouring cells join without a visible
    // crease; 0.25 becomes about 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float Fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise(x, y, seed + i * 101u);
        norm += amp;
        x *= 2.0f;
        y *= 2.0f;
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the range at 0..1 for any depth: three octaves weigh
    // 0.5 + 0.25 + 0.125 = 0.875. At least one octave is needed.
    return sum / norm;
}

void PerPixel(Image& img, const Box& box, const std::function<Rgba(int x, int y)>& f) {
    const int x0 = std::max(0, box.x0), y0 = std::max(0, box.y0);
    const int x1 = std::min(img.W(), box.x1), y1 = std::min(img.H(), box.y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) img.Blend(x, y, f(x, y), 1.0f);
}

void DrawLettering(Image& img, const Mask& text, float cx, float cy, const Lettering& s) {
    int x = 0, y = 0;
    CentredOrigin(text, cx, cy, x, y);
    // Grown by both widths, so the inner outline painted over it leaves a ring outlineWidth wide.
    const Mask outer = Grow(text, s.outlineWidth + s.innerWidth);
    if (s.shadow.a > 0) DrawMask(img, outer, x + s.shadowDx, y + s.shadowDy, Solid(s.shadow));
    DrawMask(img, outer, x, y, Solid(s.outline));
    if (s.innerWidth > 0) DrawMask(img, Grow(text, s.innerWidth), x, y, Solid(s.innerOutline));
    DrawMask(img, text, x, y, s.fill);
}

}  // namespace art
