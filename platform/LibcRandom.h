// SPDX-License-Identifier: Zlib
// LibcRandom.h: the sequence the desktop's C library gives from srand and
// rand (GNU libc's default generator: an additive feedback generator over a
// table of 34 words, x[i] = x[i-3] + x[i-31] mod 2^32, after 310 discarded
// steps, each result x >> 1). The game draws its start spots with rand; a
// build on another C library (the browser's) uses this one, so that a seed
// gives the same spots everywhere.
#pragma once

#include <cstdint>

namespace Osp {

class LibcRandom {
public:
    explicit LibcRandom(unsigned int seed = 1) { Seed(seed); }
    // As srand: seed 0 is taken as 1.
    void Seed(unsigned int seed);
    // As rand: 0 .. 2^31 - 1.
    int Next();

private:
    std::uint32_t m_table[34] = {};
    int m_index = 0;  // where the next word goes, round the table
};

}  // namespace Osp
