// SPDX-License-Identifier: Zlib
// The span fill on every path the machine runs: every length from nothing to
// several vectors, at every start within a cache line, for 8- and 16-bit
// pixels. The span must hold the colour and the bytes on either side must be
// untouched. The fillers' own tests run on every path as well; this one
// reaches the lengths and alignments where the overlapping stores meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "spritelib/span_fill.h"
#include "tests/test_spritelib_support.h"

namespace {

using spritelib_detail::Span_Path;

class SpanFill : public spritelib_test::OnEverySpanPath {};
SPRITELIB_ON_EVERY_SPAN_PATH(SpanFill);

constexpr std::size_t kMargin = 80;     // guard bytes on each side, wider than any store
constexpr std::size_t kLongest = 600;   // bytes: past the eight-vector cases of AVX-512
constexpr unsigned char kGuard = 0x5A;

// Fills `bytes` from `offset` bytes into a guarded, 64-byte aligned block
// with `pattern`, and says what went wrong, or nothing.
template <typename Pixel>
std::string Fill_And_Check(std::size_t offset, std::size_t count, Pixel value) {
    alignas(64) static unsigned char block[kMargin + 64 + kLongest + kMargin];
    std::memset(block, kGuard, sizeof block);
    unsigned char* first = block + kMargin + offset;
    spritelib_detail::Fill_Pixels<Pixel>(spritelib_detail::Current_Span_Kernels(), reinterpret_cast<Pixel*>(first),
                                         count, value);
    const std::size_t bytes = count * sizeof(Pixel);
    for (std::size_t i = 0; i < sizeof block; ++i) {
        const unsigned char* p = block + i;
        const bool inside = p >= first && p < first + bytes;
        unsigned char want = kGuard;
        if (inside) {
            Pixel pixel = value;
            unsigned char pixelBytes[sizeof(Pixel)];
            std::memcpy(pixelBytes, &pixel, sizeof pixel);
            want = pixelBytes[static_cast<std::size_t>(p - first) % sizeof(Pixel)];
        }
        if (*p != want)
            return std::string(inside ? "wrong byte inside" : "byte written beside") + " the span at " +
                   std::to_string(static_cast<long>(p - first));
    }
    return "";
}

TEST_P(SpanFill, WritesExactlyTheSpanAtEveryLengthAndAlignment) {
    for (std::size_t offset = 0; offset < 64; ++offset) {
        for (std::size_t count = 0; count <= kLongest; ++count) {
            const std::string fault = Fill_And_Check<std::uint8_t>(offset, count, 0xC3);
            ASSERT_EQ(fault, "") << count << " bytes from " << offset << " past a line boundary";
        }
    }
}

TEST_P(SpanFill, KeepsSixteenBitPixelsInPhaseFromAnyStart) {
    // An odd start too: a 16-bit buffer is addressed from its first pixel,
    // wherever that lies, and the aligned stores must not swap the bytes.
    for (std::size_t offset = 0; offset < 64; ++offset) {
        for (std::size_t count = 0; count <= kLongest / 2; ++count) {
            const std::string fault = Fill_And_Check<std::uint16_t>(offset, count, 0x12F0);
            ASSERT_EQ(fault, "") << count << " pixels from " << offset << " past a line boundary";
        }
    }
}

TEST(SpanPaths, TheLibraryStartsOnTheWidestPathTheMachineRuns) {
    const std::vector<Span_Path>& paths = spritelib_detail::Runnable_Span_Paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), Span_Path::kPortable);
    EXPECT_EQ(spritelib_detail::Current_Span_Path(), paths.back());
    RecordProperty("span_path", spritelib_detail::Span_Path_Name(paths.back()));
}

TEST(SpanPaths, EachRowHasItsOwnIdNameAndKernels) {
    // A row copied for a new path and not fully changed would run another
    // path's code under the new name, and every test on it would pass.
    std::set<std::string> ids, names;
    std::set<const spritelib_detail::Row_Kernels*> kernels;
    for (Span_Path path : spritelib_detail::Runnable_Span_Paths()) {
        spritelib_test::ScopedSpanPath on(path);
        SCOPED_TRACE(spritelib_detail::Span_Path_Id(path));
        EXPECT_EQ(spritelib_detail::Current_Span_Path(), path);
        EXPECT_TRUE(ids.insert(spritelib_detail::Span_Path_Id(path)).second);
        EXPECT_TRUE(names.insert(spritelib_detail::Span_Path_Name(path)).second);
        EXPECT_TRUE(kernels.insert(&spritelib_detail::Current_Span_Kernels()).second);
    }
}

}  // namespace
