// SPDX-License-Identifier: Zlib
// span_short.h: the inline writer of short spans, up to 64 bytes: stores at
// both ends that meet or overlap in the middle (16-byte SSE2 stores, which
// every x86-64 has, from 16 bytes up), so a short row costs no call and no
// loop.
//
// Internal linkage on purpose: the span paths' sources include this before
// switching to their own instruction set, and no copy of it may be shared
// between them by the linker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

template <typename Word>
inline void Store_Both_Ends(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {
    const Word word = static_cast<Word>(pattern);
    std::memcpy(first, &word, sizeof word);
    std::memcpy(first + bytes - sizeof word, &word, sizeof word);
}

// first .. first + bytes - 1 (bytes <= 64) filled with the pattern's bytes in
// memory order, repeated; a 16-bit pattern needs an even count.
inline void Store_Short(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {
#if defined(__SSE2__)
    if (bytes >= 16) {
        const __m128i v = _mm_set1_epi64x(static_cast<long long>(pattern));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + bytes - 16), v);
        if (bytes > 32) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 16), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(first + bytes - 32), v);
        }
        return;
    }
#else
    if (bytes >= 16) {
        // Eight bytes at a time, the last store ending on the last byte.
        for (std::size_t i = 0; i + 8 < bytes; i += 8) std::memcpy(first + i, &pattern, 8);
        std::memcpy(first + bytes - 8, &pattern, 8);
        return;
    }
#endif
    if (bytes >= 8) {
        Store_Both_Ends<std::uint64_t>(first, bytes, pattern);
    } else if (bytes >= 4) {
        Store_Both_Ends<std::uint32_t>(first, bytes, pattern);
    } else if (bytes >= 2) {
        Store_Both_Ends<std::uint16_t>(first, bytes, pattern);
    } else if (bytes == 1) {
        *first = static_cast<unsigned char>(pattern);
    }
}

}  // namespace
