// SPDX-License-Identifier: Zlib
// Offscreen bitmaps (create, destroy, copy, draw, scroll, flip) and the
// error log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spritelib/spritelib.h"
#include "spritelib/spritelib_internal.h"
#include "tests/test_spritelib_support.h"

namespace {

// Makes the library's allocations fail after `successes` more, for the
// life of the scope.
class FailingAllocations {
public:
    // The countdown lives in the library, not in this object. With 0 the very next allocation
    // fails.
    explicit FailingAllocations(int successes) { spritelib_detail::Fail_Allocations_After(successes); }
    // Ends the failing, also when an assertion leaves the test early; otherwise later tests would
    // have their allocations refused.
    ~FailingAllocations() { spritelib_detail::Fail_Allocations_After(-1); }
    // A copy going out of scope would end the failing while the first object still counted on it.
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// A bitmap record that is always released, whatever the test did to it.
struct Bitmap {
    // A null pixels pointer is what the destructor reads as nothing to release, so the record must
    // be zeroed before any test touches it.
    Bitmap() { std::memset(&image, 0, sizeof image); }
    ~Bitmap() {
        // Destroy_Bitmap zeroes the record, so a bitmap the test has already destroyed is skipped
        // here.
        if (image.pixels) Destroy_Bitmap(&image);
    }
    // Two copies would hold the same pixels pointer and release it twice.
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    BITMAP_IMAGE_TYP image;
};

// Writes rows of pixel values into an 8-bit bitmap, row by row.
void Fill_Rows8(BITMAP_IMAGE_TYP& b, const std::vector<std::vector<int>>& rows) {
    // Rows start at multiples of the bitmap's width, not of the row's length, and nothing checks
    // bounds: the rows given must fit the bitmap. A shorter row leaves the rest of its line
    // unchanged.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            b.pixels[r * static_cast<std::size_t>(b.width) + c] = static_cast<unsigned char>(rows[r][c]);
}

// The reverse of Fill_Rows8, one byte per pixel, so for 8-bit bitmaps only. Returning int values
// lets a failed comparison print numbers.
std::vector<std::vector<int>> Rows8(const BITMAP_IMAGE_TYP& b) {
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(b.height));
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c) rows[r].push_back(b.pixels[r * b.width + c]);
    return rows;
}

// For 16-bit bitmaps: an index counts pixels, not bytes, so row r starts at r * width.
std::uint16_t* Words(BITMAP_IMAGE_TYP& b) { return reinterpret_cast<std::uint16_t*>(b.pixels); }

TEST(CreateBitmap, SetsTheRecordUpWithAClearedBlock) {
    Bitmap b;
    // Filling the record with a non-zero pattern means that state, flags and the rest pass only if
    // Create_Bitmap really writes them.
    std::memset(&b.image, 0x5A, sizeof b.image);
    // The pattern must not stay in the pointer: if creation failed, the destructor would pass it
    // to Destroy_Bitmap.
    b.image.pixels = nullptr;
    EXPECT_EQ(Create_Bitmap(&b.image, 5, 6, 10, 4, 16), 1);
    EXPECT_EQ(b.image.state, 1);
    EXPECT_EQ(b.image.flags, 0);
    EXPECT_EQ((std::vector<int>{b.image.x, b.image.y, b.image.width, b.image.height, b.image.bitsPerPixel}),
              (std::vector<int>{5, 6, 10, 4, 16}));
    // 10 wide by 4 high at 2 bytes a pixel is 80; the 8-bit bitmap below is 3 * 7 * 1 = 21.
    EXPECT_EQ(b.image.byteCount, 80);
    ASSERT_NE(b.image.pixels, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(b.image.pixels, b.image.pixels + 80), std::vector<unsigned char>(80, 0));

    Bitmap eight;
    EXPECT_EQ(Create_Bitmap(&eight.image, 0, 0, 3, 7, 8), 1);
    EXPECT_EQ(eight.image.byteCount, 21);
}

TEST(CreateBitmap, AFailedAllocationLeavesTheRecordAsItWas) {
    Bitmap b;
    // Marker values that differ from the arguments passed below, so a field written before the
    // failure would show.
    b.image.x = 11;
    b.image.width = 12;
    b.image.state = 3;
    {
        // The inner scope ends the failing at its brace, so the refusals further down come from
        // the sizes themselves.
        FailingAllocations fail(0);
        EXPECT_EQ(Create_Bitmap(&b.image, 1, 2, 10, 10, 8), 0);
    }
    EXPECT_EQ(b.image.pixels, nullptr);
    EXPECT_EQ((std::vector<int>{b.image.x, b.image.width, b.image.state}), (std::vector<int>{11, 12, 3}));
    // Sizes no block can have are refused in the same way.
    EXPECT_EQ(Create_Bitmap(&b.image, 1, 2, -10, 10, 8), 0);
    // 100000 * 100000 * 2 is 20,000,000,000 bytes, more than a 32-bit int can hold, so the size
    // has to be checked before it is narrowed.
    EXPECT_EQ(Create_Bitmap(&b.image, 1, 2, 100000, 100000, 16), 0);
    EXPECT_EQ(b.image.pixels, nullptr);
    EXPECT_EQ(b.image.width, 12);
}

TEST(DestroyBitmap, ClearsTheRecordAndRefusesASecondTime) {
    Bitmap b;
    ASSERT_EQ(Create_Bitmap(&b.image, 5, 6, 10, 4, 8), 1);
    // Gives the flags a non-zero value, so that their clearing is tested too.
    b.image.flags = BITMAP_FLAG_DRAWABLE;
    EXPECT_EQ(Destroy_Bitmap(&b.image), 1);
    BITMAP_IMAGE_TYP zero;
    std::memset(&zero, 0, sizeof zero);
    // Compares raw bytes, which is why zero is filled with memset: padding counts as well as the
    // fields.
    EXPECT_EQ(std::memcmp(&b.image, &zero, sizeof zero), 0);
    EXPECT_EQ(Destroy_Bitmap(&b.image), 0);
    EXPECT_EQ(Destroy_Bitmap(nullptr), 0);
}

TEST(CopyBitmap, CopiesARectangleRowByRowInEachBitmapsOwnWidth) {
    Bitmap source, dest;
    ASSERT_EQ(Create_Bitmap(&source.image, 0, 0, 4, 3, 8), 1);
    ASSERT_EQ(Create_Bitmap(&dest.image, 0, 0, 6, 4, 8), 1);
    Fill_Rows8(source.image, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    // Column 1, row 1 of the source is offset 1 * 4 + 1 = 5, the value 6; it lands at offset 1 * 6
    // + 3 = 9. The widths differ so that using one bitmap's width for both would misplace the
    // second row.
    EXPECT_EQ(Copy_Bitmap(&dest.image, 3, 1, &source.image, 1, 1, 2, 2), 1);
    EXPECT_EQ(Rows8(dest.image), (std::vector<std::vector<int>>{
                                     {0, 0, 0, 0, 0, 0}, {0, 0, 0, 6, 7, 0}, {0, 0, 0, 10, 11, 0}, {0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(Rows8(source.image), (std::vector<std::vector<int>>{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}));

    // 16-bit pixels move as whole words.
    Bitmap s16, d16;
    ASSERT_EQ(Create_Bitmap(&s16.image, 0, 0, 3, 2, 16), 1);
    ASSERT_EQ(Create_Bitmap(&d16.image, 0, 0, 2, 2, 16), 1);
    // Each word has different high and low bytes, such as 0x2201 for pixel 1, so swapped or
    // half-copied words show up.
    for (int i = 0; i < 6; ++i) Words(s16.image)[i] = static_cast<std::uint16_t>(0x1100 * (i + 1) + i);
    EXPECT_EQ(Copy_Bitmap(&d16.image, 0, 0, &s16.image, 1, 0, 2, 2), 1);
    EXPECT_EQ((std::vector<std::uint16_t>(Words(d16.image), Words(d16.image) + 4)),
              (std::vector<std::uint16_t>{0x2201, 0x3302, 0x5504, 0x6605}));

    EXPECT_EQ(Copy_Bitmap(nullptr, 0, 0, &source.image, 0, 0, 1, 1), 0);
    EXPECT_EQ(Copy_Bitmap(&dest.image, 0, 0, nullptr, 0, 0, 1, 1), 0);
}

TEST(DrawBitmap, CopiesOpaqueOrSkipsColourZeroAtItsPosition) {
    struct Case {
        const char* what;
        int transparent;
        std::vector<int> row0, row1;  // buffer columns 0..5 of rows 1 and 2 after drawing
    };
    // The bitmap 0 7 0 9 / 3 0 0 4 at (1, 1) over a buffer of ones.
    const Case cases[] = {
        {"transparent", 1, {1, 1, 7, 1, 9, 1}, {1, 3, 1, 1, 4, 1}},
        {"opaque", 0, {1, 0, 7, 0, 9, 1}, {1, 3, 0, 0, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap b;
        ASSERT_EQ(Create_Bitmap(&b.image, 1, 1, 4, 2, 8), 1);
        Fill_Rows8(b.image, {{0, 7, 0, 9}, {3, 0, 0, 4}});
        // Wider than the 4-pixel bitmap, so drawing must step from row to row by the pitch and not
        // by the bitmap's width.
        const int pitch = 8;
        std::vector<unsigned char> buffer(pitch * 4, 1);
        // Create_Bitmap leaves the flags at 0, so the draw is refused and must not touch the
        // buffer.
        EXPECT_EQ(Draw_Bitmap(&b.image, buffer.data(), pitch, c.transparent), 0);  // not drawable yet
        EXPECT_EQ(buffer, std::vector<unsigned char>(pitch * 4, 1));
        b.image.flags |= BITMAP_FLAG_DRAWABLE;
        EXPECT_EQ(Draw_Bitmap(&b.image, buffer.data(), pitch, c.transparent), 1);
        std::vector<unsigned char> expected(pitch * 4, 1);
        // Columns 6 and 7 keep the value 1, which also catches drawing past the right edge. In the
        // transparent case 0 7 0 9 placed at column 1 gives 1 1 7 1 9 1.
        for (int x = 0; x < 6; ++x) {
            expected[1 * pitch + x] = static_cast<unsigned char>(c.row0[x]);
            expected[2 * pitch + x] = static_cast<unsigned char>(c.row1[x]);
        }
        EXPECT_EQ(buffer, expected);

        // The same in 16 bits: the pitch is in bytes, halved to pixels.
        Bitmap w;
        ASSERT_EQ(Create_Bitmap(&w.image, 1, 1, 4, 2, 16), 1);
        // The same picture with each value v written as v * 0x0101, 7 becoming 0x0707, so the
        // 8-bit expectation can be reused.
        const std::uint16_t big[] = {0, 0x0707, 0, 0x0909, 0x0303, 0, 0, 0x0404};
        std::memcpy(w.image.pixels, big, sizeof big);
        std::vector<std::uint16_t> buffer16(8 * 4, 1);
        unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer16.data());
        EXPECT_EQ(Draw_Bitmap16(&w.image, bytes, 16, c.transparent), 0);
        w.image.flags = BITMAP_FLAG_DRAWABLE;
        EXPECT_EQ(Draw_Bitmap16(&w.image, bytes, 16, c.transparent), 1);
        for (int i = 0; i < 32; ++i) {
            const int v = expected[i];
            // No bitmap pixel has the value 1, so a 1 marks untouched background, which is plain 1
            // in the 16-bit buffer and not 0x0101.
            EXPECT_EQ(buffer16[i], v == 1 ? 1 : v * 0x0101) << "pixel " << i;
        }
    }
    EXPECT_EQ(Draw_Bitmap(nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(Draw_Bitmap16(nullptr, nullptr, 0, 1), 0);
}

// Column x moves to (x + dx) modulo the width. For width 5, dx 2 puts the 1 in column 2, dx -2
// puts it in column 3, 7 acts like 2, and 5 or -10 are whole turns that change nothing.
TEST(ScrollBitmap, RotatesColumnsWithWrapAround) {
    struct Case {
        int dx;
        std::vector<int> row;
    };
    const Case cases[] = {
        {2, {4, 5, 1, 2, 3}},  {-2, {3, 4, 5, 1, 2}}, {7, {4, 5, 1, 2, 3}}, {-7, {3, 4, 5, 1, 2}},
        {5, {1, 2, 3, 4, 5}},  {-10, {1, 2, 3, 4, 5}}, {1, {5, 1, 2, 3, 4}}, {4, {2, 3, 4, 5, 1}},
        {-4, {5, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx);
        Bitmap b;
        ASSERT_EQ(Create_Bitmap(&b.image, 0, 0, 5, 2, 8), 1);
        Fill_Rows8(b.image, {{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}});
        EXPECT_EQ(Scroll_Bitmap(&b.image, c.dx, 9), 1);
        std::vector<int> second;
        // The second row holds ten times the first, so each row must wrap within itself and not
        // into its neighbour.
        for (int v : c.row) second.push_back(v * 10);
        EXPECT_EQ(Rows8(b.image), (std::vector<std::vector<int>>{c.row, second}));

        // 16-bit pixels move as words.
        Bitmap w;
        ASSERT_EQ(Create_Bitmap(&w.image, 0, 0, 5, 1, 16), 1);
        for (int i = 0; i < 5; ++i) Words(w.image)[i] = static_cast<std::uint16_t>(0x0101 * (i + 1));
        EXPECT_EQ(Scroll_Bitmap(&w.image, c.dx, 0), 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Words(w.image)[i], 0x0101 * c.row[i]) << "pixel " << i;
    }
}

TEST(ScrollBitmap, OnlyScrollsSidewaysAndLosesNothingOnFailure) {
    Bitmap b;
    ASSERT_EQ(Create_Bitmap(&b.image, 0, 0, 5, 1, 8), 1);
    Fill_Rows8(b.image, {{1, 2, 3, 4, 5}});
    const std::vector<std::vector<int>> start = {{1, 2, 3, 4, 5}};
    // A vertical amount alone is accepted but moves nothing; with both amounts 0 the call returns
    // 0.
    EXPECT_EQ(Scroll_Bitmap(&b.image, 0, 3), 1);
    EXPECT_EQ(Rows8(b.image), start);
    EXPECT_EQ(Scroll_Bitmap(&b.image, 0, 0), 0);
    EXPECT_EQ(Rows8(b.image), start);
    EXPECT_EQ(Scroll_Bitmap(nullptr, 2, 0), 0);
    {
        // Without its temporary copy the scroll would lose the wrapped
        // columns: it refuses and leaves the image as it was.
        FailingAllocations fail(0);
        EXPECT_EQ(Scroll_Bitmap(&b.image, 2, 0), 0);
    }
    EXPECT_EQ(Rows8(b.image), start);
}

TEST(FlipBitmap, TurnsTheRowsUpsideDown) {
    struct Case {
        std::string before, after;  // rows of 3 bytes
    };
    const Case cases[] = {
        {"AAABBBCCC", "CCCBBBAAA"},
        {"AAABBBCCCDDD", "DDDCCCBBBAAA"},
        {"abc", "abc"},
    };
    for (const Case& c : cases) {
        std::string block = c.before;
        // The flip works in place on the string's own bytes, with the height taken as the length
        // divided by 3. With an odd number of rows the middle one stays put, and a single row is
        // unchanged.
        EXPECT_EQ(Flip_Bitmap(reinterpret_cast<unsigned char*>(&block[0]), 3, static_cast<int>(block.size() / 3)), 1);
        EXPECT_EQ(block, c.after);
    }
    std::string block = "AAABBB";
    {
        FailingAllocations fail(0);
        EXPECT_EQ(Flip_Bitmap(reinterpret_cast<unsigned char*>(&block[0]), 3, 2), 0);
    }
    EXPECT_EQ(block, "AAABBB");
}

class ErrorLog : public testing::Test {
protected:
    void TearDown() override {
        // Closed before the removal, since some systems refuse to delete an open file.
        // Close_Error_File sets the pointer to null, so a log the test closed itself is not closed
        // twice.
        if (fp_error) std::fclose(fp_error);
        fp_error = nullptr;
        std::remove(m_path.c_str());
    }
    // Reads through a separate stream, so it sees only what has left the library's buffer for the
    // file.
    std::string Contents() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string m_path = spritelib_test::Temp_Path("error_log.txt");
};

TEST_F(ErrorLog, WritesFormattedMessagesAndClosesWithALastLine) {
    ASSERT_EQ(fp_error, nullptr);  // the library never opens one itself
    EXPECT_EQ(Write_Error("lost %d\n", 1), 0);
    EXPECT_EQ(Close_Error_File(), 0);

    // The test opens the log through the library's global pointer, and Close_Error_File then
    // closes it and clears the pointer.
    fp_error = std::fopen(m_path.c_str(), "w");
    ASSERT_NE(fp_error, nullptr);
    EXPECT_EQ(Write_Error("frame %d of %s: %.1f\n", 3, "bob", 2.5), 1);
    // Read while the log is still open: without a flush in Write_Error the text could still be in
    // the buffer.
    EXPECT_EQ(Contents(), "frame 3 of bob: 2.5\n");  // flushed at once
    EXPECT_EQ(Write_Error(nullptr), 0);
    EXPECT_EQ(Close_Error_File(), 1);
    EXPECT_EQ(fp_error, nullptr);
    // The null message above added nothing, and the closing line is set off by a newline of its
    // own.
    EXPECT_EQ(Contents(), "frame 3 of bob: 2.5\n\nClosing Error Output File.");
    EXPECT_EQ(Close_Error_File(), 0);
    EXPECT_EQ(Write_Error("after %d", 1), 0);
}

}  // namespace
