// SPDX-License-Identifier: Zlib
// alloc.cpp: the one place the library allocates, so that tests can make an
// allocation fail and watch the caller leave its data intact.
#include <cstdlib>

#include "spritelib_internal.h"

namespace spritelib_detail {

namespace {
int g_allocationsBeforeFailure = -1;  // negative: never fail
}

void* Lib_Malloc(std::size_t bytes) {
    if (g_allocationsBeforeFailure == 0) return nullptr;
    if (g_allocationsBeforeFailure > 0) --g_allocationsBeforeFailure;
    return std::malloc(bytes);
}

void Fail_Allocations_After(int successes) { g_allocationsBeforeFailure = successes; }

}  // namespace spritelib_detail
