// SPDX-License-Identifier: Zlib
// Tarvik art generator: lettering as coverage masks.
//
// Text is rendered once with SDL2_ttf (DejaVu Sans Bold) into a mask of
// coverage values 0..1 with a blank margin around the ink, so that outlines,
// shadows and slants can be made from it without clipping and every layer
// stays the same size and lines up.
#pragma once

#include "tools/art/Image.h"

#include <string>
#include <vector>

namespace art {

struct Mask {
    int w = 0, h = 0;
    std::vector<float> v;
    float At(int x, int y) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : v[static_cast<size_t>(y) * w + x];
    }
};

// Opens the font library; false (with a "font:" line) when the font is missing.
bool TextInit(const std::string& fontPath);
void TextQuit();

// The text's ink cropped tight, then surrounded by `pad` empty pixels.
Mask RenderText(const std::string& text, int pointSize, int pad);
// The text as the game's canvas draws it: the whole line box, untrimmed, so
// (0, 0) is where the canvas puts the text's top-left.
Mask RenderLine(const std::string& text, int pointSize);
// The largest rendering (by point size) whose ink fits in maxW x maxH.
Mask FitText(const std::string& text, int maxW, int maxH, int pad);
// The mask grown outward by r pixels, with a soft edge; same size.
Mask Grow(const Mask& m, float r);
// Slants the letters right by `shear` pixels per pixel of height and scales
// about the centre; same size, sampled bilinearly.
Mask Slant(const Mask& m, float shear, float scaleX = 1.0f, float scaleY = 1.0f);
// Ink width and height (coverage above a small threshold).
void InkSize(const Mask& m, int& w, int& h);

// Blends paint through the mask with the mask's top-left at (x, y). The paint
// is evaluated in the picture's coordinates.
void DrawMask(Image& img, const Mask& m, int x, int y, const Paint& paint, float opacity = 1.0f);
// Draws the mask centred on (cx, cy) by its ink box and returns the top-left used.
void DrawMaskCentred(Image& img, const Mask& m, float cx, float cy, const Paint& paint, float opacity = 1.0f);
// The top-left at which DrawMaskCentred puts the mask.
void CentredOrigin(const Mask& m, float cx, float cy, int& x, int& y);

}  // namespace art
