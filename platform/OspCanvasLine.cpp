// SPDX-License-Identifier: Zlib
// OspCanvasLine.cpp: lines of the current width and colour.
//
// A line is the Bresenham line between its end points (both included),
// painted with a square brush of width x width pixels centred on each of its
// pixels. Instead of stepping along the line, which could mean billions of
// steps for far-outside end points, the union of the brushes is painted
// directly: one run across the minor axis per visible position on the major
// axis, each pixel painted once, so a translucent colour blends evenly too.
// The runs' ends follow Bresenham's error term from position to position,
// so no division is made per position.
#include "platform/OspGraphics.h"

#include <algorithm>

#include "platform/OspBlend.h"

namespace Osp {
namespace Graphics {

namespace {

long long Abs64(long long v) { return v < 0 ? -v : v; }

// Bresenham's minor coordinate, stepped: at step k (0 .. n) of a line that
// moves n along its major axis and m (<= n) along its minor axis it is the
// nearest pixel to k * m / n, halves rounded away from the start,
// floor((2 k m + n) / (2 n)). Kept as that quotient and its remainder, so
// that a step of k by one is an addition and at most one correction: 2 m
// never exceeds 2 n.
class MinorStepper {
public:
    // k in 0 .. n. One 64-bit division: k * m < 2^64 for any two int end
    // points, and floor((2 P + n) / (2 n)) = Q + (2 R >= n ? 1 : 0) for
    // P = Q n + R.
    MinorStepper(long long k, long long m, long long n) : m_k(k), m_twoM(2 * m), m_twoN(2 * n) {
        if (n == 0) return;  // a single point: k stays 0
        const unsigned long long p = (unsigned long long)k * (unsigned long long)m;
        const long long q = (long long)(p / (unsigned long long)n);
        const long long t = 2 * (long long)(p % (unsigned long long)n) + n;
        m_q = t >= m_twoN ? q + 1 : q;
        m_r = t >= m_twoN ? t - m_twoN : t;
    }

    // Moves to k, one step from where it stands at most.
    long long At(long long k) {
        if (k > m_k) {
            m_r += m_twoM;
            if (m_r >= m_twoN) m_r -= m_twoN, ++m_q;
        } else if (k < m_k) {
            m_r -= m_twoM;
            if (m_r < 0) m_r += m_twoN, --m_q;
        }
        m_k = k;
        return m_q;
    }

private:
    long long m_k;
    long long m_twoM, m_twoN;
    long long m_q = 0;  // the minor offset at m_k
    long long m_r = 0;  // 2 k m + n - 2 n q, in 0 .. 2 n - 1
};

}  // namespace

result Canvas::DrawLine(const Point& from, const Point& to) {
    if (m_discard) return Osp::Base::E_SUCCESS;
    if (!m_pixels) return Osp::Base::E_INVALID_STATE;
    const Blend::Painter painter(m_foreground.GetRGB32());
    if (painter.Invisible()) return Osp::Base::E_SUCCESS;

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
    // A step along u and along v, in pixels of the surface.
    const std::ptrdiff_t uStride = xMajor ? 1 : m_pitch;
    const std::ptrdiff_t vStride = xMajor ? m_pitch : 1;

    // Brush offsets lo .. hi around a line pixel; an even width leans to the
    // low side by half a pixel.
    const long long lo = -(m_lineWidth / 2);
    const long long hi = lo + m_lineWidth - 1;

    const long long uFirst = std::max(0LL, std::min(u0, u0 + du) + lo);
    const long long uLast = std::min(uLimit - 1, std::max(u0, u0 + du) + hi);
    if (uFirst > uLast) return Osp::Base::E_SUCCESS;
    if (m == 0) {
        // Horizontal or vertical: every position's run is the same, so the
        // brushes make a rectangle, painted row by row.
        const long long vFirst = std::max(0LL, v0 + lo), vLast = std::min(vLimit - 1, v0 + hi);
        if (vFirst > vLast) return Osp::Base::E_SUCCESS;
        SettleClear(false);
        const long long left = xMajor ? uFirst : vFirst, right = xMajor ? uLast : vLast;
        const long long top = xMajor ? vFirst : uFirst, bottom = xMajor ? vLast : uLast;
        Drawing(left, top, right + 1, bottom + 1);
        for (long long y = top; y <= bottom; ++y)
            painter.Run(m_pixels + std::ptrdiff_t(y) * m_pitch + std::ptrdiff_t(left), right - left + 1, 1);
        return Osp::Base::E_SUCCESS;
    }
    // The steps whose brush covers position u run from kFirst(u) to
    // kLast(u), both moving by su for each u; each end's minor offset is
    // kept by a stepper at that end clamped to 0 .. n.
    const long long kFirst0 = su > 0 ? uFirst - hi - u0 : u0 - uFirst + lo;
    const long long kLast0 = su > 0 ? uFirst - lo - u0 : u0 - uFirst + hi;
    const auto clampK = [n](long long k) { return std::min(std::max(k, 0LL), n); };
    MinorStepper first(clampK(kFirst0), m, n), last(clampK(kLast0), m, n);
    bool settled = false;
    std::uint32_t* column = m_pixels + std::ptrdiff_t(uFirst) * uStride;
    for (long long i = 0, count = uLast - uFirst + 1; i < count; ++i, column += uStride) {
        const long long kFirst = kFirst0 + su * i, kLast = kLast0 + su * i;
        const long long offsetFirst = first.At(clampK(kFirst));
        const long long offsetLast = last.At(clampK(kLast));
        if (std::max(kFirst, 0LL) > std::min(kLast, n)) continue;
        // The minor coordinate is monotonic in k, so the covered run lies
        // between the brushes of the first and the last of those steps.
        const long long va = v0 + sv * offsetFirst;
        const long long vb = v0 + sv * offsetLast;
        const long long vFirst = std::max(0LL, std::min(va, vb) + lo);
        const long long vLast = std::min(vLimit - 1, std::max(va, vb) + hi);
        if (vFirst > vLast) continue;
        if (!settled) {
            SettleClear(false);
            // Every run lies between the brushes of the two end points
            // across the minor axis, and inside [uFirst, uLast] along it.
            const long long vLow = std::max(0LL, std::min(v0, v0 + dv) + lo);
            const long long vHigh = std::min(vLimit - 1, std::max(v0, v0 + dv) + hi);
            if (xMajor)
                Drawing(uFirst, vLow, uLast + 1, vHigh + 1);
            else
                Drawing(vLow, uFirst, vHigh + 1, uLast + 1);
            settled = true;
        }
        painter.Run(column + std::ptrdiff_t(vFirst) * vStride, vLast - vFirst + 1, vStride);
    }
    return Osp::Base::E_SUCCESS;
}

}  // namespace Graphics
}  // namespace Osp
