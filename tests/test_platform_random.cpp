// SPDX-License-Identifier: Zlib
// The C library's rand sequence as the browser build draws it (LibcRandom)
// against the desktop C library's own: the start spots of a seeded game, and
// so every trace, depend on the two agreeing draw for draw.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/LibcRandom.h"

#ifdef __GLIBC__
TEST(LibcRandom, DrawsWhatTheDesktopLibraryDraws) {
    // 0 is taken as 1; 20 and 7 are the seeds of the committed scripts and
    // the bot's test; the top bit and all ones check the signed seeding.
    const unsigned int seeds[] = {0u, 1u, 7u, 20u, 12345u, 0x80000000u, 0xFFFFFFFFu};
    for (unsigned int seed : seeds) {
        SCOPED_TRACE(seed);
        Osp::LibcRandom ours(seed);
        std::srand(seed);
        for (int i = 0; i < 2000; ++i) {
            const int expected = std::rand();
            const int actual = ours.Next();
            ASSERT_EQ(expected, actual) << "draw " << i;
        }
    }
}

TEST(LibcRandom, SeedingAgainStartsTheSequenceOver) {
    Osp::LibcRandom r(20);
    const int first = r.Next();
    r.Next();
    r.Seed(20);
    EXPECT_EQ(first, r.Next());
}
#endif
