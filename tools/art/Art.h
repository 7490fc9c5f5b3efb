// SPDX-License-Identifier: Zlib
// Tarvik art generator: the makers of every image and the shared helpers
// they use. Each maker returns a finished picture at its final size; main
// writes them out under their file names.
#pragma once

#include "tools/art/Image.h"
#include "tools/art/Shapes.h"
#include "tools/art/Text.h"

#include <cstdint>
#include <functional>
#include <string>

namespace art {

// Deterministic noise, the same on every run and every machine.
float Hash(int x, int y, uint32_t seed);                // 0..1, per integer point
float ValueNoise(float x, float y, uint32_t seed);      // 0..1, smooth
float Fbm(float x, float y, uint32_t seed, int octaves);  // 0..1, layered

// Blends f(x, y) over every pixel of the box; f gives the colour with its
// own alpha (alpha 0 leaves the pixel alone).
void PerPixel(Image& img, const Box& box, const std::function<Rgba(int x, int y)>& f);

// Outlined lettering: optional drop shadow, an outer outline, an optional
// inner outline, then the fill, all from one text mask.
struct Lettering {
    Paint fill;
    Rgba outline;
    float outlineWidth = 2.0f;
    Rgba innerOutline{0, 0, 0, 0};
    float innerWidth = 0.0f;
    Rgba shadow{0, 0, 0, 0};
    int shadowDx = 1, shadowDy = 1;
};
// Draws the mask (made with enough pad for the outlines) centred on (cx, cy).
void DrawLettering(Image& img, const Mask& text, float cx, float cy, const Lettering& style);

// The ball: a shaded basketball of radius r centred on (cx, cy).
void DrawBall(Image& img, float cx, float cy, float r);

Image MakeBall();
Image MakeBallStart();
Image MakeBasket();
Image MakeTarget();
Image MakeCheck(bool ticked);
Image MakeSettings();
Image MakeIcon();
// The application icon, size x size pixels, drawn for that size.
Image MakeAppIcon(int size);

Image MakeBoard();
Image MakeBadge(int factor);  // 2 or 3
Image MakeWow();
Image MakeYehaa();
Image MakeClean();
Image MakeBack();
Image MakeTimeUp();
Image MakeLabel(const std::string& text, int w, int h);
Image MakePlayAgain();

Image MakeGym();
Image MakeOutdoorCourt();
Image MakeNightCourt();
Image MakeBeachCourt();

}  // namespace art
