// SPDX-License-Identifier: Zlib
// clip_line.cpp: clipping a segment to the clip rectangle (Cohen-Sutherland
// region codes, each endpoint moved once along the segment).
//
// The moved coordinate is base + num / den with the quotient truncated toward
// zero. The products num are formed in 128 bits: for endpoints far outside
// the screen, or a clip rectangle away from the origin, they exceed 64 bits,
// while every quotient stays within the segment's own extent (the moved
// endpoint always lands between the two), so the results fit in 64 bits and,
// once checked against the rectangle, in an int.
#include "spritelib.h"

namespace {

using Wide = __int128;

constexpr int kAbove = 8;
constexpr int kBelow = 4;
constexpr int kLeft = 1;
constexpr int kRight = 2;

int Region(long long x, long long y) {
    int code = 0;
    if (y < min_clip_y) {
        code = kAbove;
    } else if (y > max_clip_y) {
        code = kBelow;
    }
    if (x < min_clip_x) {
        code |= kLeft;
    } else if (x > max_clip_x) {
        code |= kRight;
    }
    return code;
}

// base + num / den. With `half` the value is the truncation of
// base + 0.5 + num / den: one more when base + num / den is negative, so a
// coordinate just left of or above 0 lands on it.
long long Along(long long base, Wide num, Wide den, bool half) {
    const long long v = base + static_cast<long long>(num / den);
    return (half && v < 0) ? v + 1 : v;
}

struct Point64 {
    long long x;
    long long y;
};

// Moves endpoint p, whose region code is `code`, along the segment toward q.
// Single edges use the half rule when `halfOnEdges`; corners always do. A
// shared bit between the codes has been ruled out, so no denominator is 0.
Point64 Clip_Endpoint(int code, Point64 p, Point64 q, bool halfOnEdges) {
    auto onRow = [&](long long edgeY, bool half) {
        return Point64{Along(p.x, Wide(q.x - p.x) * (edgeY - p.y), q.y - p.y, half), edgeY};
    };
    auto onColumn = [&](long long edgeX, bool half) {
        return Point64{edgeX, Along(p.y, Wide(q.y - p.y) * (edgeX - p.x), q.x - p.x, half)};
    };
    // A corner tries its horizontal edge first and falls back on its vertical
    // edge when that crossing misses the clip columns.
    auto corner = [&](long long edgeY, long long edgeX) {
        const Point64 r = onRow(edgeY, true);
        return (r.x < min_clip_x || r.x > max_clip_x) ? onColumn(edgeX, true) : r;
    };
    switch (code) {
    case kAbove: return onRow(min_clip_y, halfOnEdges);
    case kBelow: return onRow(max_clip_y, halfOnEdges);
    case kLeft: return onColumn(min_clip_x, halfOnEdges);
    case kRight: return onColumn(max_clip_x, halfOnEdges);
    case kAbove | kLeft: return corner(min_clip_y, min_clip_x);
    case kAbove | kRight: return corner(min_clip_y, max_clip_x);
    case kBelow | kLeft: return corner(max_clip_y, min_clip_x);
    case kBelow | kRight: return corner(max_clip_y, max_clip_x);
    default: return p;
    }
}

bool Inside(const Point64& p) { return Region(p.x, p.y) == 0; }

}  // namespace

int Clip_Line(int& x0, int& y0, int& x1, int& y1) {
    const Point64 a{x0, y0};
    const Point64 b{x1, y1};
    const int codeA = Region(a.x, a.y);
    const int codeB = Region(b.x, b.y);
    if (codeA & codeB) return 0;  // wholly beyond one edge
    if (codeA == 0 && codeB == 0) return 1;
    const Point64 ca = Clip_Endpoint(codeA, a, b, true);
    const Point64 cb = Clip_Endpoint(codeB, b, a, false);
    if (!Inside(ca) || !Inside(cb)) return 0;
    x0 = static_cast<int>(ca.x);
    y0 = static_cast<int>(ca.y);
    x1 = static_cast<int>(cb.x);
    y1 = static_cast<int>(cb.y);
    return 1;
}
