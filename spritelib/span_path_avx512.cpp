// SPDX-License-Identifier: Zlib
// span_path_avx512.cpp: the span path of CPUs with AVX-512: long spans by
// 64-byte stores, one cache line each. Everything after the pragma is
// compiled for AVX-512 and has internal linkage (see row_kernels_body.h); it
// runs only where the CPU reports AVX-512.
#if defined(__x86_64__) || defined(__i386__)
#include <cstddef>
#include <cstdint>

#include <immintrin.h>

#include "row_kernels.h"
#include "span_short.h"
#include "span_stores.h"

#pragma GCC target("avx512f")
// clang takes the target from an attribute on each function instead.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#endif

namespace {
SPRITELIB_VECTOR_SPAN_PATH(__m512i, 64, _mm512_set1_epi64, _mm512_storeu_si512, _mm512_store_si512)
}  // namespace

#include "row_kernels_body.h"

namespace spritelib_detail {
const Row_Kernels kAvx512Kernels = SPRITELIB_ROW_KERNELS;
}
#ifdef __clang__
#pragma clang attribute pop
#endif
#endif
