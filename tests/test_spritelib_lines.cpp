// SPDX-License-Identifier: Zlib
// Colour packing, pixels, lines, clipping, spans and colour scans, checked
// pixel by pixel on screens framed by guard pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "spritelib/spritelib.h"
#include "tests/test_spritelib_support.h"

namespace {

using spritelib_test::GuardedScreen;
using spritelib_test::Rows;
using Screen8 = GuardedScreen<std::uint8_t>;
using Screen16 = GuardedScreen<std::uint16_t>;

TEST(ColourPacking, TakesTheTopBitsOfEachComponent) {
    struct Case {
        int r, g, b;
        unsigned short rgb565, rgb555;
    };
    const Case cases[] = {
        {255, 255, 255, 0xFFFF, 0x7FFF},
        {255, 0, 0, 0xF800, 0x7C00},
        {0, 255, 0, 0x07E0, 0x03E0},
        {0, 0, 255, 0x001F, 0x001F},
        {8, 4, 8, 0x0821, 0x0401},  // g = 4 has no bit in 5 green bits
        {8, 8, 8, 0x0841, 0x0421},
        {7, 3, 7, 0x0000, 0x0000},  // below the kept bits
        {256 + 8, 0, 0, 0x0800, 0x0400},  // out of range: only bits 3..7 count
        {-1, 0, 0, 0xF800, 0x7C00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.r << ", " << c.g << ", " << c.b << ")");
        EXPECT_EQ(RGB16Bit565(c.r, c.g, c.b), c.rgb565);
        EXPECT_EQ(RGB16Bit555(c.r, c.g, c.b), c.rgb555);
    }
}

TEST(DrawPixel, WritesOnePixelWithTheLowBitsOfTheColour) {
    Screen8 s8;
    EXPECT_EQ(Draw_Pixel(3, 1, 0x101, s8.Buffer(), s8.Pitch()), 1);
    EXPECT_EQ(s8.Picture(0, 0, 5, 3), Rows({".....", "...#.", "....."}));
    Screen16 s16;
    EXPECT_EQ(Draw_Pixel16(3, 1, 0x12345, s16.Buffer(), s16.Pitch()), 1);
    EXPECT_EQ(s16.At(3, 1), 0x2345);
    EXPECT_EQ(s16.CountNot(0), 1);
}

struct ClipCase {
    const char* what;
    int x0, y0, x1, y1;
    int visible;
    int cx0, cy0, cx1, cy1;  // the endpoints afterwards
};

void Expect_Clip(const ClipCase& c) {
    SCOPED_TRACE(c.what);
    int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    EXPECT_EQ(Clip_Line(x0, y0, x1, y1), c.visible);
    EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{c.cx0, c.cy0, c.cx1, c.cy1}));
}

TEST(ClipLine, MovesOutsideEndpointsOntoTheRectangle) {
    const ClipCase cases[] = {
        {"inside: unchanged", 10, 10, 20, 20, 1, 10, 10, 20, 20},
        {"on the edges: unchanged", 0, 0, 399, 239, 1, 0, 0, 399, 239},
        {"both left", -10, -10, -5, 300, 0, -10, -10, -5, 300},
        {"both below", 5, 240, 300, 500, 0, 5, 240, 300, 500},
        {"across", -10, 100, 410, 100, 1, 0, 100, 399, 100},
        {"down", 200, -20, 200, 260, 1, 200, 0, 200, 239},
        {"corner to corner", -20, -20, 420, 260, 1, 11, 0, 387, 239},
        {"corner to corner, reversed", 420, 260, -20, -20, 1, 387, 239, 11, 0},
        {"passes outside the corner", -10, 5, 5, -10, 0, -10, 5, 5, -10},
        {"one end inside", 100, 100, 500, 100, 1, 100, 100, 399, 100},
        {"one end inside, above", 100, 100, 100, -50, 1, 100, 100, 100, 0},
        // The first endpoint's crossing at -1.5 is lifted onto row 0; the
        // same segment reversed clips its second endpoint without the half
        // and misses.
        {"first endpoint rounds onto the edge", -1, 2, 1, -5, 1, 0, 0, 0, 0},
        {"second endpoint does not", 1, -5, -1, 2, 0, 1, -5, -1, 2},
        // Products far beyond 32 bits.
        {"int extremes across", INT_MIN, 100, INT_MAX, 100, 1, 0, 100, 399, 100},
        {"int extremes down", 200, INT_MIN, 200, INT_MAX, 1, 200, 0, 200, 239},
        {"int extremes diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 0, 0, 239, 239},
        {"int extremes shallow", INT_MIN, 0, INT_MAX, 239, 1, 0, 119, 399, 120},
        // x + y = -1 misses the rectangle by a pixel, but both crossings
        // are corners, land on -1 and are lifted onto 0 by the half.
        {"int extremes, lifted onto the corner", INT_MIN, INT_MAX, INT_MAX, INT_MIN, 1, 0, 0, 0, 0},
        {"int extremes missing", INT_MIN, INT_MAX - 2, INT_MAX - 2, INT_MIN, 0, INT_MIN,
         INT_MAX - 2, INT_MAX - 2, INT_MIN},
    };
    for (const ClipCase& c : cases) Expect_Clip(c);
}

TEST(ClipLine, FollowsTheClipRectangle) {
    const spritelib_test::ScopedClip clip(10, 20, 19, 29);
    const ClipCase cases[] = {
        {"across", 0, 25, 100, 25, 1, 10, 25, 19, 25},
        {"diagonal", 0, 10, 40, 50, 1, 10, 20, 19, 29},
        // y = x + 15 from one extreme to the other: the products exceed
        // 64 bits once the rectangle is away from the origin.
        {"far away, products beyond 64 bits", INT_MIN, INT_MIN + 15, INT_MAX - 15, INT_MAX, 1, 10,
         25, 14, 29},
        // y = x passes below-left of the rectangle: the corner fallback lands
        // on (10, 10), outside it.
        {"far away, missing", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, INT_MIN, INT_MIN, INT_MAX,
         INT_MAX},
    };
    for (const ClipCase& c : cases) Expect_Clip(c);
}

TEST(DrawLine, StepsTheErrorTermFromTheFirstEndpoint) {
    struct Case {
        int x0, y0, x1, y1;
        std::string picture;  // columns 0..5, rows 0..4
    };
    const Case cases[] = {
        {0, 0, 4, 2, Rows({"#.....", ".##...", "...##.", "......", "......"})},
        // Reversed, the same error rule picks other pixels.
        {4, 2, 0, 0, Rows({"##....", "..##..", "....#.", "......", "......"})},
        {0, 0, 2, 4, Rows({"#.....", ".#....", ".#....", "..#...", "..#...", })},
        {3, 3, 0, 0, Rows({"#.....", ".#....", "..#...", "...#..", "......"})},  // dx == dy
        {5, 1, 0, 1, Rows({"......", "######", "......", "......", "......"})},
        {2, 4, 2, 0, Rows({"..#...", "..#...", "..#...", "..#...", "..#..."})},
        {1, 1, 1, 1, Rows({"......", ".#....", "......", "......", "......"})},  // one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x0 << ", " << c.y0 << ")-(" << c.x1 << ", " << c.y1 << ")");
        Screen8 s8;
        EXPECT_EQ(Draw_Line(c.x0, c.y0, c.x1, c.y1, 1, s8.Buffer(), s8.Pitch()), 1);
        EXPECT_EQ(s8.Picture(0, 0, 6, 5), c.picture);
        Screen16 s16;
        EXPECT_EQ(Draw_Line16(c.x0, c.y0, c.x1, c.y1, 1, s16.Buffer(), s16.Pitch()), 1);
        EXPECT_EQ(s16.Picture(0, 0, 6, 5), c.picture);
    }
}

TEST(DrawLine16, AnOddPitchLosesItsLastByte) {
    // Pitch 801 bytes is a row of 400 pixels.
    std::vector<std::uint16_t> buffer(400 * 4 + 8, 0);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer.data());
    Draw_Line16(0, 0, 3, 3, 0x7777, bytes, 801);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer[std::size_t(i) * 401], 0x7777) << "row " << i;
    int written = 0;
    for (std::uint16_t v : buffer) written += v != 0;
    EXPECT_EQ(written, 4);
}

TEST(DrawClipLine, DrawsOnlyTheVisiblePart) {
    Screen8 s8;
    EXPECT_EQ(Draw_Clip_Line(-10, 100, 410, 100, 1, s8.Buffer(), s8.Pitch()), 1);
    EXPECT_EQ(s8.CountNot(0), 400);
    EXPECT_EQ(s8.At(0, 100), 1);
    EXPECT_EQ(s8.At(399, 100), 1);
    EXPECT_TRUE(s8.GuardsIntact());

    Screen16 s16;
    EXPECT_EQ(Draw_Clip_Line16(-20, -20, 420, 260, 1, s16.Buffer(), s16.Pitch()), 1);
    EXPECT_EQ(s16.At(11, 0), 1);
    EXPECT_EQ(s16.At(387, 239), 1);
    EXPECT_TRUE(s16.GuardsIntact());

    Screen8 none;
    EXPECT_EQ(Draw_Clip_Line(-10, 5, 5, -10, 1, none.Buffer(), none.Pitch()), 1);
    EXPECT_EQ(none.CountNot(0), 0);
    EXPECT_TRUE(none.GuardsIntact());
}

TEST(DrawClipLine, KeepsTheEndpointsOrder) {
    // The clipped copy is drawn from its first endpoint, so the picture is the
    // reversed segment's, not a normalised one.
    Screen8 forward, reverse;
    Draw_Clip_Line(-4, -2, 4, 2, 1, forward.Buffer(), forward.Pitch());
    Draw_Clip_Line(4, 2, -4, -2, 1, reverse.Buffer(), reverse.Pitch());
    // Clipped to (0, 0)-(4, 2) and (4, 2)-(0, 0) respectively.
    EXPECT_EQ(forward.Picture(0, 0, 6, 3), Rows({"#.....", ".##...", "...##."}));
    EXPECT_EQ(reverse.Picture(0, 0, 6, 3), Rows({"##....", "..##..", "....#."}));
}

struct SpanCase {
    int a, b, at;   // HLine(a, b, at) or VLine(a, b, at)
    int from, to;   // the pixels filled along the span; from > to: none
};

const SpanCase kSpanCases[] = {
    {50, 10, 5, 10, 50},      // either order: 41 pixels
    {-20, 500, 5, 0, 399},    // cut at both ends
    {0, 10, 240, 1, 0},       // row below the screen
    {0, 10, -1, 1, 0},
    {400, 500, 5, 1, 0},      // wholly right
    {-5, -1, 5, 1, 0},        // wholly left
    {399, 1000, 5, 399, 399}, // touches the last column
    {7, 7, 0, 7, 7},
    {INT_MIN, INT_MAX, 239, 0, 399},
};

// The span fillers run on every span path the machine has.
class HLineOnEveryPath : public spritelib_test::OnEverySpanPath {};
SPRITELIB_ON_EVERY_SPAN_PATH(HLineOnEveryPath);
class SpansOnEveryPath : public spritelib_test::OnEverySpanPath {};
SPRITELIB_ON_EVERY_SPAN_PATH(SpansOnEveryPath);

TEST_P(HLineOnEveryPath, FillsTheSpanCutToTheClipColumns) {
    for (const SpanCase& c : kSpanCases) {
        SCOPED_TRACE(testing::Message() << "HLine(" << c.a << ", " << c.b << ", " << c.at << ")");
        Screen8 s;
        HLine(c.a, c.b, c.at, 0x301, s.Buffer(), s.Pitch());
        const int expected = c.from <= c.to ? c.to - c.from + 1 : 0;
        EXPECT_EQ(s.CountNot(0), expected);
        if (expected) {
            EXPECT_EQ(s.At(c.from, c.at), 1);
            EXPECT_EQ(s.At(c.to, c.at), 1);
        }
        EXPECT_TRUE(s.GuardsIntact());
    }
}

TEST(VLine, FillsTheSpanCutToTheClipRows) {
    // The same spans on the other axis, with the clip rows 0..239.
    const SpanCase cases[] = {
        {300, -5, 7, 0, 239},
        {50, 10, 5, 10, 50},
        {0, 10, 400, 1, 0},
        {0, 10, -1, 1, 0},
        {240, 500, 5, 1, 0},
        {-5, -1, 5, 1, 0},
        {239, 1000, 399, 239, 239},
        {INT_MAX, INT_MIN, 0, 0, 239},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "VLine(" << c.a << ", " << c.b << ", " << c.at << ")");
        const int expected = c.from <= c.to ? c.to - c.from + 1 : 0;
        Screen8 s8;
        VLine(c.a, c.b, c.at, 0x301, s8.Buffer(), s8.Pitch());
        Screen16 s16;
        VLine16(c.a, c.b, c.at, 0x10001, s16.Buffer(), s16.Pitch());
        EXPECT_EQ(s8.CountNot(0), expected);
        EXPECT_EQ(s16.CountNot(0), expected);
        if (expected) {
            EXPECT_EQ(s8.At(c.at, c.from), 1);
            EXPECT_EQ(s8.At(c.at, c.to), 1);
            EXPECT_EQ(s16.At(c.at, c.from), 1);
            EXPECT_EQ(s16.At(c.at, c.to), 1);
        }
        EXPECT_TRUE(s8.GuardsIntact());
        EXPECT_TRUE(s16.GuardsIntact());
    }
}

TEST(HLine16, DrawsNothing) {
    Screen16 s;
    HLine16(0, 399, 10, 1, s.Buffer(), s.Pitch());
    EXPECT_EQ(s.CountNot(0), 0);
}

TEST_P(SpansOnEveryPath, FollowTheClipRectangle) {
    const spritelib_test::ScopedClip clip(5, 1, 9, 2);
    Screen8 s;
    HLine(0, 100, 1, 1, s.Buffer(), s.Pitch());
    VLine(0, 100, 12, 1, s.Buffer(), s.Pitch());  // outside the clip columns
    VLine(0, 100, 9, 2, s.Buffer(), s.Pitch());
    EXPECT_EQ(s.Picture(3, 0, 9, 4), Rows({".........", "..####o..", "......o..", "........."}));
}

TEST(ColorScan, FindsAValueInRangeInsideTheClampedRectangle) {
    Screen8 s;
    // Matching values just outside the screen must never be seen.
    for (int y = 0; y < 240; ++y) {
        s.Set(-1, y, 7);
        s.Set(400, y, 7);
    }
    for (int x = -1; x <= 400; ++x) {
        s.Set(x, -1, 7);
        s.Set(x, 240, 7);
    }
    struct Case {
        const char* what;
        int px, py, value;  // one pixel set inside the screen
        int x0, y0, x1, y1;
        unsigned char low, high;
        int found;
    };
    const Case cases[] = {
        {"right end clamped", 395, 0, 7, 390, 0, 500, 0, 3, 7, 1},
        {"left of the scan", 389, 0, 7, 390, 0, 500, 0, 3, 7, 0},
        {"low end of the range", 395, 0, 3, 390, 0, 500, 0, 3, 7, 1},
        {"below the range", 395, 0, 2, 390, 0, 500, 0, 3, 7, 0},
        {"above the range", 395, 0, 8, 390, 0, 500, 0, 3, 7, 0},
        {"corners not reordered", 7, 0, 7, 10, 0, 5, 0, 0, 255, 0},
        {"negative corners clamp to 0", 0, 0, 7, -5, -5, 2, 2, 7, 7, 1},
        {"last pixel", 399, 239, 9, 0, 0, 399, 239, 9, 9, 1},
        {"whole int range", 399, 239, 9, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 9, 9, 1},
        {"beyond the screen only", 5, 5, 7, 400, 240, 900, 900, 7, 7, 0},
        // A corner exactly at the screen's size is clamped too: the guard
        // pixels at column 400 and row 240 hold 7.
        {"right end at the screen width", 5, 5, 2, 395, 0, 400, 0, 7, 7, 0},
        {"bottom at the screen height", 5, 5, 2, 0, 235, 0, 240, 7, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.Clear(0);
        s.Set(c.px, c.py, static_cast<std::uint8_t>(c.value));
        EXPECT_EQ(Color_Scan(c.x0, c.y0, c.x1, c.y1, c.low, c.high, s.Buffer(), s.Pitch()), c.found);
    }
}

TEST(ColorScan16, MatchesEitherColourExactly) {
    Screen16 s;
    struct Case {
        std::uint16_t value;
        int found;
    };
    const Case cases[] = {{0x001F, 1}, {0xF800, 1}, {0x001E, 0}, {0xF801, 0}, {0x0000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel 0x" << std::hex << c.value);
        s.Clear(0x1234);
        s.Set(200, 100, c.value);
        EXPECT_EQ(Color_Scan16(0, 0, 399, 239, 0x001F, 0xF800, s.Buffer(), s.Pitch()), c.found);
    }
    // The guard frame next to the screen holds a matching colour.
    s.Clear(0);
    for (int y = 0; y < 240; ++y) s.Set(400, y, 0x001F);
    EXPECT_EQ(Color_Scan16(390, 0, 1000, 239, 0x001F, 0xF800, s.Buffer(), s.Pitch()), 0);
}

}  // namespace
