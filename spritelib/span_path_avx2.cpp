// SPDX-License-Identifier: Zlib
// span_path_avx2.cpp: the span path of CPUs with AVX2: long spans by 32-byte
// stores. Everything after the pragma is compiled for AVX2 and has internal
// linkage (see row_kernels_body.h); it runs only where the CPU reports AVX2.
#if defined(__x86_64__) || defined(__i386__)
#include <cstddef>
#include <cstdint>

#include <immintrin.h>

#include "row_kernels.h"
#include "span_short.h"
#include "span_stores.h"

#pragma GCC target("avx2")
// clang takes the target from an attribute on each function instead.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#endif

namespace {
SPRITELIB_VECTOR_SPAN_PATH(__m256i, 32, _mm256_set1_epi64x, _mm256_storeu_si256, _mm256_store_si256)
}  // namespace

#include "row_kernels_body.h"

namespace spritelib_detail {
const Row_Kernels kAvx2Kernels = SPRITELIB_ROW_KERNELS;
}
#ifdef __clang__
#pragma clang attribute pop
#endif
#endif
