// SPDX-License-Identifier: Zlib
// span_path_sse2.cpp: the span path of every x86-64 CPU: long spans by
// 16-byte stores.
#if defined(__x86_64__) || defined(__i386__)
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "row_kernels.h"
#include "span_short.h"
#include "span_stores.h"

namespace {
SPRITELIB_VECTOR_SPAN_PATH(__m128i, 16, _mm_set1_epi64x, _mm_storeu_si128, _mm_store_si128)
}  // namespace

#include "row_kernels_body.h"

namespace spritelib_detail {
const Row_Kernels kSse2Kernels = SPRITELIB_ROW_KERNELS;
}
#endif
