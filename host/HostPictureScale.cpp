// SPDX-License-Identifier: Zlib
// HostPictureScale.cpp: the scalers that draw the 400 x 240 picture into the
// window's own 32-bit surface, nearest for the whole-factor mode and sharp
// bilinear for the fill mode. Tables per axis are made once per viewport, so
// a frame costs one lookup (and for the smooth mode two blends) per pixel.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/HostPicture.h"

namespace Osp {
namespace Host {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// a + (b - a) * weight / 256 in each colour channel; two channels per
// multiply, which cannot overflow since the weights sum to 256.
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weight) {
    const std::uint32_t wb = std::uint32_t(weight), wa = 256u - wb;
    const std::uint32_t rb = (((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((a & 0x00FF00u) * wa + (b & 0x00FF00u) * wb) >> 8) & 0x00FF00u;
    return kOpaque | rb | g;
}

// Nearest: the picture pixel that WindowToPicture gives, floor(i * n / size).
int NearestSource(int i, int size, int n) { return int((long long)i * n / size); }

}  // namespace

void PictureScaler::Prepare(ScaleMode mode, const Viewport& v) {
    if (mode == m_mode && v.width == m_prepared.width && v.height == m_prepared.height) return;
    m_mode = mode;
    m_prepared = v;
    // The whole factor of the enlargement; the smoothing takes it the rest
    // of the way (down, in a window smaller than the picture).
    const int factor = std::max(1, std::min(v.width / kPictureWidth, v.height / kPictureHeight));
    auto taps = [&](int size, int n, std::vector<Tap>& out) {
        out.resize(std::size_t(size));
        for (int i = 0; i < size; ++i) {
            Tap& t = out[std::size_t(i)];
            if (mode == ScaleMode::Integer) {
                t = {NearestSource(i, size, n), 0, 0};
                t.second = t.first;
                continue;
            }
            // The output pixel's centre, in pixels of the enlarged picture,
            // measured from the first one's centre.
            const double at = (i + 0.5) * double(n) * factor / size - 0.5;
            const int left = std::clamp(int(std::floor(at)), 0, n * factor - 1);
            const int right = std::min(left + 1, n * factor - 1);
            t.first = left / factor;
            t.second = right / factor;
            const double frac = std::clamp(at - std::floor(at), 0.0, 1.0);
            t.weight = t.first == t.second ? 0 : int(std::lround(frac * 256.0));
        }
    };
    taps(v.width, kPictureWidth, m_columns);
    taps(v.height, kPictureHeight, m_rows);
    m_rowA.assign(std::size_t(v.width), 0);
    m_rowB.assign(std::size_t(v.width), 0);
}

void PictureScaler::SmoothRow(const std::uint32_t* row, std::uint32_t* out) const {
    const std::size_t n = m_columns.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Tap& t = m_columns[i];
        out[i] = t.weight == 0 ? (kOpaque | row[t.first]) : Blend(row[t.first], row[t.second], t.weight);
    }
}

void PictureScaler::DrawSmooth(const std::uint32_t* picture, std::uint32_t* dest, int destPitch, RowSpan rows) {
    const Viewport& v = m_prepared;
    const std::size_t bytes = std::size_t(v.width) * 4;
    // The two smoothed picture rows the current output row lies between.
    int haveA = -1, haveB = -1;
    for (int y = rows.from; y < rows.to; ++y) {
        const Tap& t = m_rows[std::size_t(y)];
        if (haveA != t.first) {
            if (haveB == t.first) {
                std::swap(m_rowA, m_rowB);
                std::swap(haveA, haveB);
            } else {
                SmoothRow(picture + std::size_t(t.first) * kPictureWidth, m_rowA.data());
                haveA = t.first;
            }
        }
        std::uint32_t* out = dest + std::size_t(v.y + y) * std::size_t(destPitch) + v.x;
        if (t.weight == 0) {
            std::memcpy(out, m_rowA.data(), bytes);
            continue;
        }
        if (haveB != t.second) {
            SmoothRow(picture + std::size_t(t.second) * kPictureWidth, m_rowB.data());
            haveB = t.second;
        }
        for (int x = 0; x < v.width; ++x) out[x] = Blend(m_rowA[std::size_t(x)], m_rowB[std::size_t(x)], t.weight);
    }
}

// The same pixels as the table for a viewport of a whole factor of the
// picture: each picture pixel written factor times across, the row then
// copied factor - 1 times down; no table read per pixel.
void PictureScaler::DrawWholeFactor(const std::uint32_t* picture, std::uint32_t* dest, int destPitch,
                                    const Viewport& v, int factor, int firstRow, int lastRow, int left, int right) {
    const std::size_t bytes = std::size_t(right - left) * std::size_t(factor) * 4;
    for (int y = firstRow; y <= lastRow; ++y) {
        std::uint32_t* out = dest + std::size_t(v.y + y * factor) * std::size_t(destPitch) + v.x + left * factor;
        const std::uint32_t* row = picture + std::size_t(y) * kPictureWidth + left;
        const int count = right - left;
        if (factor == 3) {
#if defined(__SSE2__)
            // Four picture pixels a b c d become a a a b, b b c c, c d d d.
            const __m128i opaque = _mm_set1_epi32(int(kOpaque));
            for (int x = 0; x < count; x += 4) {
                const __m128i p = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), opaque);
                __m128i* o = reinterpret_cast<__m128i*>(out + 3 * x);
                _mm_storeu_si128(o, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)));
                _mm_storeu_si128(o + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)));
                _mm_storeu_si128(o + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)));
            }
#else
            for (int x = 0; x < count; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = kOpaque | row[x];
#endif
        } else {
            std::uint32_t* o = out;
            for (int x = 0; x < count; ++x)
                for (int k = 0; k < factor; ++k) *o++ = kOpaque | row[x];
        }
        for (int k = 1; k < factor; ++k) std::memcpy(out + std::size_t(k) * std::size_t(destPitch), out, bytes);
    }
}

void PictureScaler::Draw(ScaleMode mode, const std::uint32_t* picture, std::uint32_t* dest, int destPitch,
                         const Viewport& v) {
    DrawRows(mode, picture, dest, destPitch, v, 0, kPictureHeight - 1);
}

RowSpan PictureScaler::RowsShowing(int firstRow, int lastRow) const {
    // The taps grow with the row, so the rows that reach the range are one run.
    RowSpan span{0, 0};
    const int n = int(m_rows.size());
    int y = 0;
    while (y < n && std::max(m_rows[std::size_t(y)].first, m_rows[std::size_t(y)].second) < firstRow) ++y;
    span.from = y;
    while (y < n && std::min(m_rows[std::size_t(y)].first, m_rows[std::size_t(y)].second) <= lastRow) ++y;
    span.to = y;
    return span;
}

RowSpan PictureScaler::DrawRows(ScaleMode mode, const std::uint32_t* picture, std::uint32_t* dest, int destPitch,
                                const Viewport& v, int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, kPictureHeight - 1);
    if (v.width <= 0 || v.height <= 0 || firstRow > lastRow) return {};
    Prepare(mode, v);
    const RowSpan rows = RowsShowing(firstRow, lastRow);
    if (mode == ScaleMode::Fill) {
        DrawSmooth(picture, dest, destPitch, rows);
        return rows;
    }
    const std::size_t bytes = std::size_t(v.width) * 4;
    const int factor = v.width / kPictureWidth;
    if (v.width == kPictureWidth * factor && v.height == kPictureHeight * factor) {
        DrawWholeFactor(picture, dest, destPitch, v, factor, firstRow, lastRow);
        return rows;
    }
    int lastSource = -1;
    const std::uint32_t* lastOut = nullptr;
    for (int y = rows.from; y < rows.to; ++y) {
        std::uint32_t* out = dest + std::size_t(v.y + y) * std::size_t(destPitch) + v.x;
        const int source = m_rows[std::size_t(y)].first;
        // Rows that repeat a picture row are copies of the one above.
        if (source == lastSource) {
            std::memcpy(out, lastOut, bytes);
            continue;
        }
        const std::uint32_t* row = picture + std::size_t(source) * kPictureWidth;
        for (int x = 0; x < v.width; ++x) out[x] = kOpaque | row[m_columns[std::size_t(x)].first];
        lastSource = source;
        lastOut = out;
    }
    return rows;
}

Viewport PictureScaler::DrawChanged(ScaleMode mode, const std::uint32_t* picture, std::uint32_t* dest,
                                    int destPitch, const Viewport& v, const RowSpan& changed) {
    const int factor = v.width / kPictureWidth;
    const bool whole = mode == ScaleMode::Integer && v.width == kPictureWidth * factor &&
                       v.height == kPictureHeight * factor;
    if (!whole) {
        const RowSpan out = DrawRows(mode, picture, dest, destPitch, v, changed.from, changed.to - 1);
        return Viewport{0, out.from, v.width, out.to - out.from};
    }
    const int firstRow = std::max(changed.from, 0), lastRow = std::min(changed.to, kPictureHeight) - 1;
    // Whole groups of four columns, as the scaler takes them.
    const int left = std::clamp(changed.left, 0, kPictureWidth) / 4 * 4;
    const int right = std::min(kPictureWidth, (std::clamp(changed.right, 0, kPictureWidth) + 3) / 4 * 4);
    if (firstRow > lastRow || left >= right) return Viewport{0, 0, 0, 0};
    Prepare(mode, v);
    DrawWholeFactor(picture, dest, destPitch, v, factor, firstRow, lastRow, left, right);
    return Viewport{left * factor, firstRow * factor, (right - left) * factor, (lastRow - firstRow + 1) * factor};
}

void TakeChangedRows(const std::uint32_t* picture, std::uint32_t* shown, int joinGap,
                     std::vector<RowSpan>& changed, const MaybeChanged* maybe, int height) {
    changed.clear();
    if (picture == shown) return;
    if (maybe && (maybe->rows.size() != std::size_t(height) || maybe->blockWidth < 1)) maybe = nullptr;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = picture + std::size_t(y) * kPictureWidth;
        std::uint32_t* to = shown + std::size_t(y) * kPictureWidth;
        int left = kPictureWidth, right = 0;
        // The row's stretches that may differ: all of it, or the blocks named.
        std::uint32_t bits = maybe ? maybe->rows[std::size_t(y)] : 1u;
        const int block = maybe ? maybe->blockWidth : kPictureWidth;
        while (bits) {
            const int first = __builtin_ctz(bits);
            int last = first;
            while (last < 31 && (bits >> (last + 1) & 1u)) ++last;
            bits &= last >= 31 ? 0u : ~((1u << (last + 1)) - 1u);
            const int begin = std::min(first * block, kPictureWidth);
            const int end = std::min((last + 1) * block, kPictureWidth);
            if (begin >= end || std::memcmp(from + begin, to + begin, std::size_t(end - begin) * 4) == 0) continue;
            int l = begin, r = end;
            while (from[l] == to[l]) ++l;  // the stretch differs somewhere
            while (from[r - 1] == to[r - 1]) --r;
            left = std::min(left, l);
            right = std::max(right, r);
        }
        if (left >= right) continue;
        std::memcpy(to + left, from + left, std::size_t(right - left) * 4);
        if (!changed.empty() && y - changed.back().to < joinGap) {
            RowSpan& run = changed.back();
            run.to = y + 1;
            run.left = std::min(run.left, left);
            run.right = std::max(run.right, right);
        } else {
            changed.push_back({y, y + 1, left, right});
        }
    }
}

void ClearOutside(std::uint32_t* dest, int destWidth, int destHeight, int destPitch, const Viewport& v) {
    for (int y = 0; y < destHeight; ++y) {
        std::uint32_t* row = dest + std::size_t(y) * std::size_t(destPitch);
        if (y < v.y || y >= v.y + v.height) {
            std::fill(row, row + destWidth, kOpaque);
            continue;
        }
        std::fill(row, row + std::clamp(v.x, 0, destWidth), kOpaque);
        std::fill(row + std::clamp(v.x + v.width, 0, destWidth), row + destWidth, kOpaque);
    }
}

const std::uint32_t* ShownPicture::Take(const std::uint32_t* picture, const Decoration* decoration,
                                        std::vector<RowSpan>& changed, const MaybeChanged* maybe) {
    constexpr std::size_t kPixels = std::size_t(kPictureWidth) * kPictureHeight;
    constexpr std::size_t kRowBytes = std::size_t(kPictureWidth) * 4;
    if (m_bare.empty()) {
        m_bare.assign(kPixels, 0xFF000000u);
        maybe = nullptr;
    }
    TakeChangedRows(picture, m_bare.data(), kJoinGap, changed, maybe);
    const bool fresh = m_first || (decoration != nullptr) != m_wasDecorated ||
                       (decoration && decoration->key != m_key);
    m_first = false;
    m_wasDecorated = decoration != nullptr;
    m_key = decoration ? decoration->key : 0;
    if (fresh) changed.assign(1, RowSpan{0, kPictureHeight});
    if (!decoration) return m_bare.data();
    const RowSpan d = decoration->rows;
    if (fresh) {
        m_decorated = m_bare;
        decoration->draw(m_decorated.data());
        return m_decorated.data();
    }
    bool under = false;
    for (const RowSpan& rows : changed) under = under || (rows.from < d.to && rows.to > d.from);
    // What the decoration's rows showed, to send only what it now shows
    // differently there.
    const std::size_t dFrom = std::size_t(std::clamp(d.from, 0, kPictureHeight));
    const std::size_t dTo = std::size_t(std::clamp(d.to, int(dFrom), kPictureHeight));
    if (under)
        m_before.assign(m_decorated.begin() + std::ptrdiff_t(dFrom * kPictureWidth),
                        m_decorated.begin() + std::ptrdiff_t(dTo * kPictureWidth));
    for (const RowSpan& rows : changed)
        std::memcpy(m_decorated.data() + std::size_t(rows.from) * kPictureWidth,
                    m_bare.data() + std::size_t(rows.from) * kPictureWidth, std::size_t(rows.to - rows.from) * kRowBytes);
    if (under) {
        // The decoration's rows afresh from the picture, then drawn over once.
        std::memcpy(m_decorated.data() + dFrom * kPictureWidth, m_bare.data() + dFrom * kPictureWidth,
                    (dTo - dFrom) * kRowBytes);
        decoration->draw(m_decorated.data());
        std::vector<RowSpan> again;
        TakeChangedRows(m_decorated.data() + dFrom * kPictureWidth, m_before.data(), kJoinGap, again, nullptr,
                        int(dTo - dFrom));
        for (RowSpan rows : again) {
            rows.from += int(dFrom);
            rows.to += int(dFrom);
            changed.push_back(rows);
        }
    }
    return m_decorated.data();
}

}  // namespace Host
}  // namespace Osp
