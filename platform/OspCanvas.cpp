// SPDX-License-Identifier: Zlib
// OspCanvas.cpp: the software canvas: surfaces, bitmap blits (plain and
// scaled), text and the colour runs the line drawing is made of.
//
// Relies on: the surface being opaque (0xFF alpha everywhere) and bitmaps
// holding straight alpha. A clear the owner of the surface deferred is done
// by the first draw that writes a pixel, or skipped when that draw covers
// the whole surface with opaque pixels. Promises: every draw is clipped to the surface and
// all position arithmetic is done in 64 bits, so no int coordinate can make
// it write outside the surface or overflow.
#include "platform/OspGraphics.h"

#include <algorithm>
#include <cstring>

#include "platform/OspBlend.h"

namespace Osp {
namespace Graphics {

using Osp::Base::E_INVALID_ARG;
using Osp::Base::E_INVALID_STATE;
using Osp::Base::E_OUT_OF_RANGE;
using Osp::Base::E_SUCCESS;

namespace {

using Blend::Over;

// count source pixels over the surface, each by its own alpha; transparent
// ones leave the surface as it is, opaque ones are written as they are.
inline void BlendSpan(std::uint32_t* dst, const std::uint32_t* src, long long count) {
    long long i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, Blend::Over4(_mm_loadu_si128(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t a = src[i] >> 24;
        if (a != 0) dst[i] = Over(dst[i], src[i], a);
    }
}

// count opaque source pixels onto the surface: a sprite's rows are short,
// and a call to memcpy for each costs more than the copy.
inline void CopySpan(std::uint32_t* dst, const std::uint32_t* src, long long count) {
#if defined(__SSE2__)
    if (count >= 4) {
        long long i = 0;
        for (; i + 4 <= count; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
        // The last four again, overlapping: a copy written twice is the same.
        if (i < count)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + count - 4),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + count - 4)));
        return;
    }
#endif
    for (long long i = 0; i < count; ++i) dst[i] = src[i];
}

// The visible part [begin, end) of a span that starts at pos and is length
// long, on an axis of limit pixels. Empty when begin >= end.
struct Span {
    long long begin;
    long long end;
};

inline Span ClipSpan(long long pos, long long length, long long limit) {
    return Span{std::max(0LL, pos), std::min(limit, pos + length)};
}

// Nearest-neighbour source index for destination index i when dstLength
// pixels show srcLength: the source pixel under the destination pixel's
// centre, floor((i + 1/2) * srcLength / dstLength), always in 0 .. srcLength-1.
inline int NearestSource(long long i, long long srcLength, long long dstLength) {
    const unsigned long long num = (2ULL * (unsigned long long)i + 1ULL) * (unsigned long long)srcLength;
    return int(num / (2ULL * (unsigned long long)dstLength));
}

}  // namespace

namespace {
bool g_restoring = true;
long long g_putBack = 0;
// Every memory that keeps a surface, for the hosts that show one (main
// thread only). Never destroyed, so that a memory destroyed at exit, after
// the statics, still finds it.
std::vector<SurfaceMemory*>& Kept() {
    static auto* kept = new std::vector<SurfaceMemory*>();
    return *kept;
}
}  // namespace

void SurfaceMemory::SetRestoring(bool on) { g_restoring = on; }
bool SurfaceMemory::IsRestoring() { return g_restoring; }
long long SurfaceMemory::GroundsPutBack() { return g_putBack; }

SurfaceMemory::~SurfaceMemory() {
    auto& kept = Kept();
    kept.erase(std::remove(kept.begin(), kept.end(), this), kept.end());
}

void SurfaceMemory::Forget() {
    m_ground = Ground();
    m_surface = nullptr;
    m_drawn.clear();
    m_allTouched = true;
}

void SurfaceMemory::Keep(const std::uint32_t* surface, int width, int height, int pitch) {
    if (m_surface != surface || m_width != width || m_height != height || m_pitch != pitch) {
        m_allTouched = true;
        m_touched.assign(std::size_t(height), 0);
        m_blockWidth = (width + 31) / 32;
    }
    m_surface = surface;
    m_width = width;
    m_height = height;
    m_pitch = pitch;
    auto& kept = Kept();
    if (std::find(kept.begin(), kept.end(), this) == kept.end()) kept.push_back(this);
}

bool SurfaceMemory::TakeChanged(const void* taker, const std::uint32_t* surface, std::vector<std::uint32_t>& rows,
                                int& blockWidth) {
    for (SurfaceMemory* memory : Kept()) {
        if (memory->m_surface != surface || !surface) continue;
        const bool known = !memory->m_allTouched && memory->m_taker == taker && taker;
        if (known) {
            rows = memory->m_touched;
            blockWidth = memory->m_blockWidth;
        }
        memory->m_taker = taker;
        memory->m_allTouched = false;
        std::fill(memory->m_touched.begin(), memory->m_touched.end(), 0);
        return known;
    }
    return false;
}

void SurfaceMemory::Note(const Rectangle& r) {
    if (r.width <= 0 || r.height <= 0) return;
    const auto unite = [](const Rectangle& a, const Rectangle& b) {
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
        return Rectangle(x0, y0, x1 - x0, y1 - y0);
    };
    const auto area = [](const Rectangle& a) { return (long long)a.width * a.height; };
    // The same sprite or text box drawn again at once is common (a shadow,
    // a line's next segment); looking further back would cost more than the
    // copy it saves.
    const std::size_t recent = std::min<std::size_t>(m_drawn.size(), 4);
    for (std::size_t i = m_drawn.size() - recent; i < m_drawn.size(); ++i) {
        const Rectangle& d = m_drawn[i];
        if (r.x >= d.x && r.y >= d.y && r.x + r.width <= d.x + d.width && r.y + r.height <= d.y + d.height) return;
    }
    if (m_drawn.size() < kMaxRectangles) {
        m_drawn.push_back(r);
        return;
    }
    std::size_t best = 0;
    long long bestGrowth = -1;
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        const long long growth = area(unite(m_drawn[i], r)) - area(m_drawn[i]);
        if (bestGrowth < 0 || growth < bestGrowth) best = i, bestGrowth = growth;
    }
    m_drawn[best] = unite(m_drawn[best], r);
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

result Canvas::Construct(const Rectangle& rect) {
    if (rect.width <= 0 || rect.height <= 0) return E_INVALID_ARG;
    m_own.assign(std::size_t(rect.width) * std::size_t(rect.height), 0xFF000000u);
    m_pixels = m_own.data();
    m_width = rect.width;
    m_height = rect.height;
    m_pitch = rect.width;
    return E_SUCCESS;
}

result Canvas::Construct(std::uint32_t* pixels, int width, int height, int pitchPixels) {
    if (!pixels || width <= 0 || height <= 0 || pitchPixels < width) return E_INVALID_ARG;
    m_own.clear();
    m_own.shrink_to_fit();
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_pitch = pitchPixels;
    return E_SUCCESS;
}

result Canvas::ConstructDiscarding(int width, int height) {
    if (width <= 0 || height <= 0) return E_INVALID_ARG;
    m_own.clear();
    m_own.shrink_to_fit();
    m_pixels = nullptr;
    m_width = width;
    m_height = height;
    m_pitch = width;
    m_discard = true;
    return E_SUCCESS;
}

result Canvas::Clear(const Color& color) {
    if (m_discard) return E_SUCCESS;
    if (!m_pixels) return E_INVALID_STATE;
    SettleClear(true);
    const std::uint32_t argb = color.GetRGB32() | 0xFF000000u;
    if (Reground(Ground{Ground::Colour, 0, 0, 0, argb}, nullptr)) return E_SUCCESS;
    for (int y = 0; y < m_height; ++y) {
        std::uint32_t* row = m_pixels + std::size_t(y) * m_pitch;
        std::fill(row, row + m_width, argb);
    }
    return E_SUCCESS;
}

result Canvas::FillRectangle(const Color& color, const Rectangle& rect) {
    if (!m_pixels && !m_discard) return E_INVALID_STATE;
    if (rect.width <= 0 || rect.height <= 0) return E_INVALID_ARG;
    if (m_discard) return E_SUCCESS;
    const Span xs = ClipSpan(rect.x, rect.width, m_width);
    const Span ys = ClipSpan(rect.y, rect.height, m_height);
    const std::uint32_t argb = color.GetRGB32();
    const std::uint32_t a = argb >> 24;
    if (xs.begin >= xs.end || ys.begin >= ys.end || a == 0) return E_SUCCESS;
    const bool ground = a == 0xFF && xs.begin == 0 && xs.end == m_width && ys.begin == 0 && ys.end == m_height;
    SettleClear(ground);
    if (ground) {
        if (Reground(Ground{Ground::Colour, 0, 0, 0, argb}, nullptr)) return E_SUCCESS;
    } else {
        Drawing(xs.begin, ys.begin, xs.end, ys.end);
    }
    // The painter gives Over's bits, four pixels at a time.
    const Blend::Painter painter(argb);
    for (long long y = ys.begin; y < ys.end; ++y)
        painter.Run(m_pixels + std::size_t(y) * m_pitch + std::size_t(xs.begin), xs.end - xs.begin, 1);
    return E_SUCCESS;
}

void Canvas::ClearDeferred(bool drawCoversSurface) const {
    *m_clearPending = false;
    if (drawCoversSurface) return;
    if (Reground(Ground{Ground::Colour, 0, 0, 0, 0xFF000000u}, nullptr)) return;
    for (int y = 0; y < m_height; ++y) {
        std::uint32_t* row = m_pixels + std::size_t(y) * m_pitch;
        std::fill(row, row + m_width, 0xFF000000u);
    }
}

result Canvas::SetFont(const Font& font) {
    if (!font.GetFace()) return E_INVALID_ARG;
    m_face = font.GetFace();  // shared: the face outlives the Font object
    return E_SUCCESS;
}

result Canvas::SetLineWidth(int width) {
    if (width < 1) return E_OUT_OF_RANGE;
    m_lineWidth = width;
    return E_SUCCESS;
}

result Canvas::DrawBitmap(const Point& point, const Bitmap& bitmap) {
    if (!m_pixels && !m_discard) return E_INVALID_STATE;
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return E_INVALID_ARG;
    if (m_discard) return E_SUCCESS;
    const Span xs = ClipSpan(point.x, bitmap.GetWidth(), m_width);
    const Span ys = ClipSpan(point.y, bitmap.GetHeight(), m_height);
    if (xs.begin >= xs.end || ys.begin >= ys.end) return E_SUCCESS;

    const bool opaque = bitmap.IsMarkedOpaque();
    const bool ground = opaque && xs.begin == 0 && xs.end == m_width && ys.begin == 0 && ys.end == m_height;
    SettleClear(ground);
    if (ground) {
        if (Reground(Ground{Ground::Picture, bitmap.GetGeneration(), point.x, point.y, 0}, &bitmap)) return E_SUCCESS;
    } else {
        Drawing(xs.begin, ys.begin, xs.end, ys.end);
    }
    const std::uint32_t* src = bitmap.GetPixels();
    const std::size_t srcPitch = std::size_t(bitmap.GetWidth());
    if (opaque) {
        const std::size_t bytes = std::size_t(xs.end - xs.begin) * sizeof(std::uint32_t);
        for (long long y = ys.begin; y < ys.end; ++y)
            std::memcpy(m_pixels + std::size_t(y) * m_pitch + std::size_t(xs.begin),
                        src + std::size_t(y - point.y) * srcPitch + std::size_t(xs.begin - point.x), bytes);
        return E_SUCCESS;
    }
    // The bitmap's own runs, cut to the visible columns: its transparent
    // surroundings are never read.
    const std::vector<Bitmap::Run>& runs = bitmap.Runs();
    const std::vector<std::size_t>& rowStarts = bitmap.RowStarts();
    const long long firstColumn = xs.begin - point.x, endColumn = xs.end - point.x;
    for (long long y = ys.begin; y < ys.end; ++y) {
        const std::size_t row = std::size_t(y - point.y);
        const std::uint32_t* srcRow = src + row * srcPitch;
        std::uint32_t* dstRow = m_pixels + std::size_t(y) * m_pitch;
        for (std::size_t r = rowStarts[row]; r < rowStarts[row + 1]; ++r) {
            const long long begin = std::max<long long>(runs[r].begin, firstColumn);
            const long long end = std::min<long long>(runs[r].end, endColumn);
            if (begin >= end) continue;
            std::uint32_t* dst = dstRow + std::size_t(point.x + begin);
            if (runs[r].copy)
                CopySpan(dst, srcRow + begin, end - begin);
            else
                BlendSpan(dst, srcRow + begin, end - begin);
        }
    }
    return E_SUCCESS;
}

result Canvas::DrawBitmap(const Rectangle& rect, const Bitmap& bitmap) {
    if (!m_pixels && !m_discard) return E_INVALID_STATE;
    if (rect.width <= 0 || rect.height <= 0) return E_INVALID_ARG;
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return E_INVALID_ARG;
    if (m_discard) return E_SUCCESS;
    if (rect.width == bitmap.GetWidth() && rect.height == bitmap.GetHeight())
        return DrawBitmap(Point(rect.x, rect.y), bitmap);

    const Span xs = ClipSpan(rect.x, rect.width, m_width);
    const Span ys = ClipSpan(rect.y, rect.height, m_height);
    if (xs.begin >= xs.end || ys.begin >= ys.end) return E_SUCCESS;
    SettleClear(false);
    Drawing(xs.begin, ys.begin, xs.end, ys.end);

    // Each axis on its own: for every visible destination index, the run of
    // source pixels under it and their weights. A shrink is a box filter with
    // exact fractional coverage (destination pixel i spans [i S, (i + 1) S)
    // and source pixel k spans [k D, (k + 1) D) in units of 1 / (S D) of the
    // source), so no source pixel is dropped and the weights of one pixel add
    // up to S. An enlargement takes the nearest source pixel with weight 1,
    // which keeps whole-factor blow-ups crisp and identical to the source.
    struct Footprint {
        int first;
        int count;
        std::size_t weights;  // index of the first weight in Axis::weights
    };
    struct Axis {
        std::vector<Footprint> taps;
        std::vector<std::uint32_t> weights;
        std::uint64_t total = 1;
    };
    const auto makeAxis = [](const Span& span, long long origin, long long srcLength, long long dstLength) {
        Axis axis;
        const bool shrink = dstLength < srcLength;
        if (shrink) axis.total = std::uint64_t(srcLength);
        axis.taps.reserve(std::size_t(span.end - span.begin));
        for (long long d = span.begin; d < span.end; ++d) {
            const long long i = d - origin;
            if (!shrink) {
                axis.taps.push_back(Footprint{NearestSource(i, srcLength, dstLength), 1, axis.weights.size()});
                axis.weights.push_back(1);
                continue;
            }
            const long long lo = i * srcLength, hi = lo + srcLength;
            const long long first = lo / dstLength, last = (hi - 1) / dstLength;
            axis.taps.push_back(Footprint{int(first), int(last - first + 1), axis.weights.size()});
            for (long long k = first; k <= last; ++k)
                axis.weights.push_back(std::uint32_t(std::min(hi, (k + 1) * dstLength) - std::max(lo, k * dstLength)));
        }
        return axis;
    };
    const Axis columns = makeAxis(xs, rect.x, bitmap.GetWidth(), rect.width);
    const Axis rows = makeAxis(ys, rect.y, bitmap.GetHeight(), rect.height);
    const std::uint64_t total = columns.total * rows.total;

    // Colours are averaged weighted by alpha (premultiplied), so transparent
    // pixels give no colour to their neighbours' edge; then blended as usual.
    // Sums stay below total * 255 * 255, far inside 64 bits for any bitmap.
    const std::uint32_t* src = bitmap.GetPixels();
    const std::size_t srcPitch = std::size_t(bitmap.GetWidth());
    for (std::size_t r = 0; r < rows.taps.size(); ++r) {
        const Footprint& fy = rows.taps[r];
        std::uint32_t* dst = m_pixels + (std::size_t(ys.begin) + r) * m_pitch + std::size_t(xs.begin);
        for (std::size_t c = 0; c < columns.taps.size(); ++c) {
            const Footprint& fx = columns.taps[c];
            std::uint64_t sumA = 0, sumR = 0, sumG = 0, sumB = 0;
            for (int ky = 0; ky < fy.count; ++ky) {
                const std::uint32_t* srcRow = src + std::size_t(fy.first + ky) * srcPitch + std::size_t(fx.first);
                const std::uint64_t wy = rows.weights[fy.weights + std::size_t(ky)];
                for (int kx = 0; kx < fx.count; ++kx) {
                    const std::uint32_t s = srcRow[kx];
                    const std::uint64_t wa = wy * columns.weights[fx.weights + std::size_t(kx)] * (s >> 24);
                    sumA += wa;
                    sumR += wa * ((s >> 16) & 0xFFu);
                    sumG += wa * ((s >> 8) & 0xFFu);
                    sumB += wa * (s & 0xFFu);
                }
            }
            const std::uint32_t a = std::uint32_t((sumA + total / 2) / total);
            if (a == 0) continue;
            const std::uint64_t half = sumA / 2;
            const std::uint32_t colour = std::uint32_t((sumR + half) / sumA) << 16 |
                                         std::uint32_t((sumG + half) / sumA) << 8 | std::uint32_t((sumB + half) / sumA);
            dst[c] = a == 0xFF ? (0xFF000000u | colour) : Over(dst[c], colour, a);
        }
    }
    return E_SUCCESS;
}

result Canvas::DrawText(const Point& point, const Osp::Base::String& text) {
    if (!m_pixels && !m_discard) return E_INVALID_STATE;
    if (!m_face) return E_INVALID_STATE;
    if (text.GetLength() == 0 || m_discard) return E_SUCCESS;
    const std::shared_ptr<const FontFace::Coverage> glyphs = m_face->Render(text);
    if (!glyphs) return Osp::Base::E_FAILURE;

    const Span xs = ClipSpan(point.x, glyphs->width, m_width);
    const Span ys = ClipSpan(point.y, glyphs->height, m_height);
    if (xs.begin >= xs.end || ys.begin >= ys.end) return E_SUCCESS;
    SettleClear(false);
    Drawing(xs.begin, ys.begin, xs.end, ys.end);

    const std::uint32_t colour = m_foreground.GetRGB32();
    const std::uint32_t colourAlpha = colour >> 24;
    for (long long y = ys.begin; y < ys.end; ++y) {
        const std::uint8_t* cover =
            glyphs->alpha.data() + std::size_t(y - point.y) * glyphs->width + std::size_t(xs.begin - point.x);
        std::uint32_t* dst = m_pixels + std::size_t(y) * m_pitch + std::size_t(xs.begin);
        for (long long i = 0; i < xs.end - xs.begin; ++i) {
            const std::uint32_t c = cover[i];
            if (c == 0) continue;
            // Coverage scales the colour's own alpha, rounded like the blend.
            std::uint32_t a = c * colourAlpha + 0x80u;
            a = (a + (a >> 8)) >> 8;
            if (a == 0xFF)
                dst[i] = colour | 0xFF000000u;
            else if (a != 0)
                dst[i] = Over(dst[i], colour, a);
        }
    }
    return E_SUCCESS;
}

int Canvas::GetTextWidth(const Osp::Base::String& text) const {
    return m_face ? m_face->GetTextWidth(text) : 0;
}

bool Canvas::Reground(const Ground& ground, const Bitmap* picture) const {
    if (!m_memory) return false;
    SurfaceMemory& memory = *m_memory;
    bool same = g_restoring && memory.m_ground.kind != Ground::None && memory.m_ground == ground && memory.m_surface == m_pixels &&
                memory.m_width == m_width && memory.m_height == m_height && memory.m_pitch == m_pitch;
    // Each row put back costs about as much as copying kRowCost more pixels;
    // past the surface's area in all, copying it whole is cheaper (many
    // balls in flight).
    constexpr long long kRowCost = 24;
    long long cost = 0;
    for (const Rectangle& r : memory.m_drawn) cost += (long long)(r.width + kRowCost) * r.height;
    same = same && cost < (long long)m_width * m_height;
    memory.Keep(m_pixels, m_width, m_height, m_pitch);
    if (!same) memory.m_allTouched = true;
    if (same) {
        ++g_putBack;
        for (const Rectangle& r : memory.m_drawn) {
            memory.Touch(r.x, r.y, r.x + r.width, r.y + r.height);
            for (int y = r.y; y < r.y + r.height; ++y) {
                std::uint32_t* row = m_pixels + std::size_t(y) * m_pitch + std::size_t(r.x);
                if (picture) {
                    const std::uint32_t* src = picture->GetPixels() +
                                               std::size_t(y - ground.y) * std::size_t(picture->GetWidth()) +
                                               std::size_t(r.x - ground.x);
                    CopySpan(row, src, r.width);
                } else {
                    std::fill(row, row + r.width, ground.colour);
                }
            }
        }
    }
    memory.m_ground = ground;
    memory.m_drawn.clear();
    return same;
}

}  // namespace Graphics
}  // namespace Osp
