// SPDX-License-Identifier: Zlib
// OspBlend.h: the one blend of the software canvas, straight-alpha source
// over an opaque destination, for one pixel, for a run of one colour, and
// for four pixels at a time where SSE2 is there (every x86-64 CPU).
//
// Pixels are 32-bit 0xAARRGGBB in native order. Every form gives the same
// bits as Over for every input, so a caller may pick any of them.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Osp {
namespace Graphics {
namespace Blend {

// Per channel round((s * a + d * (255 - a)) / 255): t = x + 128,
// (t + (t >> 8)) >> 8 is that quotient rounded to nearest for every x in
// 0 .. 255 * 255. Red and blue share one multiply: each lane stays below
// 0x10000, so no carry crosses. The result is opaque.
inline std::uint32_t Over(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
    const std::uint32_t na = 255u - a;
    std::uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * na + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t g = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * na + 0x80u;
    g = (g + (g >> 8)) >> 8;
    return 0xFF000000u | rb | (g << 8);
}

#if defined(__SSE2__)
// Four source pixels over four destination pixels, each by its own alpha:
// the same bits as Over for alpha 1 .. 255, the destination untouched where
// the alpha is 0 (as a blit skips those). Channels in 16-bit lanes, where
// s * a + d * (255 - a) + 128 stays below 0x10000.
inline __m128i Over4(__m128i dst, __m128i src) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i all255 = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const auto blendHalf = [&](__m128i d, __m128i s) {
        // Each pixel's alpha in all four of its lanes.
        __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(all255, a)));
        t = _mm_add_epi16(t, half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const __m128i lo = blendHalf(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(src, zero));
    const __m128i hi = blendHalf(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(src, zero));
    const __m128i blended = _mm_or_si128(_mm_packus_epi16(lo, hi), alphaBits);
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(src, alphaBits), zero);
    return _mm_or_si128(_mm_and_si128(clear, dst), _mm_andnot_si128(clear, blended));
}
#endif

// One colour over many pixels: the source's share worked out once.
class Painter {
public:
    explicit Painter(std::uint32_t colour)
        : m_colour(colour),
          m_a(colour >> 24),
          m_na(255u - m_a),
          m_rb((colour & 0x00FF00FFu) * m_a + 0x00800080u),
          m_g(((colour >> 8) & 0xFFu) * m_a + 0x80u) {}

    // A fully transparent colour changes no pixel.
    bool Invisible() const { return m_a == 0; }

    // count pixels from first, stride pixels apart.
    void Run(std::uint32_t* first, long long count, std::ptrdiff_t stride) const {
        if (m_a == 0xFF) {
#if defined(__SSE2__)
            if (stride == 1) {
                const __m128i four = _mm_set1_epi32(int(m_colour));
                long long i = 0;
                for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(first + i), four);
                for (; i < count; ++i) first[i] = m_colour;
                return;
            }
#endif
            for (long long i = 0; i < count; ++i, first += stride) *first = m_colour;
            return;
        }
#if defined(__SSE2__)
        if (stride == 1) {
            const __m128i four = _mm_set1_epi32(int(m_colour));
            long long i = 0;
            for (; i + 4 <= count; i += 4) {
                __m128i* p = reinterpret_cast<__m128i*>(first + i);
                _mm_storeu_si128(p, Over4(_mm_loadu_si128(p), four));
            }
            for (; i < count; ++i) first[i] = Paint(first[i]);
            return;
        }
#endif
        for (long long i = 0; i < count; ++i, first += stride) *first = Paint(*first);
    }

private:
    std::uint32_t Paint(std::uint32_t dst) const {
        std::uint32_t rb = m_rb + (dst & 0x00FF00FFu) * m_na;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t g = m_g + ((dst >> 8) & 0xFFu) * m_na;
        g = (g + (g >> 8)) >> 8;
        return 0xFF000000u | rb | (g << 8);
    }

    std::uint32_t m_colour, m_a, m_na, m_rb, m_g;
};


}  // namespace Blend
}  // namespace Graphics
}  // namespace Osp
