// SPDX-License-Identifier: Zlib
// The clipped raster operations under hostile arguments: seeded random
// cases, 100 000 per operation, with arguments anywhere in the int range,
// random clip rectangles and screens framed by guard pixels. Nothing may be
// written outside the clip rectangle nor read outside the screen, and what
// is written must be what the operation promises.
//
// TARVIK_FUZZ_SEED picks another seed (any run prints the one it used);
// TARVIK_FUZZ_CASES another number of cases per operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "tests/test_spritelib_hostile.h"
#include "tests/test_spritelib_support.h"

namespace {

using hostile::Op;

long Cases_Per_Operation() {
    const char* env = std::getenv("TARVIK_FUZZ_CASES");
    if (env && *env) {
        const long n = std::strtol(env, nullptr, 10);
        if (n > 0) return n;
    }
    return spritelib_test::kFuzzCases;
}

std::vector<Op> All_Operations() {
    std::vector<Op> ops;
    for (int i = 0; i < static_cast<int>(Op::kCount); ++i) ops.push_back(static_cast<Op>(i));
    return ops;
}

// Every clipped operation on every span path the machine has: the paths
// must give the same pixels, and none may write beside a span.
class HostileRaster : public testing::TestWithParam<std::tuple<Op, spritelib_detail::Span_Path>> {};

TEST_P(HostileRaster, KeepsItsContractForAnyArguments) {
    const Op op = std::get<0>(GetParam());
    const spritelib_test::ScopedSpanPath path(std::get<1>(GetParam()));
    // Each operation draws its own stream, so that adding an operation does
    // not change the cases of the others.
    const std::uint64_t seed = spritelib_test::Fuzz_Seed() + 7919u * static_cast<std::uint64_t>(op);
    RecordProperty("seed", std::to_string(spritelib_test::Fuzz_Seed()));
    spritelib_test::Int_Source source(seed);
    spritelib_test::ScopedClip restore;
    const long cases = Cases_Per_Operation();
    for (long i = 0; i < cases; ++i) {
        const hostile::Raster_Case c = hostile::Make_Case(source);
        const std::string fault = hostile::Run_Case(op, c);
        ASSERT_EQ(fault, "") << "case " << i << " of TARVIK_FUZZ_SEED=" << spritelib_test::Fuzz_Seed();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClippedOperation, HostileRaster,
                         testing::Combine(testing::ValuesIn(All_Operations()),
                                          testing::ValuesIn(spritelib_test::Span_Paths())),
                         [](const testing::TestParamInfo<std::tuple<Op, spritelib_detail::Span_Path>>& info) {
                             return std::string(hostile::Op_Name(std::get<0>(info.param))) + "_" +
                                    spritelib_test::Span_Path_Test_Name(std::get<1>(info.param));
                         });

// Clip_Line alone touches no buffer, so its rectangle may lie anywhere in
// the int range; its results must still be exact.
TEST(HostileClipLine, IsExactForAClipRectangleAnywhere) {
    const std::uint64_t seed = spritelib_test::Fuzz_Seed() + 104729u;
    spritelib_test::Int_Source source(seed);
    spritelib_test::ScopedClip restore;
    const long cases = Cases_Per_Operation();
    // Half of all coordinates at the far ends of the range, where the
    // products of the clipping exceed 64 bits.
    constexpr int kFar[] = {INT_MIN, INT_MIN + 1, -(1 << 30), 0, 1 << 30, INT_MAX - 1, INT_MAX};
    const auto pick = [&] {
        return (source.Raw() & 1) ? kFar[source.Raw() % (sizeof kFar / sizeof kFar[0])] : source.Next();
    };
    for (long i = 0; i < cases; ++i) {
        hostile::Raster_Case c = hostile::Make_Case(source);
        for (int& v : c.v) v = pick();
        const int xs[2] = {pick(), pick()};
        const int ys[2] = {pick(), pick()};
        c.minX = std::min(xs[0], xs[1]);
        c.maxX = std::max(xs[0], xs[1]);
        c.minY = std::min(ys[0], ys[1]);
        c.maxY = std::max(ys[0], ys[1]);
        const std::string fault = hostile::Run_Case(Op::ClipLine, c);
        ASSERT_EQ(fault, "") << "case " << i << " of TARVIK_FUZZ_SEED=" << spritelib_test::Fuzz_Seed();
    }
}

// The checks themselves must see the faults they are there for: a write one
// pixel outside the clip rectangle, a wrong colour and a pixel the
// operation does not cover.
TEST(HostileRasterChecks, SeeAStrayWriteAWrongColourAndAnUncoveredPixel) {
    hostile::Raster_Case c = hostile::Screen_Case(10, 8, 2, 1, 7, 6);
    c.color = 0x1234;
    spritelib_test::ScopedClip restore;
    hostile::Apply_Globals(c);
    struct Stray {
        int x, y, value;
        bool allowed;
        const char* expected;
    };
    const Stray strays[] = {
        {1, 3, 0x34, true, "outside the clip"},
        {-4, -4, 0x34, true, "outside the clip"},
        {3, 3, 0x35, true, "colour"},
        {3, 3, 0x34, false, "does not cover"},
    };
    for (const Stray& s : strays) {
        SCOPED_TRACE(s.expected);
        auto field = hostile::detail::Writer_Field<std::uint8_t>(c);
        field.At(s.x, s.y) = static_cast<std::uint8_t>(s.value);
        hostile::detail::Fault fault;
        long count = 0;
        hostile::detail::Check_Writes(c, field, fault, count, [&](int, int) { return s.allowed; });
        EXPECT_EQ(count, 1);
        EXPECT_NE(fault.Text().find(s.expected), std::string::npos) << fault.Text();
    }
}

// The clipping model agrees with cases worked out by hand, so that the random
// comparison against it means something.
TEST(HostileRasterChecks, TheClippingModelGivesTheHandWorkedCases) {
    spritelib_test::ScopedClip restore;
    const hostile::Raster_Case c = hostile::Screen_Case(400, 240, 0, 0, 399, 239);
    hostile::Apply_Globals(c);
    struct Example {
        int in[4];
        int visible;
        int out[4];
    };
    const Example examples[] = {
        {{10, 10, 20, 20}, 1, {10, 10, 20, 20}},
        {{-10, -10, -5, 300}, 0, {-10, -10, -5, 300}},
        {{-10, 100, 410, 100}, 1, {0, 100, 399, 100}},
        {{200, -20, 200, 260}, 1, {200, 0, 200, 239}},
        {{-20, -20, 420, 260}, 1, {11, 0, 387, 239}},
        {{420, 260, -20, -20}, 1, {387, 239, 11, 0}},
        {{-10, 5, 5, -10}, 0, {-10, 5, 5, -10}},
    };
    for (const Example& e : examples) {
        int p[4] = {e.in[0], e.in[1], e.in[2], e.in[3]};
        EXPECT_EQ(hostile::detail::Model_Clip{c}.Run(p[0], p[1], p[2], p[3]), e.visible);
        EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>(e.out, e.out + 4));
    }
}

}  // namespace
