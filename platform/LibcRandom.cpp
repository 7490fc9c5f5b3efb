// SPDX-License-Identifier: Zlib
// LibcRandom.cpp: the C library's srand / rand sequence (LibcRandom.h).
#include "platform/LibcRandom.h"

namespace Osp {

void LibcRandom::Seed(unsigned int seed) {
    std::int32_t word = seed == 0 ? 1 : static_cast<std::int32_t>(seed);
    m_table[0] = static_cast<std::uint32_t>(word);
    // Park and Miller's minimal standard generator, 16807 x mod (2^31 - 1),
    // by Schrage's method so that nothing overflows 32 bits.
    for (int i = 1; i < 31; ++i) {
        const std::int32_t hi = word / 127773;
        const std::int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        m_table[i] = static_cast<std::uint32_t>(word);
    }
    for (int i = 31; i < 34; ++i) m_table[i] = m_table[i - 31];
    m_index = 0;
    for (int i = 0; i < 310; ++i) Next();
}

int LibcRandom::Next() {
    // The table holds the last 34 words; the slot about to be overwritten
    // is the one 34 back, so i-31 and i-3 sit 3 and 31 slots ahead of it.
    const std::uint32_t next = m_table[(m_index + 3) % 34] + m_table[(m_index + 31) % 34];
    m_table[m_index] = next;
    m_index = (m_index + 1) % 34;
    return static_cast<int>(next >> 1);
}

}  // namespace Osp
