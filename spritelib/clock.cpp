// SPDX-License-Identifier: Zlib
// clock.cpp: the frame clock, in milliseconds from a monotonic source.
//
// The readings are 32-bit and wrap after about 49 days; all differences are
// taken in unsigned 32-bit arithmetic, so a wrap between two readings is
// harmless.
#include <chrono>

#include "spritelib.h"

unsigned int start_clock_count = 0;

namespace {

unsigned int Monotonic_Milliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<unsigned int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

unsigned int (*g_source)() = Monotonic_Milliseconds;

}  // namespace

void Set_Clock_Source(unsigned int (*source)()) {
    g_source = source ? source : Monotonic_Milliseconds;
}

unsigned int Get_Clock() { return g_source(); }

unsigned int Start_Clock() {
    start_clock_count = Get_Clock();
    return start_clock_count;
}

unsigned int Wait_Clock(unsigned long count) {
    const unsigned int span = static_cast<unsigned int>(count);
    while (Get_Clock() - start_clock_count < span) {
    }
    return Get_Clock();
}
