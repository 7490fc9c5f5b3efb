// SPDX-License-Identifier: Zlib
// fuzz_raster.cpp: libFuzzer target over the clipped raster operations.
//
// The input's first byte picks the operation; the rest become the case (the
// screen, the clip rectangle, the six int arguments, the colour), read four
// or eight bytes at a time, zero once the input runs out. The properties are
// those of the randomised tests (tests/test_spritelib_hostile.h): nothing
// written outside the clip rectangle, nothing read outside the screen, the
// documented results. A broken property aborts with its description; a
// stray access is AddressSanitizer's to report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/test_spritelib_hostile.h"

namespace {

class Byte_Source {
public:
    Byte_Source(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    int Next() { return static_cast<int>(static_cast<std::uint32_t>(Take(4))); }
    std::uint64_t Raw() { return Take(8); }

private:
    std::uint64_t Take(std::size_t n) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n && m_pos < m_size; ++i) v |= std::uint64_t(m_data[m_pos++]) << (8 * i);
        return v;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto op = static_cast<hostile::Op>(data[0] % static_cast<int>(hostile::Op::kCount));
    Byte_Source source(data + 1, size - 1);
    const hostile::Raster_Case c = hostile::Make_Case(source);
    const std::string fault = hostile::Run_Case(op, c);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
