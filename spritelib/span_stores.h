// SPDX-License-Identifier: Zlib
// span_stores.h: the long-span loop of the vector span paths, one body for
// every vector width.
//
// One unaligned vector at the start, aligned vectors from the first boundary
// after it, and one unaligned vector ending on the last byte; or, up to eight
// vectors, unaligned stores from both ends that overlap in the middle, as
// the C library's memset does. The first is faster inside the triangles'
// row loops (spans of every length and alignment), the second for a call per
// span (HLine's whole rows). Either way the span must be longer than one
// vector. A macro, because the stores are the intrinsics of the
// including source's own instruction set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace {

// The pattern as it must be stored `offset` bytes after the span's start: a
// 16-bit pattern swaps its two bytes at an odd offset (a byte pattern is the
// same either way).
inline std::uint64_t Pattern_At_Offset(std::uint64_t pattern, std::uintptr_t offset) {
    return (offset & 1) ? (pattern >> 8) | (pattern << 56) : pattern;
}

}  // namespace

// Any length: aligned stores between the two unaligned ends.
#define SPRITELIB_VECTOR_FILL_ALIGNED(Vector, kWidth, Set1, StoreU, StoreA)                                       \
    do {                                                                                                \
        unsigned char* const end_ = first + bytes;                                                      \
        const Vector v_ = Set1(static_cast<long long>(pattern));                                        \
        StoreU(reinterpret_cast<Vector*>(first), v_);                                                   \
        unsigned char* p_ =                                                                             \
            first + (kWidth - (reinterpret_cast<std::uintptr_t>(first) & (kWidth - 1)));                \
        const Vector a_ = Set1(static_cast<long long>(                                                  \
            Pattern_At_Offset(pattern, static_cast<std::uintptr_t>(p_ - first))));                      \
        for (; p_ + 4 * kWidth <= end_; p_ += 4 * kWidth) {                                             \
            StoreA(reinterpret_cast<Vector*>(p_), a_);                                                  \
            StoreA(reinterpret_cast<Vector*>(p_ + kWidth), a_);                                         \
            StoreA(reinterpret_cast<Vector*>(p_ + 2 * kWidth), a_);                                     \
            StoreA(reinterpret_cast<Vector*>(p_ + 3 * kWidth), a_);                                     \
        }                                                                                               \
        for (; p_ + kWidth <= end_; p_ += kWidth) StoreA(reinterpret_cast<Vector*>(p_), a_);            \
        StoreU(reinterpret_cast<Vector*>(end_ - kWidth), v_);                                           \
    } while (0)

// Up to eight vectors from both ends, longer spans as above.
#define SPRITELIB_VECTOR_FILL_FROM_ENDS(Vector, kWidth, Set1, StoreU, StoreA)                             \
    do {                                                                                                \
        if (bytes > 8 * kWidth) {                                                                       \
            SPRITELIB_VECTOR_FILL_ALIGNED(Vector, kWidth, Set1, StoreU, StoreA);                        \
            break;                                                                                      \
        }                                                                                               \
        unsigned char* const end_ = first + bytes;                                                      \
        const Vector v_ = Set1(static_cast<long long>(pattern));                                        \
        StoreU(reinterpret_cast<Vector*>(first), v_);                                                   \
        StoreU(reinterpret_cast<Vector*>(end_ - kWidth), v_);                                           \
        if (bytes > 2 * kWidth) {                                                                       \
            StoreU(reinterpret_cast<Vector*>(first + kWidth), v_);                                      \
            StoreU(reinterpret_cast<Vector*>(end_ - 2 * kWidth), v_);                                   \
        }                                                                                               \
        if (bytes > 4 * kWidth) {                                                                       \
            StoreU(reinterpret_cast<Vector*>(first + 2 * kWidth), v_);                                  \
            StoreU(reinterpret_cast<Vector*>(first + 3 * kWidth), v_);                                  \
            StoreU(reinterpret_cast<Vector*>(end_ - 3 * kWidth), v_);                                   \
            StoreU(reinterpret_cast<Vector*>(end_ - 4 * kWidth), v_);                                   \
        }                                                                                               \
    } while (0)

// The two long fills a vector span path provides (see row_kernels_body.h):
// Store_Long inside the row loops, Fill_Long for a call per span.
#define SPRITELIB_VECTOR_SPAN_PATH(Vector, kWidth, Set1, StoreU, StoreA)                                  \
    constexpr std::size_t kShortBytes = 64;                                                             \
    __attribute__((always_inline)) inline void Store_Long(unsigned char* first, std::size_t bytes,      \
                                                          std::uint64_t pattern) {                      \
        SPRITELIB_VECTOR_FILL_ALIGNED(Vector, kWidth, Set1, StoreU, StoreA);                            \
    }                                                                                                   \
    void Fill_Long(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {                    \
        SPRITELIB_VECTOR_FILL_FROM_ENDS(Vector, kWidth, Set1, StoreU, StoreA);                          \
    }
