// SPDX-License-Identifier: Zlib
// Canvas pixels: blending, plain and scaled bitmaps, clipping, lines and the
// drawing state. Pictures are ASCII art, one character per pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/OspBlend.h"
#include "platform/OspGraphics.h"

using namespace Osp::Graphics;
using Osp::Base::E_INVALID_ARG;
using Osp::Base::E_INVALID_STATE;
using Osp::Base::E_OUT_OF_RANGE;
using Osp::Base::E_SUCCESS;

namespace {

using Rows = std::vector<std::string>;

// Picture characters and their colours; the canvas starts black ('k').
const std::map<char, std::uint32_t> kLegend = {
    {'.', 0x00000000u},  // transparent (bitmaps only)
    {'k', 0xFF000000u}, {'R', 0xFFFF0000u}, {'G', 0xFF00FF00u}, {'B', 0xFF0000FFu}, {'W', 0xFFFFFFFFu},
    {'h', 0x80FF0000u},  // half-transparent red (bitmaps only)
    {'r', 0xFF800000u},  // what 'h' gives over black
    {'c', 0xFF00FFFFu}, {'m', 0xFFFF00FFu}, {'y', 0xFFFFFF00u},
};

// Art becomes pixels through kLegend here, Picture turns a canvas back into text through the same
// table, and Joined lays out the expected rows in the same form, so a drawing test compares two
// strings and a failure prints both pictures. The first row sets the width, so the art needs at
// least one row and no row shorter than the first. A character outside the legend throws from
// at().
std::unique_ptr<Bitmap> MakeBitmap(const Rows& rows) {
    auto bitmap = std::make_unique<Bitmap>();
    EXPECT_EQ(bitmap->Construct(int(rows[0].size()), int(rows.size())), E_SUCCESS);
    for (int y = 0; y < bitmap->GetHeight(); ++y)
        for (int x = 0; x < bitmap->GetWidth(); ++x) bitmap->SetPixel(x, y, kLegend.at(rows[y][x]));
    return bitmap;
}

// The canvas as text; a colour outside the legend shows as '?'.
std::string Picture(const Canvas& canvas) {
    std::string out;
    for (int y = 0; y < canvas.GetHeight(); ++y) {
        out += '\n';
        for (int x = 0; x < canvas.GetWidth(); ++x) {
            char ch = '?';
            // The loop runs through the whole legend without stopping, which works because its
            // colours all differ. If two characters shared a colour, the later one in map order
            // would win and the pictures would read wrongly.
            for (const auto& [c, argb] : kLegend)
                if (argb == canvas.GetPixel(x, y)) ch = c;
            out += ch;
        }
    }
    return out;
}

std::string Joined(const Rows& rows) {
    std::string out;
    // The newline goes before each row, as in Picture, so the two forms match exactly and a
    // printed picture starts on a line of its own.
    for (const std::string& r : rows) out += '\n' + r;
    return out;
}

std::unique_ptr<Canvas> MakeCanvas(int width, int height) {
    auto canvas = std::make_unique<Canvas>();
    EXPECT_EQ(canvas->Construct(Rectangle(0, 0, width, height)), E_SUCCESS);
    return canvas;
}

TEST(CanvasBlend, EveryAlphaGivesTheRoundedStraightAlphaMix) {
    // Source and surface colours chosen so every channel sees a different mix.
    const struct {
        std::uint32_t src;
        std::uint32_t dst;
    } cases[] = {{0xFFFFFF, 0xFF000000u}, {0x000000, 0xFFFFFFFFu}, {0xFF8001, 0xFF10A0FFu}, {0x3C5AF0, 0xFF7F807Eu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.src << " over " << c.dst);
        // Each pixel's x is also its alpha, so one draw of a 256 x 1 bitmap covers every alpha for
        // a colour pair.
        Bitmap sweep;
        ASSERT_EQ(sweep.Construct(256, 1), E_SUCCESS);
        for (std::uint32_t a = 0; a < 256; ++a) sweep.SetPixel(int(a), 0, (a << 24) | c.src);
        auto canvas = MakeCanvas(256, 1);
        canvas->Clear(Color(c.dst));
        ASSERT_EQ(canvas->DrawBitmap(Point(0, 0), sweep), E_SUCCESS);
        for (std::uint32_t a = 0; a < 256; ++a) {
            // The surface stays opaque, so the expected alpha is FF whatever the source's alpha.
            // For white over black at alpha 128 each channel is (255 * 128 + 0 * 127) / 255 = 128;
            // alpha 0 leaves the surface colour and alpha 255 gives the source colour.
            std::uint32_t expected = 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                const double s = (c.src >> shift) & 0xFF, d = (c.dst >> shift) & 0xFF;
                expected |= std::uint32_t(std::lround((s * a + d * (255 - a)) / 255.0)) << shift;
            }
            ASSERT_EQ(canvas->GetPixel(int(a), 0), expected) << "alpha " << a;
        }
    }
}

TEST(CanvasBitmap, OpaquePixelsCopyTransparentOnesSkipHalfOnesBlend) {
    auto canvas = MakeCanvas(5, 4);
    // The 'h' has alpha 0x80, so over black its red becomes 255 * 128 / 255 = 128, the legend's
    // 'r'. The two '.' pixels must leave the black below them.
    auto bitmap = MakeBitmap({"R.G",
                              "hB."});
    EXPECT_EQ(canvas->DrawBitmap(Point(1, 1), *bitmap), E_SUCCESS);
    EXPECT_EQ(Picture(*canvas), Joined({"kkkkk",
                                        "kRkGk",
                                        "krBkk",
                                        "kkkkk"}));
}

TEST(CanvasBitmap, ClipsAtEveryEdgeForAnyPosition) {
    const Rows art = {"RGB",
                      "cmy",
                      "WRG"};
    auto bitmap = MakeBitmap(art);
    // At -2,2 one column of the bitmap is left, at 5,4 one pixel, and at -3,0 it just misses the
    // surface. The positions at the ends of int catch clipping that adds the bitmap's size to the
    // position in int, where INT_MAX + 3 overflows.
    const Point positions[] = {
        {0, 0},   {-1, -1}, {4, 3},  {-2, 2},      {2, -2},  {5, 4},           {6, 0},           {0, 5},
        {-3, 0},  {0, -3},  {3, 1},  {INT_MIN, 0}, {0, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN},
        {INT_MAX - 1, 1},   {1, INT_MIN + 2},
    };
    for (const Point& p : positions) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
        auto canvas = MakeCanvas(6, 5);
        ASSERT_EQ(canvas->DrawBitmap(p, *bitmap), E_SUCCESS);
        // Reference: each surface pixel looks up the bitmap pixel over it.
        Rows expected(5, std::string(6, 'k'));
        for (long long y = 0; y < 5; ++y)
            for (long long x = 0; x < 6; ++x) {
                // For a position of INT_MIN, 0 - p.x is 2147483648, which an int cannot hold, so
                // the reference works in long long.
                const long long bx = x - p.x, by = y - p.y;
                if (bx >= 0 && bx < 3 && by >= 0 && by < 3) expected[y][x] = art[by][bx];
            }
        EXPECT_EQ(Picture(*canvas), Joined(expected));
    }
}

TEST(CanvasBitmap, ScaledDrawEnlargesWithNearestPixels) {
    // Samples are taken at pixel centres. In "3 to 5" destination x reads source floor((x + 0.5) *
    // 3 / 5), which gives 0, 0, 1, 2, 2 and so RRGBB; sampling at the left edge would give RRGGB
    // instead.
    const struct {
        const char* name;
        Rows art;
        // Clipping must not restart the sampling. In "clipped left and top" the surface's first
        // pixel is offset 2,2 of the 4 x 4 rectangle, so it reads source 1,1 and shows W. The near
        // corner case ends at INT_MIN + INT_MAX = -1, short of column 0, so it draws nothing.
        Rectangle rect;
        Rows expected;
    } cases[] = {
        {"up 2x", {"RG", "BW"}, Rectangle(1, 0, 4, 4), {"kRRGGk", "kRRGGk", "kBBWWk", "kBBWWk"}},
        {"3 to 5", {"RGB"}, Rectangle(0, 1, 5, 1), {"kkkkkk", "RRGBBk", "kkkkkk", "kkkkkk"}},
        {"transparent stays", {"R."}, Rectangle(0, 0, 4, 1), {"RRkkkk", "kkkkkk", "kkkkkk", "kkkkkk"}},
        {"clipped right and bottom", {"RG", "BW"}, Rectangle(4, 2, 4, 4), {"kkkkkk", "kkkkkk", "kkkkRR", "kkkkRR"}},
        {"clipped left and top", {"RG", "BW"}, Rectangle(-2, -2, 4, 4), {"WWkkkk", "WWkkkk", "kkkkkk", "kkkkkk"}},
        // The rectangle's centre line is x = 0: the left image half lies wholly off the surface.
        {"far outside", {"RG"}, Rectangle(-1000000000, -5, 2000000000, 8),
         {"GGGGGG", "GGGGGG", "GGGGGG", "kkkkkk"}},
        {"beyond the far corner", {"RG"}, Rectangle(INT_MAX, INT_MAX, INT_MAX, INT_MAX),
         {"kkkkkk", "kkkkkk", "kkkkkk", "kkkkkk"}},
        {"from the near corner", {"RG", "BW"}, Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
         {"kkkkkk", "kkkkkk", "kkkkkk", "kkkkkk"}},
        {"same size", {"hR"}, Rectangle(4, 3, 2, 1), {"kkkkkk", "kkkkkk", "kkkkkk", "kkkkrR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(6, 4);
        auto bitmap = MakeBitmap(c.art);
        EXPECT_EQ(canvas->DrawBitmap(c.rect, *bitmap), E_SUCCESS);
        EXPECT_EQ(Picture(*canvas), Joined(c.expected));
    }
}

// A shrink averages every source pixel under a destination pixel by the
// area it covers; colours are weighted by alpha, so a transparent neighbour
// thins a pixel out without darkening it.
TEST(CanvasBitmap, ScaledDrawShrinksByAreaAverage) {
    // The greys give whole numbers in "3 to 2", where a destination pixel is 1.5 source pixels
    // wide: the first is (0 * 1 + 90 * 0.5) / 1.5 = 30 = 0x1E, the second (90 * 0.5 + 180 * 1) /
    // 1.5 = 150 = 0x96.
    const std::uint32_t kGrey90 = 0xFF5A5A5Au, kGrey180 = 0xFFB4B4B4u;
    const struct {
        const char* name;
        std::vector<std::vector<std::uint32_t>> art;
        Rectangle rect;
        // In "half each way" two of the four sources have 255 in each channel, so the mean is
        // 127.5 and rounds up to 0x80. In "clipped left" the one visible pixel averages sources 2
        // and 3, blue and white, which gives 8080FF.
        std::vector<std::uint32_t> row0;  // the canvas's top row, 4 pixels, from black
    } cases[] = {
        {"half each way", {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}}, Rectangle(1, 0, 1, 1),
         {0xFF000000u, 0xFF808080u, 0xFF000000u, 0xFF000000u}},
        // Destination 0 covers source 0 and a third of source 1, destination 1 the rest.
        {"3 to 2", {{0xFF000000u, kGrey90, kGrey180}}, Rectangle(0, 0, 2, 1),
         {0xFF1E1E1Eu, 0xFF969696u, 0xFF000000u, 0xFF000000u}},
        {"half transparent", {{0xFFFF0000u, 0x00FFFFFFu}}, Rectangle(0, 0, 1, 1),
         {0xFF800000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}},
        {"shrink across, grow down", {{0xFFFF0000u, 0xFF00FF00u}}, Rectangle(2, 0, 1, 2),
         {0xFF000000u, 0xFF000000u, 0xFF808000u, 0xFF000000u}},
        {"clipped left", {{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}}, Rectangle(-1, 0, 2, 1),
         {0xFF8080FFu, 0xFF000000u, 0xFF000000u, 0xFF000000u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap;
        ASSERT_EQ(bitmap.Construct(int(c.art[0].size()), int(c.art.size())), E_SUCCESS);
        for (std::size_t y = 0; y < c.art.size(); ++y)
            for (std::size_t x = 0; x < c.art[y].size(); ++x) bitmap.SetPixel(int(x), int(y), c.art[y][x]);
        auto canvas = MakeCanvas(4, 2);
        ASSERT_EQ(canvas->DrawBitmap(c.rect, bitmap), E_SUCCESS);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas->GetPixel(x, 0), c.row0[x]) << std::hex << "x " << x;
    }
}

// The settings thumbnails: a 400 x 240 court in 188 x 94. Dropping pixels
// would turn a one-pixel checkerboard into black and white blotches; the
// area average keeps it an even grey.
TEST(CanvasBitmap, ShrunkCheckerboardStaysGrey) {
    Bitmap board;
    ASSERT_EQ(board.Construct(400, 240), E_SUCCESS);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 400; ++x) board.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    auto canvas = MakeCanvas(188, 94);
    ASSERT_EQ(canvas->DrawBitmap(Rectangle(0, 0, 188, 94), board), E_SUCCESS);
    int lo = 255, hi = 0;
    for (int y = 0; y < 94; ++y)
        for (int x = 0; x < 188; ++x) {
            // The board has only greys, so the lowest channel stands for the whole colour.
            const int v = int(canvas->GetPixel(x, y) & 0xFF);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // A destination pixel covers 400 / 188 = 2.13 by 240 / 94 = 2.55 source pixels, so black and
    // white nearly balance around 127.5. A draw that picked single source pixels would give 0 and
    // 255 and break both bounds.
    EXPECT_GE(lo, 96);
    EXPECT_LE(hi, 160);
}

TEST(CanvasBitmap, EmptyRectanglesAndBitmapsAreRefusedAndDrawNothing) {
    auto canvas = MakeCanvas(3, 2);
    auto bitmap = MakeBitmap({"RG"});
    // A width or height of zero or less is an argument error, unlike a proper rectangle that lies
    // off the surface, which succeeds and draws nothing.
    for (const Rectangle& r : {Rectangle(0, 0, 0, 2), Rectangle(0, 0, 2, 0), Rectangle(0, 0, -1, 2),
                               Rectangle(0, 0, INT_MIN, INT_MIN)}) {
        SCOPED_TRACE(testing::Message() << r.width << " x " << r.height);
        EXPECT_EQ(canvas->DrawBitmap(r, *bitmap), E_INVALID_ARG);
    }
    Bitmap empty;
    EXPECT_EQ(canvas->DrawBitmap(Point(0, 0), empty), E_INVALID_ARG);
    EXPECT_EQ(canvas->DrawBitmap(Rectangle(0, 0, 2, 2), empty), E_INVALID_ARG);
    EXPECT_EQ(Picture(*canvas), Joined({"kkk", "kkk"}));

    // A canvas has no surface before Construct, so drawing and clearing report the state and not
    // the argument. An empty area is refused by Construct itself.
    Canvas unconstructed;
    EXPECT_EQ(unconstructed.DrawBitmap(Point(0, 0), *bitmap), E_INVALID_STATE);
    EXPECT_EQ(unconstructed.DrawLine(Point(0, 0), Point(1, 1)), E_INVALID_STATE);
    EXPECT_EQ(unconstructed.Clear(), E_INVALID_STATE);
    EXPECT_EQ(unconstructed.Construct(Rectangle(0, 0, 0, 5)), E_INVALID_ARG);
}

TEST(CanvasLine, BresenhamWithBothEndsAndASquareBrush) {
    // Step k along the longer axis moves the other axis by k * m / n rounded to nearest, with
    // halves going forward. "Steep" has m = 2 and n = 4, so step 1 lies at 0.5 and already moves
    // to column 2. "Shallow" has 7 steps and so no halves, which is why it looks the same
    // reversed.
    const struct {
        const char* name;
        Point from;
        Point to;
        // A brush of width w starts w / 2 pixels before the line, rounded down: width 2 covers
        // offsets -1 and 0, width 3 covers -1 to 1. The horizontal line from 1 to 4 at width 2
        // therefore fills columns 0 to 4 of rows 1 and 2.
        int width;
        Rows expected;
    } cases[] = {
        {"shallow", {0, 0}, {7, 3}, 1,
         {"RR......", "..RR....", "....RR..", "......RR", "........", "........"}},
        {"shallow reversed", {7, 3}, {0, 0}, 1,
         {"RR......", "..RR....", "....RR..", "......RR", "........", "........"}},
        {"steep", {1, 0}, {3, 4}, 1,
         {".R......", "..R.....", "..R.....", "...R....", "...R....", "........"}},
        {"one point", {2, 2}, {2, 2}, 1,
         {"........", "........", "..R.....", "........", "........", "........"}},
        {"horizontal width 2", {1, 2}, {4, 2}, 2,
         {"........", "RRRRR...", "RRRRR...", "........", "........", "........"}},
        {"diagonal width 2", {1, 1}, {4, 4}, 2,
         {"RR......", "RRR.....", ".RRR....", "..RRR...", "...RR...", "........"}},
        {"one point width 3", {3, 2}, {3, 2}, 3,
         {"........", "..RRR...", "..RRR...", "..RRR...", "........", "........"}},
        {"through the edges", {-2, 1}, {9, 1}, 1,
         {"........", "RRRRRRRR", "........", "........", "........", "........"}},
        {"corner to corner of int", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 1,
         {"R.......", ".R......", "..R.....", "...R....", "....R...", ".....R.."}},
        {"far horizontal", {-1000000000, 2}, {1000000000, 2}, 1,
         {"........", "........", "RRRRRRRR", "........", "........", "........"}},
        {"far vertical", {3, INT_MIN}, {3, INT_MAX}, 1,
         {"...R....", "...R....", "...R....", "...R....", "...R....", "...R...."}},
        {"wholly outside", {-5, -5}, {-1, -9}, 3,
         {"........", "........", "........", "........", "........", "........"}},
        {"a far point", {INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}, 5,
         {"........", "........", "........", "........", "........", "........"}},
        {"widest", {0, 0}, {1, 1}, INT_MAX,
         {"RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(8, 6);
        canvas->SetForegroundColor(Color::COLOR_RED);
        ASSERT_EQ(canvas->SetLineWidth(c.width), E_SUCCESS);
        EXPECT_EQ(canvas->DrawLine(c.from, c.to), E_SUCCESS);
        std::string expected = Joined(c.expected);
        // The art writes untouched pixels as '.' to be easy to read, but the canvas reports them
        // as black, so they become 'k' before the comparison.
        for (char& ch : expected)
            if (ch == '.') ch = 'k';
        EXPECT_EQ(Picture(*canvas), expected);
    }
}

TEST(CanvasLine, TranslucentThickLineBlendsEachPixelOnce) {
    auto canvas = MakeCanvas(9, 7);
    canvas->SetForegroundColor(Color(0xFF, 0xFF, 0xFF, 0x80));
    canvas->SetLineWidth(3);
    ASSERT_EQ(canvas->DrawLine(Point(1, 2), Point(7, 4)), E_SUCCESS);
    int painted = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            const std::uint32_t p = canvas->GetPixel(x, y);
            if (p == 0xFF000000u) continue;
            ++painted;
            // White at alpha 0x80 over black gives 0x80 when blended once. A second blend, where
            // the brush squares of neighbouring steps overlap, would give 0xC0.
            EXPECT_EQ(p, 0xFF808080u) << "at " << x << "," << y;
        }
    // Seven steps of a brush three wide cover 21 pixels, and the brush reaches past both ends, so
    // a full line paints more than that. The bound keeps the test from passing on a line that
    // paints little or nothing.
    EXPECT_GT(painted, 3 * 7);
}

TEST(CanvasState, ColourAndWidthStayUntilChanged) {
    auto canvas = MakeCanvas(6, 4);
    canvas->SetForegroundColor(Color::COLOR_RED);
    ASSERT_EQ(canvas->SetLineWidth(2), E_SUCCESS);
    // A refused width must leave the earlier 2 in force, which GetLineWidth and the two painted
    // rows below both confirm.
    EXPECT_EQ(canvas->SetLineWidth(0), E_OUT_OF_RANGE);
    EXPECT_EQ(canvas->SetLineWidth(-3), E_OUT_OF_RANGE);
    auto bitmap = MakeBitmap({"G"});
    canvas->DrawBitmap(Point(0, 0), *bitmap);
    canvas->DrawBitmap(Rectangle(0, 0, 3, 3), *bitmap);
    canvas->Clear(Color::COLOR_BLACK);
    EXPECT_EQ(canvas->GetForegroundColor(), Color::COLOR_RED);
    EXPECT_EQ(canvas->GetLineWidth(), 2);
    // Neither bitmap draw nor Clear may have changed the pen. At width 2 the brush reaches one
    // pixel up and left, so this line fills columns 0 to 5 of rows 1 and 2.
    canvas->DrawLine(Point(1, 2), Point(5, 2));
    EXPECT_EQ(Picture(*canvas), Joined({"kkkkkk",
                                        "RRRRRR",
                                        "RRRRRR",
                                        "kkkkkk"}));
}

TEST(CanvasSurface, ClearIsOpaqueAndDrawingLeavesThePaddingOfABorrowedSurfaceAlone) {
    constexpr std::uint32_t kPad = 0x12345678u;
    std::vector<std::uint32_t> surface(5 * 3, kPad);  // 3 x 3 pixels, pitch 5
    Canvas canvas;
    ASSERT_EQ(canvas.Construct(surface.data(), 3, 3, 5), E_SUCCESS);
    // A pitch of 2 is shorter than the three pixels of a row, so rows would overlap. The refusal
    // leaves the canvas usable, as the Clear after it shows.
    EXPECT_EQ(canvas.Construct(surface.data(), 3, 3, 2), E_INVALID_ARG);
    EXPECT_EQ(canvas.Clear(Color(0x000000FFu)), E_SUCCESS);  // a transparent colour clears opaque
    canvas.SetForegroundColor(Color::COLOR_RED);
    canvas.SetLineWidth(3);
    canvas.DrawLine(Point(-10, 0), Point(10, 2));
    auto bitmap = MakeBitmap({"GGGG", "GGGG"});
    canvas.DrawBitmap(Point(1, 2), *bitmap);
    canvas.DrawBitmap(Rectangle(2, -1, 7, 7), *bitmap);
    // The line and both bitmaps reach past column 2, so a draw clipped to the pitch of 5 and not
    // to the width of 3 would have changed columns 3 and 4.
    for (int y = 0; y < 3; ++y)
        for (int x = 3; x < 5; ++x) EXPECT_EQ(surface[y * 5 + x], kPad) << "padding at " << x << "," << y;

    // The draws above hid the cleared colour, so a second canvas on a reset surface checks it:
    // 0x000000FF has alpha 0 but must read back as 0xFF0000FF, the legend's 'B'.
    Canvas cleared;
    surface.assign(surface.size(), kPad);
    ASSERT_EQ(cleared.Construct(surface.data(), 3, 3, 5), E_SUCCESS);
    cleared.Clear(Color(0x000000FFu));
    EXPECT_EQ(Picture(cleared), Joined({"BBB", "BBB", "BBB"}));
}

}  // namespace

namespace {

// A borrowed 4 x 3 surface still holding the last frame's picture (white),
// whose owner has deferred its clear to the canvas.
struct StaleSurface {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(4 * 3, 0xFFFFFFFFu);
    bool pending = true;
    Canvas canvas;
    StaleSurface() {
        EXPECT_EQ(canvas.Construct(pixels.data(), 4, 3, 4), E_SUCCESS);
        // The canvas holds on to the address of pending and resets the flag once the clear is
        // settled, so a StaleSurface must stay where it was built for as long as its canvas is
        // used.
        canvas.DeferClear(&pending);
    }
};

std::unique_ptr<Bitmap> MarkedBitmap(const Rows& rows) {
    auto bitmap = MakeBitmap(rows);
    // The mark is set from the pixels present at this call, so it has to follow the SetPixel calls
    // in MakeBitmap. Art containing '.' or 'h' comes back unmarked.
    bitmap->MarkIfOpaque();
    return bitmap;
}

}  // namespace

TEST(CanvasDeferredClear, TheFirstDrawClearsUnlessItCoversTheSurfaceWithOpaquePixels) {
    const struct {
        const char* what;
        Rows art;
        Point at;
        bool skipsClear;
        Rows expected;
    } cases[] = {
        {"an opaque bitmap over all of it", {"RGBR", "GBRG", "BRGB"}, {0, 0}, true, {"RGBR", "GBRG", "BRGB"}},
        {"one transparent pixel in it", {"RGBR", "G.RG", "BRGB"}, {0, 0}, false, {"RGBR", "GkRG", "BRGB"}},
        {"a translucent pixel in it", {"RGBR", "GhRG", "BRGB"}, {0, 0}, false, {"RGBR", "GrRG", "BRGB"}},
        {"opaque but one column short", {"RGBR", "GBRG", "BRGB"}, {1, 0}, false, {"kRGB", "kGBR", "kBRG"}},
        {"a small opaque bitmap", {"RG", "BR"}, {1, 1}, false, {"kkkk", "kRGk", "kBRk"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StaleSurface s;
        auto bitmap = MarkedBitmap(c.art);
        ASSERT_EQ(s.canvas.DrawBitmap(c.at, *bitmap), E_SUCCESS);
        // The flag drops in every case: either the canvas has cleared the surface or the bitmap
        // has covered all of it, and the owner has nothing left to clear.
        EXPECT_FALSE(s.pending);
        // Stale white would show in these pictures. The transparent pixel must read 'k' and not
        // 'W', and the translucent one 'r'; blended over the old white it would be 0xFFFF7F7F,
        // which Picture prints as '?'.
        EXPECT_EQ(Picture(s.canvas), Joined(c.expected));
    }
}

TEST(CanvasDeferredClear, LinesTextAndReadsClearFirstAndNothingDrawnLeavesItToTheOwner) {
    {
        StaleSurface s;
        s.canvas.SetForegroundColor(Color::COLOR_RED);
        ASSERT_EQ(s.canvas.DrawLine(Point(0, 1), Point(3, 1)), E_SUCCESS);
        EXPECT_FALSE(s.pending);
        EXPECT_EQ(Picture(s.canvas), Joined({"kkkk", "RRRR", "kkkk"}));
    }
    {
        // Reading the surface sees the cleared picture, never the stale one.
        StaleSurface s;
        EXPECT_EQ(s.canvas.GetPixel(2, 2), 0xFF000000u);
        EXPECT_FALSE(s.pending);
    }
    {
        // A draw wholly outside writes nothing and leaves the clear pending.
        StaleSurface s;
        auto bitmap = MarkedBitmap({"R"});
        ASSERT_EQ(s.canvas.DrawBitmap(Point(9, 9), *bitmap), E_SUCCESS);
        EXPECT_TRUE(s.pending);
        // The pixels are read directly here because GetPixel would carry out the pending clear and
        // hide the stale white that this checks for.
        EXPECT_EQ(s.pixels[0], 0xFFFFFFFFu);
    }
    {
        StaleSurface s;
        // A full Clear settles the deferred one as well, and the picture must show the colour
        // asked for, not the black of the deferred clear.
        ASSERT_EQ(s.canvas.Clear(Color::COLOR_RED), E_SUCCESS);
        EXPECT_FALSE(s.pending);
        EXPECT_EQ(Picture(s.canvas), Joined({"RRRR", "RRRR", "RRRR"}));
    }
}

TEST(BitmapOpaqueMark, IsSetOnlyWhenEveryPixelIsOpaqueAndDroppedByWrites) {
    auto opaque = MarkedBitmap({"RG", "BW"});
    EXPECT_TRUE(opaque->IsMarkedOpaque());
    EXPECT_FALSE(MarkedBitmap({"RG", "Bh"})->IsMarkedOpaque());
    EXPECT_FALSE(MarkedBitmap({"RG", ".W"})->IsMarkedOpaque());

    opaque->SetPixel(0, 0, 0xFF00FF00u);
    EXPECT_TRUE(opaque->IsMarkedOpaque()) << "an opaque write keeps the mark";
    // One translucent pixel is enough to drop the mark. If it stayed, the canvas could go on
    // treating the bitmap as one that hides everything below it.
    opaque->SetPixel(1, 1, 0x80FF0000u);
    EXPECT_FALSE(opaque->IsMarkedOpaque());

    auto written = MarkedBitmap({"RG", "BW"});
    written->GetPixels()[0] = 0;  // writable access could write anything
    EXPECT_FALSE(written->IsMarkedOpaque());
    // Drawn unmarked, the transparent pixel it now holds is skipped.
    auto canvas = MakeCanvas(2, 2);
    ASSERT_EQ(canvas->DrawBitmap(Point(0, 0), *written), E_SUCCESS);
    EXPECT_EQ(Picture(*canvas), Joined({"kG", "BW"}));
}

TEST(CanvasBitmap, TransparentRunsOfEveryLengthAreSkippedExactly) {
    // Runs of 0 to 9 transparent pixels between opaque ones, at every phase
    // of the four-pixel steps.
    for (int lead = 0; lead < 4; ++lead) {
        for (int run = 0; run < 10; ++run) {
            SCOPED_TRACE(testing::Message() << lead << " opaque, then " << run << " transparent");
            // The second run lasts to the end of the row, so skipping must also stop exactly at
            // the last pixel. The rows range from the single G to 3 + 9 + 1 + 9 = 22 pixels.
            const std::string art = std::string(lead, 'R') + std::string(run, '.') + "G" + std::string(run, '.');
            auto canvas = MakeCanvas(int(art.size()), 1);
            ASSERT_EQ(canvas->DrawBitmap(Point(0, 0), *MakeBitmap({art})), E_SUCCESS);
            std::string expected = art;
            for (char& ch : expected)
                if (ch == '.') ch = 'k';
            EXPECT_EQ(Picture(*canvas), "\n" + expected);
        }
    }
}

namespace {

// ---------------------------------------------------------------------------
// The fast paths against plain copies of their arithmetic, on random input.
// ---------------------------------------------------------------------------

// round((s * a + d * (255 - a)) / 255) per channel, the result opaque: 255
// is odd, so no quotient lies halfway.
std::uint32_t PlainOver(std::uint32_t d, std::uint32_t s, std::uint32_t a) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 0xFFu, dc = (d >> shift) & 0xFFu;
        // Adding 127 before the division rounds to nearest: a source of 100 over 0 at alpha 2
        // gives (200 + 127) / 255 = 1, where plain division would give 0. The largest sum, 255 *
        // 255 + 127 = 65152, is far inside 32 bits.
        out |= ((sc * a + dc * (255u - a) + 127u) / 255u) << shift;
    }
    return out;
}

// A small generator of its own, so that every run and machine draws the same.
struct Random {
    std::uint64_t state;
    std::uint32_t Next() {
        // The multiplication wraps at 64 bits, which is defined for unsigned types and is part of
        // the generator. The shift below keeps the top 31 bits, because the low bits of such a
        // generator repeat after short periods.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 33);
    }
    // Both ends are included, so Between(0, 5) has six outcomes. The number of outcomes must fit
    // in an int; the widest call here, from -1000000000 to 1000000000, has 2000000001.
    int Between(int low, int high) { return low + int(Next() % std::uint32_t(high - low + 1)); }
};

// A surface borrowed with a padding column on the right, filled with random
// opaque colours; the padding must stay as it was.
struct Surface {
    // A row is 29 pixels and 3 of padding, 32 in all. As 29 = 7 * 4 + 1, a full row worked in
    // steps of four leaves one pixel over for the tail code.
    static constexpr int kWidth = 29, kHeight = 17, kPitch = kWidth + 3;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kPitch) * kHeight);
    explicit Surface(Random& random) {
        // The padding gets random values too, so comparing the whole vector after a draw also
        // catches a write beyond the width.
        for (std::uint32_t& p : pixels) p = 0xFF000000u | (random.Next() & 0xFFFFFFu);
    }
};

// Lines as the canvas drew them before they were stepped: for each position
// on the major axis, the first and the last step whose brush covers it, and
// each step's minor offset in closed form, floor((2 k m + n) / (2 n)).
void PlainLine(std::vector<std::uint32_t>& pixels, int width, int height, int pitch, Point from, Point to,
               int lineWidth, std::uint32_t colour) {
    const std::uint32_t a = colour >> 24;
    if (a == 0) return;
    // Rounds k * m / n to the nearest whole number, halves up: k = 2, m = 3, n = 7 gives (12 + 7)
    // / 14 = 1. Both k and m can be near 2^32 when a line joins the ends of int, so 2 * k * m
    // needs more than 64 bits. A line of one point has n = 0 and must not divide.
    const auto minor = [](long long k, long long m, long long n) -> long long {
        if (n == 0) return 0;
        return static_cast<long long>((__int128(2) * k * m + n) / (__int128(2) * n));
    };
    const long long dx = (long long)to.x - from.x, dy = (long long)to.y - from.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // From here u runs along the longer axis and v along the shorter, so one loop serves shallow
    // and steep lines. Only the limits and the final index swap back to x and y. Equal lengths
    // count as shallow.
    const long long u0 = xMajor ? from.x : from.y, v0 = xMajor ? from.y : from.x;
    const long long du = xMajor ? dx : dy, dv = xMajor ? dy : dx;
    const long long n = std::llabs(du), m = std::llabs(dv);
    const long long su = du < 0 ? -1 : 1, sv = dv < 0 ? -1 : 1;
    const long long uLimit = xMajor ? width : height, vLimit = xMajor ? height : width;
    const long long lo = -(lineWidth / 2), hi = lo + lineWidth - 1;
    // Only major positions on the surface are visited, so a line with 2^32 - 1 steps takes at most
    // 29 passes here. The brush's reach is added at both ends before clipping, as a line that
    // stops just outside can still paint the edge.
    for (long long u = std::max(0LL, std::min(u0, u0 + du) + lo);
         u <= std::min(uLimit - 1, std::max(u0, u0 + du) + hi); ++u) {
        // Step k has its centre at u0 + su * k, and its brush covers u from lo before to hi after
        // it. Solved for k, a line running right from 0 at width 3 covers u = 5 with steps 4 to 6.
        // The limits 0 and n keep the steps on the line.
        const long long kFirst = std::max(su > 0 ? u - hi - u0 : u0 - u + lo, 0LL);
        const long long kLast = std::min(su > 0 ? u - lo - u0 : u0 - u + hi, n);
        if (kFirst > kLast) continue;
        // The minor offset never moves more than one pixel per step, as m is at most n, so the
        // brushes of steps kFirst to kLast fill one unbroken stretch. Painting that stretch once
        // gives each pixel a single blend, which a translucent line needs.
        const long long va = v0 + sv * minor(kFirst, m, n), vb = v0 + sv * minor(kLast, m, n);
        for (long long v = std::max(0LL, std::min(va, vb) + lo); v <= std::min(vLimit - 1, std::max(va, vb) + hi);
             ++v) {
            std::uint32_t& p = pixels[std::size_t(xMajor ? v * pitch + u : u * pitch + v)];
            p = a == 0xFF ? colour : PlainOver(p, colour, a);
        }
    }
}

TEST(CanvasLine, SteppedLinesGiveTheClosedFormsPixelsOnRandomLines) {
    Random random{20261226};
    // Near the surface, far beyond it, and at the ends of int.
    const auto coordinate = [&random](int size) {
        switch (random.Between(0, 5)) {
        case 0: return random.Between(-1000000000, 1000000000);
        case 1: return random.Between(0, 1) ? INT_MAX - random.Between(0, 3) : INT_MIN + random.Between(0, 3);
        default: return random.Between(-8, size + 8);
        }
    };
    for (int i = 0; i < 4000; ++i) {
        Surface surface(random);
        const Point from(coordinate(Surface::kWidth), coordinate(Surface::kHeight));
        // About one line in ten is a single point, the case where n is 0 and only the brush square
        // is painted.
        const Point to = random.Between(0, 9) == 0 ? from
                                                   : Point(coordinate(Surface::kWidth), coordinate(Surface::kHeight));
        // One width in eight is 8 to 40, so some brushes are larger than the whole 29 x 17
        // surface.
        const int lineWidth = random.Between(0, 7) == 0 ? random.Between(8, 40) : random.Between(1, 5);
        // Alpha 0 paints nothing and FF writes the colour unblended, while 01 and FE lie right
        // beside those two special cases and must still blend.
        const std::uint32_t alphas[] = {0xFFu, 0x00u, 0x01u, 0x80u, 0xFEu, random.Next() & 0xFFu};
        const std::uint32_t colour = alphas[random.Between(0, 5)] << 24 | (random.Next() & 0xFFFFFFu);
        SCOPED_TRACE(testing::Message() << "line " << i << ": (" << from.x << ", " << from.y << ") to (" << to.x
                                        << ", " << to.y << "), width " << lineWidth << ", colour " << std::hex
                                        << colour);
        // Copied before the draw, because the canvas writes straight into surface.pixels and the
        // reference has to start from the same background.
        std::vector<std::uint32_t> expected = surface.pixels;
        PlainLine(expected, Surface::kWidth, Surface::kHeight, Surface::kPitch, from, to, lineWidth, colour);
        Canvas canvas;
        ASSERT_EQ(canvas.Construct(surface.pixels.data(), Surface::kWidth, Surface::kHeight, Surface::kPitch),
                  E_SUCCESS);
        canvas.SetForegroundColor(Color(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF, colour >> 24));
        ASSERT_EQ(canvas.SetLineWidth(lineWidth), E_SUCCESS);
        ASSERT_EQ(canvas.DrawLine(from, to), E_SUCCESS);
        ASSERT_EQ(surface.pixels, expected);
    }
}

TEST(CanvasBitmap, BlitsGiveThePlainBlendsPixelsOnRandomBitmaps) {
    // Runs of transparent, opaque and partly transparent pixels of random
    // lengths, so that every mix meets the four-pixel steps at every phase.
    Random random{424242};
    for (int i = 0; i < 3000; ++i) {
        Surface surface(random);
        Bitmap bitmap;
        // Widths go up to 41 on a surface of 29, so some bitmaps are cut on both sides at once.
        const int w = random.Between(1, 41), h = random.Between(1, 4);
        ASSERT_EQ(bitmap.Construct(w, h), E_SUCCESS);
        const bool allOpaque = random.Between(0, 9) == 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w;) {
                const int kind = allOpaque ? 1 : random.Between(0, 2);
                for (int run = random.Between(1, 9); run > 0 && x < w; --run, ++x) {
                    const std::uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 0xFFu : std::uint32_t(random.Between(1, 254));
                    // Transparent pixels carry random colour bits as well, so a blit that let
                    // their colour through despite alpha 0 would be seen.
                    bitmap.SetPixel(x, y, alpha << 24 | (random.Next() & 0xFFFFFFu));
                }
            }
        }
        if (allOpaque) bitmap.MarkIfOpaque();  // whole rows copied
        // Both ends of these ranges put the bitmap just off the surface, where the draw must
        // succeed and change nothing.
        const Point at(random.Between(-w, Surface::kWidth), random.Between(-h, Surface::kHeight));
        SCOPED_TRACE(testing::Message() << "bitmap " << i << ": " << w << " x " << h << " at " << at.x << ", "
                                        << at.y);
        std::vector<std::uint32_t> expected = surface.pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int cx = at.x + x, cy = at.y + y;
                if (cx < 0 || cx >= Surface::kWidth || cy < 0 || cy >= Surface::kHeight) continue;
                const std::uint32_t s = bitmap.GetPixel(x, y);
                std::uint32_t& d = expected[std::size_t(cy) * Surface::kPitch + cx];
                // An alpha of 255 needs no case of its own: (255 * s + 127) / 255 is exactly s, so
                // PlainOver gives the plain copy.
                if (s >> 24) d = PlainOver(d, s, s >> 24);
            }
        Canvas canvas;
        ASSERT_EQ(canvas.Construct(surface.pixels.data(), Surface::kWidth, Surface::kHeight, Surface::kPitch),
                  E_SUCCESS);
        ASSERT_EQ(canvas.DrawBitmap(at, bitmap), E_SUCCESS);
        ASSERT_EQ(surface.pixels, expected);
    }
}

}  // namespace

TEST(CanvasFill, RectanglesAreClippedBlendedOnceAndLeaveTheDrawingStateAlone) {
    struct Case {
        const char* name;
        // "Far outside" starts at INT_MAX - 1, so its right edge does not fit in an int and must
        // not wrap back onto the surface. "Far around" ends at INT_MIN + INT_MAX = -1, left of
        // column 0, and therefore paints nothing.
        Rectangle rect;
        Color color;
        Rows expected;
    };
    const Case cases[] = {
        {"inside", Rectangle(1, 1, 3, 2), Color::COLOR_RED, {"kkkkkk", "kRRRkk", "kRRRkk", "kkkkkk"}},
        {"over the top left", Rectangle(-2, -1, 4, 2), Color(0, 0, 0xFF), {"BBkkkk", "kkkkkk", "kkkkkk", "kkkkkk"}},
        {"over the bottom right", Rectangle(4, 2, 9, 9), Color(0, 0xFF, 0), {"kkkkkk", "kkkkkk", "kkkkGG", "kkkkGG"}},
        {"half red blends once", Rectangle(0, 3, 6, 1), Color(0xFF, 0, 0, 0x80),
         {"kkkkkk", "kkkkkk", "kkkkkk", "rrrrrr"}},
        {"transparent", Rectangle(0, 0, 6, 4), Color(0xFF, 0xFF, 0xFF, 0), {"kkkkkk", "kkkkkk", "kkkkkk", "kkkkkk"}},
        {"far outside", Rectangle(INT_MAX - 1, INT_MIN + 1, INT_MAX, INT_MAX), Color::COLOR_WHITE,
         {"kkkkkk", "kkkkkk", "kkkkkk", "kkkkkk"}},
        {"far around", Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Color::COLOR_WHITE,
         {"kkkkkk", "kkkkkk", "kkkkkk", "kkkkkk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(6, 4);
        // The pen is cyan and 3 wide, unlike any fill in the table, so a fill that went through
        // the pen and did not restore it would fail the two state checks below.
        canvas->SetForegroundColor(Color(0, 0xFF, 0xFF));
        canvas->SetLineWidth(3);
        EXPECT_EQ(canvas->FillRectangle(c.color, c.rect), E_SUCCESS);
        EXPECT_EQ(Picture(*canvas), Joined(c.expected));
        EXPECT_EQ(canvas->GetForegroundColor(), Color(0, 0xFF, 0xFF));
        EXPECT_EQ(canvas->GetLineWidth(), 3);
    }
    auto canvas = MakeCanvas(2, 2);
    EXPECT_EQ(canvas->FillRectangle(Color::COLOR_RED, Rectangle(0, 0, 0, 2)), E_INVALID_ARG);
    EXPECT_EQ(canvas->FillRectangle(Color::COLOR_RED, Rectangle(0, 0, 2, -1)), E_INVALID_ARG);
    EXPECT_EQ(Picture(*canvas), Joined({"kk", "kk"}));

    // A borrowed surface's padding beyond its width stays as it was.
    constexpr std::uint32_t kPad = 0x12345678u;
    std::vector<std::uint32_t> surface(5 * 2, kPad);
    Canvas borrowed;
    ASSERT_EQ(borrowed.Construct(surface.data(), 3, 2, 5), E_SUCCESS);
    // The rectangle runs over all four sides and across the padding, so only clipping to the width
    // of 3 keeps columns 3 and 4 intact.
    ASSERT_EQ(borrowed.FillRectangle(Color::COLOR_RED, Rectangle(-1, -1, 10, 10)), E_SUCCESS);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(surface[std::size_t(y) * 5 + x], x < 3 ? 0xFFFF0000u : kPad) << x << "," << y;
}

namespace {

// A 23 x 17 surface whose owner keeps a SurfaceMemory, as a form does, with
// an opaque ground bitmap of its size (a pattern, so that a pixel put back
// from the wrong place shows).
struct RememberedSurface {
    static constexpr int kW = 23, kH = 17;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kW) * kH, 0xFF000000u);
    SurfaceMemory memory;
    Canvas canvas;
    Bitmap ground;
    RememberedSurface() {
        EXPECT_EQ(canvas.Construct(pixels.data(), kW, kH, kW), E_SUCCESS);
        // The memory notes what this canvas draws through the pointer given here, so both have to
        // stay in place while the canvas is used.
        canvas.Remember(&memory);
        EXPECT_EQ(ground.Construct(kW, kH), E_SUCCESS);
        // The largest values are 22 * 11 = 242 and 16 * 13 = 208, each within its byte, so no two
        // pixels share a colour and one put back from the wrong place cannot match by chance.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) ground.SetPixel(x, y, 0xFF000000u | std::uint32_t(x * 11) << 16 | std::uint32_t(y * 13) << 8 | 0x40u);
        ground.MarkIfOpaque();
    }
    // The pixels that differ from the ground, as "x,y" texts.
    std::vector<std::string> OffGround() const {
        std::vector<std::string> off;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (pixels[std::size_t(y) * kW + x] != ground.GetPixel(x, y))
                    off.push_back(std::to_string(x) + "," + std::to_string(y));
        return off;
    }
};

bool Inside(const std::vector<Rectangle>& rects, int x, int y) {
    // The right and bottom edges are exclusive: a rectangle at x = 3 with width 11 covers columns
    // 3 to 13. Lying in one rectangle is enough, so a draw may be noted in several pieces.
    for (const Rectangle& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

// A bitmap with every kind of pixel at its edges: translucent corners,
// opaque middle, a transparent hole.
std::unique_ptr<Bitmap> Sprite() {
    return MakeBitmap({"hRRRRRRRRRh",
                       "RRRR.RRRRRR",
                       "hRRRRRRRRRh"});
}

}  // namespace

// Every pixel a draw changes lies inside the rectangles the memory notes for
// it, at every edge: a rectangle one pixel short anywhere leaves that pixel
// out and fails here.
TEST(CanvasMemory, EveryChangedPixelLiesInTheRectanglesNoted) {
    auto sprite = Sprite();
    auto opaque = MarkedBitmap({"GGGG", "GGGG"});
    const struct {
        const char* what;
        std::function<void(Canvas&)> draw;
    } cases[] = {
        {"a bitmap inside", [&](Canvas& c) { c.DrawBitmap(Point(3, 4), *sprite); }},
        {"a bitmap over the left and top edges", [&](Canvas& c) { c.DrawBitmap(Point(-4, -1), *sprite); }},
        {"a bitmap over the right and bottom edges", [&](Canvas& c) { c.DrawBitmap(Point(16, 15), *sprite); }},
        {"an opaque bitmap", [&](Canvas& c) { c.DrawBitmap(Point(20, 2), *opaque); }},
        {"a bitmap enlarged", [&](Canvas& c) { c.DrawBitmap(Rectangle(1, 2, 17, 9), *sprite); }},
        {"a bitmap shrunk", [&](Canvas& c) { c.DrawBitmap(Rectangle(5, 5, 6, 2), *sprite); }},
        {"a translucent rectangle", [&](Canvas& c) { c.FillRectangle(Color(0x80FFFFFFu), Rectangle(2, 3, 7, 5)); }},
        {"an opaque rectangle over an edge", [&](Canvas& c) { c.FillRectangle(Color::COLOR_RED, Rectangle(19, -3, 9, 6)); }},
        {"a shallow line, width 1", [&](Canvas& c) { c.DrawLine(Point(1, 2), Point(21, 9)); }},
        {"a steep line backwards, width 2",
         [&](Canvas& c) {
             c.SetLineWidth(2);
             c.DrawLine(Point(15, 16), Point(9, 0));
         }},
        {"a diagonal, width 3",
         [&](Canvas& c) {
             c.SetLineWidth(3);
             c.DrawLine(Point(2, 14), Point(14, 2));
         }},
        {"a line of width 4 leaving the surface",
         [&](Canvas& c) {
             c.SetLineWidth(4);
             c.DrawLine(Point(-5, 8), Point(30, 12));
         }},
        {"a vertical line of width 5",
         [&](Canvas& c) {
             c.SetLineWidth(5);
             c.DrawLine(Point(22, 3), Point(22, 11));
         }},
        {"a point of width 3",
         [&](Canvas& c) {
             c.SetLineWidth(3);
             c.DrawLine(Point(0, 16), Point(0, 16));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own surface, so a line width set or a rectangle noted by one does not
        // reach the next.
        RememberedSurface s;
        // Translucent yellow makes every pixel a line paints differ from the ground: the ground's
        // blue of 0x40 falls to 64 * 63 / 255, rounded to 16. An unnoted pixel therefore cannot
        // hide behind an equal colour.
        s.canvas.SetForegroundColor(Color(0xC0FFFF00u));
        // The ground goes down first, since a memory can put back only what it knows to lie under
        // the later draws.
        ASSERT_EQ(s.canvas.DrawBitmap(Point(0, 0), s.ground), E_SUCCESS);
        ASSERT_TRUE(s.memory.Knows());
        c.draw(s.canvas);
        const std::vector<std::string> off = s.OffGround();
        // Without this a draw that missed the surface would pass, as there would be no changed
        // pixel to look for.
        ASSERT_FALSE(off.empty()) << "the draw changed nothing";
        int outside = 0;
        for (int y = 0; y < RememberedSurface::kH; ++y)
            for (int x = 0; x < RememberedSurface::kW; ++x)
                if (s.pixels[std::size_t(y) * RememberedSurface::kW + x] != s.ground.GetPixel(x, y) &&
                    !Inside(s.memory.Drawn(), x, y)) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " changed outside every rectangle noted";
                    ++outside;
                }
        // And the ground drawn again puts back every one of them.
        ASSERT_EQ(s.canvas.DrawBitmap(Point(0, 0), s.ground), E_SUCCESS);
        EXPECT_TRUE(s.OffGround().empty());
        // Drawing the ground also empties the list, so the draws that follow are noted from a
        // fresh start.
        EXPECT_TRUE(s.memory.Drawn().empty());
    }
}

TEST(CanvasMemory, TheSameGroundAgainIsPutBackWhereDrawnAndAnyOtherGroundIsDrawnWhole) {
    auto sprite = Sprite();
    RememberedSurface s;
    s.canvas.DrawBitmap(Point(0, 0), s.ground);
    s.canvas.DrawBitmap(Point(5, 5), *sprite);
    s.canvas.SetLineWidth(2);
    s.canvas.DrawLine(Point(0, 0), Point(10, 6));
    // Pixels that no draw of this canvas made: were the ground drawn whole
    // they would go; put back only where drawn, they stay, which shows that
    // the ground was not copied whole.
    s.pixels[std::size_t(16) * RememberedSurface::kW + 0] = 0xFF123456u;
    s.canvas.DrawBitmap(Point(0, 0), s.ground);
    // Column 0, row 16 is the planted pixel, which neither the sprite nor the line reaches. As
    // nothing else is off the ground, their own pixels have all been put back.
    EXPECT_EQ(s.OffGround(), std::vector<std::string>{"0,16"});

    const struct {
        const char* what;
        std::function<void(RememberedSurface&)> change;
    } whole[] = {
        {"the ground's pixels changed", [](RememberedSurface& r) { r.ground.SetPixel(3, 3, 0xFF00FF00u); }},
        {"the memory forgot", [](RememberedSurface& r) { r.memory.Forget(); }},
        {"restoring switched off", [](RememberedSurface&) { SurfaceMemory::SetRestoring(false); }},
    };
    for (const auto& w : whole) {
        SCOPED_TRACE(w.what);
        RememberedSurface r;
        r.canvas.DrawBitmap(Point(0, 0), r.ground);
        r.canvas.DrawBitmap(Point(5, 5), *sprite);
        // This pixel lies outside the sprite's rectangle at 5,5, so only a ground drawn whole can
        // remove it.
        r.pixels[0] = 0xFF123456u;
        w.change(r);
        r.canvas.DrawBitmap(Point(0, 0), r.ground);
        // The switch is static and so shared by every memory. It goes back on after each case, or
        // the later cases and tests would run without restoring.
        SurfaceMemory::SetRestoring(true);
        EXPECT_TRUE(r.OffGround().empty());
    }
    {
        // Another ground (a colour), then the bitmap again: each drawn whole.
        RememberedSurface r;
        r.canvas.DrawBitmap(Point(0, 0), r.ground);
        r.canvas.Clear(Color::COLOR_RED);
        EXPECT_EQ(r.canvas.GetPixel(4, 4), 0xFFFF0000u);
        r.canvas.DrawBitmap(Point(3, 3), *sprite);
        r.pixels[0] = 0xFF123456u;
        // The surface is already known to be red apart from the sprite, so only the sprite's area
        // is painted again. A Clear in the same colour therefore does not remove pixels written
        // past the canvas.
        r.canvas.Clear(Color::COLOR_RED);
        EXPECT_EQ(r.pixels[0], 0xFF123456u) << "the same colour again is put back only where drawn";
        EXPECT_EQ(r.canvas.GetPixel(4, 4), 0xFFFF0000u);
        // The ground changes from a colour to the bitmap, so nothing can be put back piecemeal and
        // the whole bitmap is drawn, which removes the planted pixel this time.
        r.canvas.DrawBitmap(Point(0, 0), r.ground);
        EXPECT_TRUE(r.OffGround().empty());
    }
    {
        // The owed clear is a ground of its own: black, put back where drawn.
        RememberedSurface r;
        r.memory.DeferClear();
        r.canvas.DrawBitmap(Point(3, 3), *sprite);
        EXPECT_FALSE(r.memory.IsClearPending());
        EXPECT_EQ(r.canvas.GetPixel(0, 0), 0xFF000000u);
        r.pixels[std::size_t(16) * RememberedSurface::kW + 22] = 0xFF123456u;
        // The surface is now known to be black apart from the sprite, so the line's draw settles
        // this clear by blackening the sprite's area alone. Pixel 4,3 goes from red to black,
        // while the planted pixel in the last corner stays.
        r.memory.DeferClear();
        r.canvas.DrawLine(Point(0, 0), Point(1, 0));
        EXPECT_EQ(r.canvas.GetPixel(4, 3), 0xFF000000u) << "the sprite's pixels were put back";
        EXPECT_EQ(r.pixels[std::size_t(16) * RememberedSurface::kW + 22], 0xFF123456u);
    }
}

// The blit by each bitmap's own runs gives what blending every pixel by its
// own alpha gives, for bitmaps of every mix of alphas at every clipping.
TEST(CanvasBitmap, RunsBlitAsEveryPixelBlendedByItsAlpha) {
    std::uint32_t r = 12345u;
    // An xorshift generator with a fixed start, so each run tests the same bitmaps. The state must
    // not be zero, as shifts and exclusive ors would keep it at zero for good.
    const auto next = [&r] {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return r;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int w = 1 + int(next() % 27), h = 1 + int(next() % 5);
        Bitmap bitmap;
        ASSERT_EQ(bitmap.Construct(w, h), E_SUCCESS);
        // Stretches of one kind of alpha, as sprites have them.
        for (int y = 0; y < h; ++y) {
            int x = 0;
            while (x < w) {
                const int kind = int(next() % 3), length = 1 + int(next() % 11);
                for (int i = 0; i < length && x < w; ++i, ++x) {
                    const std::uint32_t a = kind == 0 ? 0u : kind == 1 ? 0xFFu : 1u + next() % 254u;
                    bitmap.SetPixel(x, y, a << 24 | (next() & 0xFFFFFFu));
                }
            }
        }
        const int cw = 20, ch = 6;
        std::vector<std::uint32_t> expected(std::size_t(cw) * ch);
        for (std::uint32_t& p : expected) p = 0xFF000000u | (next() & 0xFFFFFFu);
        // The canvas draws into got while expected is blended by hand, so both must start from the
        // same random background.
        std::vector<std::uint32_t> got = expected;
        Canvas canvas;
        ASSERT_EQ(canvas.Construct(got.data(), cw, ch, cw), E_SUCCESS);
        // Positions run from -20 to 19 and from -5 to 4 on a 20 x 6 surface, so bitmaps are cut at
        // each edge and some miss the surface altogether.
        const int px = int(next() % 40) - 20, py = int(next() % 10) - 5;
        ASSERT_EQ(canvas.DrawBitmap(Point(px, py), bitmap), E_SUCCESS);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int dx = px + x, dy = py + y;
                if (dx < 0 || dy < 0 || dx >= cw || dy >= ch) continue;
                const std::uint32_t s = bitmap.GetPixel(x, y), a = s >> 24;
                std::uint32_t& d = expected[std::size_t(dy) * cw + dx];
                // The reference here is the platform's own Blend::Over, so this checks how the
                // blit splits rows into runs and clips them, not the rounding of the blend.
                if (a != 0) d = Osp::Graphics::Blend::Over(d, s, a);
            }
        ASSERT_EQ(got, expected) << w << " x " << h << " at " << px << "," << py;
    }
}

// A translucent rectangle gives each pixel the one blend's bits, for every
// alpha, four at a time and in the tail of a row alike.
TEST(CanvasFill, EveryAlphaGivesTheBlendsBitsAcrossARow) {
    for (std::uint32_t a = 1; a < 256; ++a) {
        // Seven pixels make one step of four and a tail of three, so one row runs both paths.
        std::vector<std::uint32_t> row(7);
        // Each pixel gets a different background. The largest sum, 0x123456 * 7 + 255, stays below
        // 0x1000000, so it never carries into the alpha byte.
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = 0xFF000000u | std::uint32_t(0x123456u * (i + 1) + a);
        std::vector<std::uint32_t> expected = row;
        const std::uint32_t colour = a << 24 | 0xC08040u;
        for (std::uint32_t& d : expected) d = Osp::Graphics::Blend::Over(d, colour, a);
        Canvas canvas;
        ASSERT_EQ(canvas.Construct(row.data(), 7, 1, 7), E_SUCCESS);
        ASSERT_EQ(canvas.FillRectangle(Color(colour), Rectangle(0, 0, 7, 1)), E_SUCCESS);
        ASSERT_EQ(row, expected) << "alpha " << a;
    }
}
