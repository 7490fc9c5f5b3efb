// SPDX-License-Identifier: Zlib
// Tarvik art generator: shapes as signed distance functions, and filling them.
//
// A shape is a function giving the signed distance in pixels from a point to
// its outline, negative inside. Filling samples a 4 x 4 grid inside every
// pixel of the shape's box, so edges come out anti-aliased whatever the shape.
#pragma once

#include "tools/art/Image.h"

#include <functional>
#include <vector>

namespace art {

using Sdf = std::function<float(float x, float y)>;

struct Pt {
    float x, y;
};

// Pixel box to work in, inclusive-exclusive: [x0, x1) x [y0, y1).
struct Box {
    int x0, y0, x1, y1;
};
Box Around(float x0, float y0, float x1, float y1, float margin = 2.0f);

Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundRect(float x0, float y0, float x1, float y1, float radius);
// Even-odd filled polygon.
Sdf Polygon(std::vector<Pt> pts);
// A round-capped line of the given width along a segment or a polyline.
Sdf Line(float ax, float ay, float bx, float by, float width);
Sdf Polyline(std::vector<Pt> pts, float width);
// The outline of a shape as a band of the given width centred on it.
Sdf Stroke(Sdf shape, float width);
// Grows (positive) or shrinks (negative) a shape by d pixels.
Sdf Offset(Sdf shape, float d);
Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);

// Points of a quadratic Bezier curve, n segments.
std::vector<Pt> Bezier(Pt a, Pt control, Pt b, int n = 24);
// Star with `points` tips between radii rOuter and rInner, first tip at angle
// `phase` (radians, 0 = right), stretched by sx, sy.
std::vector<Pt> Star(float cx, float cy, float rOuter, float rInner, int points, float phase, float sx = 1,
                     float sy = 1);

// Blends paint over every pixel in the box by the share of the pixel the
// shape covers, times opacity.
void Fill(Image& img, const Sdf& shape, const Paint& paint, const Box& box, float opacity = 1.0f);
// Same over the whole picture.
void Fill(Image& img, const Sdf& shape, const Paint& paint, float opacity = 1.0f);

// Bilinear map of the unit square onto a quadrilateral given corner by corner
// (top-left, top-right, bottom-right, bottom-left): a cheap perspective for
// flat things such as the backboard.
Pt QuadPoint(const Pt quad[4], float u, float v);

}  // namespace art
