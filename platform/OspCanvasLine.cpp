// SPDX-License-Identifier: Zlib
// OspCanvasLine.cpp: lines of the current width and colour.
//
// A line is the Bresenham line between its end points (both included),
// painted with a square brush of width x width pixels centred on each of its
// pixels. Instead of stepping along the line, which could mean billions of
// steps for far-outside end points, the union of the brushes is painted
// directly: one run across the minor axis per visible position on the major
// axis, each pixel painted once, so a translucent colour blends evenly too.
#include "OspGraphics.h"

#include <algorithm>

namespace Osp {
namespace Graphics {

namespace {

long long Abs64(long long v) { return v < 0 ? -v : v; }

// Bresenham in closed form: the minor coordinate at step k (0 .. n) of a line
// that moves n along its major axis and m (<= n) along its minor axis is the
// nearest pixel to k * m / n, halves rounded away from the start:
// floor((2 k m + n) / (2 n)). 128-bit because k and m may each be near 2^32.
long long MinorOffset(long long k, long long m, long long n) {
    if (n == 0) return 0;  // a single point; also guards the division
    const __int128 num = __int128(2) * k * m + n;
    return static_cast<long long>(num / (__int128(2) * n));
}

}  // namespace

result Canvas::DrawLine(const Point& from, const Point& to) {
    if (!m_pixels) return Osp::Base::E_INVALID_STATE;

    const long long dx = (long long)to.x - from.x;
    const long long dy = (long long)to.y - from.y;
    const bool xMajor = Abs64(dx) >= Abs64(dy);
    // u is the major axis, v the minor one.
    const long long u0 = xMajor ? from.x : from.y;
    const long long v0 = xMajor ? from.y : from.x;
    const long long du = xMajor ? dx : dy;
    const long long dv = xMajor ? dy : dx;
    const long long n = Abs64(du);
    const long long m = Abs64(dv);
    const long long su = du < 0 ? -1 : 1;
    const long long sv = dv < 0 ? -1 : 1;
    const long long uLimit = xMajor ? m_width : m_height;
    const long long vLimit = xMajor ? m_height : m_width;

    // Brush offsets lo .. hi around a line pixel; an even width leans to the
    // low side by half a pixel.
    const long long lo = -(m_lineWidth / 2);
    const long long hi = lo + m_lineWidth - 1;

    const long long uFirst = std::max(0LL, std::min(u0, u0 + du) + lo);
    const long long uLast = std::min(uLimit - 1, std::max(u0, u0 + du) + hi);
    for (long long u = uFirst; u <= uLast; ++u) {
        // The steps whose brush covers position u.
        long long kFirst = su > 0 ? u - hi - u0 : u0 - u + lo;
        long long kLast = su > 0 ? u - lo - u0 : u0 - u + hi;
        kFirst = std::max(kFirst, 0LL);
        kLast = std::min(kLast, n);
        if (kFirst > kLast) continue;
        // The minor coordinate is monotonic in k, so the covered run lies
        // between the brushes of the first and the last of those steps.
        const long long va = v0 + sv * MinorOffset(kFirst, m, n);
        const long long vb = v0 + sv * MinorOffset(kLast, m, n);
        const long long vFirst = std::max(0LL, std::min(va, vb) + lo);
        const long long vLast = std::min(vLimit - 1, std::max(va, vb) + hi);
        if (vFirst > vLast) continue;
        const int count = int(vLast - vFirst + 1);
        if (xMajor)
            BlendRun(m_pixels + std::size_t(vFirst) * m_pitch + std::size_t(u), count, m_pitch);
        else
            BlendRun(m_pixels + std::size_t(u) * m_pitch + std::size_t(vFirst), count, 1);
    }
    return Osp::Base::E_SUCCESS;
}

}  // namespace Graphics
}  // namespace Osp
