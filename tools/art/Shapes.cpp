// SPDX-License-Identifier: Zlib
// Tarvik art generator: distance functions and the sampling fill.
#include "tools/art/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace art {

namespace {

// Projects the point onto the segment's line, then clamps t so that points past an end measure to
// that end. For (0, 0) to (10, 0) and the point (13, 4), t = 1.3 becomes 1 and the distance is 5.
// This is what gives lines round ends.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // A zero-length segment is its one point.
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

// Rounds outward so that no partly covered pixel is lost: 2.3 to 7.1 with margin 1 gives 1 to 9.
// The corners may come in either order.
Box Around(float x0, float y0, float x1, float y1, float margin) {
    return Box{static_cast<int>(std::floor(std::min(x0, x1) - margin)),
               static_cast<int>(std::floor(std::min(y0, y1) - margin)),
               static_cast<int>(std::ceil(std::max(x0, x1) + margin)),
               static_cast<int>(std::ceil(std::max(y0, y1) + margin))};
}

// Like the other shapes here, the result is negative inside, zero on the edge and positive
// outside, in pixels. Fill relies on that sign and scale.
Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        const float k = std::sqrt(u * u + v * v);
        // At the centre the gradient below would divide by zero, so the depth there is given
        // directly as the smaller radius.
        if (k < 1e-6f) return -std::min(rx, ry);
        // First-order distance: the implicit value over its gradient length.
        const float gx = u / (rx * k), gy = v / (ry * k);
        // Exact for a circle: with radius 10 and a point 12 away, k is 1.2 and the gradient 0.1,
        // giving 2. For unequal radii it is close only near the edge, where Fill needs it.
        return (k - 1.0f) / std::hypot(gx, gy);
    };
}

Sdf RoundRect(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the box left after taking the radius off each side. The radius should be at
    // most half the shorter side, or these turn negative.
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // The first term counts outside the inner box, the second inside it. At the centre of a 20
        // x 10 box with radius 2 this is 0 - 3 - 2 = -5, half the shorter side.
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf Polygon(std::vector<Pt> pts) {
    return [pts](float x, float y) {
        float d = std::numeric_limits<float>::max();
        bool inside = false;
        // j starts at the last point, so the outline closes itself and the first point need not be
        // repeated.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Pt& a = pts[i];
            const Pt& b = pts[j];
            d = std::min(d, SegmentDistance(x, y, a.x, a.y, b.x, b.y));
            // Each edge crossed to the right of the point flips inside. Comparing with > on both
            // ends counts a shared corner once and skips level edges, so b.y - a.y is not zero in
            // the division.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf Line(float ax, float ay, float bx, float by, float width) {
    return [=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - width / 2; };
}

// With fewer than two points d stays huge and Fill draws nothing.
Sdf Polyline(std::vector<Pt> pts, float width) {
    return [pts, width](float x, float y) {
        float d = std::numeric_limits<float>::max();
        for (size_t i = 1; i < pts.size(); ++i)
            d = std::min(d, SegmentDistance(x, y, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y));
        return d - width / 2;
    };
}

// Half the width falls on each side of the outline.
Sdf Stroke(Sdf shape, float width) {
    return [shape, width](float x, float y) { return std::fabs(shape(x, y)) - width / 2; };
}

// Positive d grows the shape and negative d shrinks it: a circle of radius 5 offset by 2 has
// radius 7.
Sdf Offset(Sdf shape, float d) {
    return [shape, d](float x, float y) { return shape(x, y) - d; };
}

Sdf Union(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// The larger value is negative only where both shapes are. Away from the edge it may understate
// the distance, which costs Fill extra sampling but does not change the picture.
Sdf Intersect(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Sdf Subtract(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// Returns n + 1 points, both ends included; n must be at least 1. The curve is pulled toward c,
// the second argument: halfway it is a quarter a, half c and a quarter b.
std::vector<Pt> Bezier(Pt a, Pt c, Pt b, int n) {
    std::vector<Pt> out;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n, s = 1 - t;
        out.push_back(Pt{s * s * a.x + 2 * s * t * c.x + t * t * b.x, s * s * a.y + 2 * s * t * c.y + t * t * b.y});
    }
    return out;
}

// Tips and notches alternate, starting with a tip at angle phase. Five points give ten corners 36
// degrees apart; as y runs down, a phase of -pi / 2 points the first tip up.
std::vector<Pt> Star(float cx, float cy, float rOuter, float rInner, int points, float phase, float sx, float sy) {
    std::vector<Pt> out;
    const float pi = 3.14159265358979f;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? rOuter : rInner;
        const float a = phase + pi * i / points;
        out.push_back(Pt{cx + std::cos(a) * r * sx, cy + std::sin(a) * r * sy});
    }
    return out;
}

void Fill(Image& img, const Sdf& shape, const Paint& paint, const Box& box, float opacity) {
    constexpr int kGrid = 4;
    const int x0 = std::max(0, box.x0), y0 = std::max(0, box.y0);
    const int x1 = std::min(img.W(), box.x1), y1 = std::min(img.H(), box.y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Cheap reject and accept at the centre before sampling the grid.
            const float dc = shape(x + 0.5f, y + 0.5f);
            float cover;
            // Half a pixel's diagonal is about 0.707, so beyond 0.75 the whole pixel lies on one
            // side of the edge. This holds only for shapes whose value changes by at most 1 per
            // pixel.
            if (dc > 0.75f) continue;
            if (dc < -0.75f) {
                cover = 1.0f;
            } else {
                int hits = 0;
                for (int j = 0; j < kGrid; ++j)
                    for (int i = 0; i < kGrid; ++i)
                        if (shape(x + (i + 0.5f) / kGrid, y + (j + 0.5f) / kGrid) <= 0) ++hits;
                if (hits == 0) continue;
                // Coverage comes in sixteenths: 5 hits of 16 give 0.3125.
                cover = static_cast<float>(hits) / (kGrid * kGrid);
            }
            img.Blend(x, y, paint(x + 0.5f, y + 0.5f), cover * opacity);
        }
    }
}

// Tests the shape at every pixel of the picture; passing a tight box to the other overload saves
// that work for small shapes.
void Fill(Image& img, const Sdf& shape, const Paint& paint, float opacity) {
    Fill(img, shape, paint, Box{0, 0, img.W(), img.H()}, opacity);
}

// The corners run around the outline: u goes from q[0] to q[1] and from q[3] to q[2], and v goes
// between those two sides. (1, 1) therefore gives q[2].
Pt QuadPoint(const Pt q[4], float u, float v) {
    const float tx = q[0].x + (q[1].x - q[0].x) * u, ty = q[0].y + (q[1].y - q[0].y) * u;
    const float bx = q[3].x + (q[2].x - q[3].x) * u, by = q[3].y + (q[2].y - q[3].y) * u;
    return Pt{tx + (bx - tx) * v, ty + (by - ty) * v};
}

}  // namespace art
