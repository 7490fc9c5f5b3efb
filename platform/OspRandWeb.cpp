// SPDX-License-Identifier: Zlib
// OspRandWeb.cpp: srand and rand for the browser build, linked in place of
// its C library's own, which draws another sequence than the desktop's: the
// same seed must give the same game in both (LibcRandom.h).
#include <cstdlib>

#include "platform/LibcRandom.h"

namespace {
Osp::LibcRandom& Generator() {
    static Osp::LibcRandom generator;
    return generator;
}
}  // namespace

extern "C" {
void srand(unsigned int seed) { Generator().Seed(seed); }
int rand(void) { return Generator().Next(); }
}
