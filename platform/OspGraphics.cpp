// SPDX-License-Identifier: Zlib
// OspGraphics.cpp: colour constants and bitmaps.
#include "platform/OspGraphics.h"

#include <algorithm>
#include <atomic>

namespace Osp {
namespace Graphics {

// Holds the colour constants and sizes a bitmap's pixel store, with Construct dropping the opaque
// mark that a later MarkIfOpaque scan may set.
const Color Color::COLOR_WHITE(0xFFFFFFFFu);
const Color Color::COLOR_RED(0xFFFF0000u);
const Color Color::COLOR_BLACK(0xFF000000u);

namespace {
// Shared by every bitmap, so that a number names one state of one bitmap
// even when a later bitmap takes a freed one's address.
std::atomic<std::uint64_t> g_lastGeneration{0};
}  // namespace

void Bitmap::Renew() const { m_generation = g_lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1; }

result Bitmap::Construct(int width, int height, BitmapPixelFormat format) {
    if (width <= 0 || height <= 0) return Osp::Base::E_INVALID_ARG;
    m_width = width;
    m_height = height;
    m_format = format;
    m_pixels.assign(std::size_t(width) * std::size_t(height), 0u);
    m_opaque = false;
    m_decode = nullptr;
    Renew();
    return Osp::Base::E_SUCCESS;
}

result Bitmap::ConstructDeferred(int width, int height, BitmapPixelFormat format,
                                 std::function<bool(Bitmap&)> decode) {
    if (width <= 0 || height <= 0 || !decode) return Osp::Base::E_INVALID_ARG;
    m_width = width;
    m_height = height;
    m_format = format;
    m_pixels.clear();
    m_opaque = false;
    m_decode = std::move(decode);
    Renew();
    return Osp::Base::E_SUCCESS;
}

// Bitmaps are made with new, never const themselves: the pixels a const
// read asks for may be made here.
void Bitmap::Decode() const {
    std::function<bool(Bitmap&)> decode;
    decode.swap(m_decode);
    m_pixels.assign(std::size_t(m_width) * std::size_t(m_height), 0u);
    m_opaque = false;
    Bitmap& self = const_cast<Bitmap&>(*this);
    if (!decode(self)) {
        std::fill(m_pixels.begin(), m_pixels.end(), 0u);
        m_opaque = false;
    }
    Renew();
}

void Bitmap::MarkIfOpaque() {
    Settle();
    std::uint32_t all = 0xFF000000u;
    for (std::uint32_t p : m_pixels) all &= p;
    m_opaque = !m_pixels.empty() && (all & 0xFF000000u) == 0xFF000000u;
    Renew();
    // A sprite's runs are found with its pixels, at load, rather than at
    // its first draw inside a frame.
    if (!m_opaque) FindRuns();
}

}  // namespace Graphics
}  // namespace Osp

namespace Osp {
namespace Graphics {

void Bitmap::FindRuns() const {
    // An opaque stretch shorter than this is blended with its neighbours
    // (blending an opaque pixel writes it as it is): a copy of its own costs
    // more than it saves.
    constexpr int kShortestCopy = 8;
    // Blends go four pixels at a time. A blended run is widened to a multiple
    // of four over transparent pixels beside it (which a blend leaves alone)
    // or opaque ones (which it writes as they are, as their copy does), so
    // stretches closer than four apart are blended as one: a run widened
    // never reaches another's translucent pixels.
    constexpr int kBlendStep = 4;
    m_runs.clear();
    m_rowStarts.assign(std::size_t(m_height) + 1, 0);
    for (int y = 0; y < m_height; ++y) {
        m_rowStarts[std::size_t(y)] = m_runs.size();
        const std::uint32_t* row = m_pixels.data() + std::size_t(y) * std::size_t(m_width);
        const auto alpha = [row](int x) { return row[x] >> 24; };
        const std::size_t rowFirst = m_runs.size();
        int x = 0;
        while (x < m_width) {
            while (x < m_width && alpha(x) == 0) ++x;
            if (x == m_width) break;
            // A stretch up to the next gap of kBlendStep transparent pixels,
            // cut into runs at its long opaque parts.
            int end = x;
            for (int gap = 0; end < m_width && gap < kBlendStep; ++end) gap = alpha(end) == 0 ? gap + 1 : 0;
            while (end > x && alpha(end - 1) == 0) --end;
            int blendFrom = x;
            for (int i = x; i < end;) {
                if (alpha(i) != 0xFFu) {
                    ++i;
                    continue;
                }
                int opaqueEnd = i;
                while (opaqueEnd < end && alpha(opaqueEnd) == 0xFFu) ++opaqueEnd;
                if (opaqueEnd - i >= kShortestCopy) {
                    if (i > blendFrom) m_runs.push_back(Run{blendFrom, i, false});
                    m_runs.push_back(Run{i, opaqueEnd, true});
                    blendFrom = opaqueEnd;
                }
                i = opaqueEnd;
            }
            if (end > blendFrom) m_runs.push_back(Run{blendFrom, end, false});
            x = end;
        }
        for (std::size_t r = rowFirst; r < m_runs.size(); ++r) {
            Run& run = m_runs[r];
            if (run.copy || m_width < kBlendStep) continue;
            const int wide = (run.end - run.begin + kBlendStep - 1) / kBlendStep * kBlendStep;
            run.end = run.begin + wide;
            if (run.end > m_width) {
                run.begin -= run.end - m_width;
                run.end = m_width;
            }
        }
    }
    m_rowStarts[std::size_t(m_height)] = m_runs.size();
    m_runsGeneration = m_generation;
}

}  // namespace Graphics
}  // namespace Osp
