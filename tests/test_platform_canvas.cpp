// SPDX-License-Identifier: Zlib
// Canvas pixels: blending, plain and scaled bitmaps, clipping, lines and the
// drawing state. Pictures are ASCII art, one character per pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OspGraphics.h"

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
            for (const auto& [c, argb] : kLegend)
                if (argb == canvas.GetPixel(x, y)) ch = c;
            out += ch;
        }
    }
    return out;
}

std::string Joined(const Rows& rows) {
    std::string out;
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
        Bitmap sweep;
        ASSERT_EQ(sweep.Construct(256, 1), E_SUCCESS);
        for (std::uint32_t a = 0; a < 256; ++a) sweep.SetPixel(int(a), 0, (a << 24) | c.src);
        auto canvas = MakeCanvas(256, 1);
        canvas->Clear(Color(c.dst));
        ASSERT_EQ(canvas->DrawBitmap(Point(0, 0), sweep), E_SUCCESS);
        for (std::uint32_t a = 0; a < 256; ++a) {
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
                const long long bx = x - p.x, by = y - p.y;
                if (bx >= 0 && bx < 3 && by >= 0 && by < 3) expected[y][x] = art[by][bx];
            }
        EXPECT_EQ(Picture(*canvas), Joined(expected));
    }
}

TEST(CanvasBitmap, ScaledDrawFillsTheRectangleWithNearestPixels) {
    const struct {
        const char* name;
        Rows art;
        Rectangle rect;
        Rows expected;
    } cases[] = {
        {"up 2x", {"RG", "BW"}, Rectangle(1, 0, 4, 4), {"kRRGGk", "kRRGGk", "kBBWWk", "kBBWWk"}},
        {"3 to 5", {"RGB"}, Rectangle(0, 1, 5, 1), {"kkkkkk", "RRGBBk", "kkkkkk", "kkkkkk"}},
        {"down to half", {"RGBW", "cmyW"}, Rectangle(2, 2, 2, 1), {"kkkkkk", "kkkkkk", "kkmWkk", "kkkkkk"}},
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

TEST(CanvasBitmap, EmptyRectanglesAndBitmapsAreRefusedAndDrawNothing) {
    auto canvas = MakeCanvas(3, 2);
    auto bitmap = MakeBitmap({"RG"});
    for (const Rectangle& r : {Rectangle(0, 0, 0, 2), Rectangle(0, 0, 2, 0), Rectangle(0, 0, -1, 2),
                               Rectangle(0, 0, INT_MIN, INT_MIN)}) {
        SCOPED_TRACE(testing::Message() << r.width << " x " << r.height);
        EXPECT_EQ(canvas->DrawBitmap(r, *bitmap), E_INVALID_ARG);
    }
    Bitmap empty;
    EXPECT_EQ(canvas->DrawBitmap(Point(0, 0), empty), E_INVALID_ARG);
    EXPECT_EQ(canvas->DrawBitmap(Rectangle(0, 0, 2, 2), empty), E_INVALID_ARG);
    EXPECT_EQ(Picture(*canvas), Joined({"kkk", "kkk"}));

    Canvas unconstructed;
    EXPECT_EQ(unconstructed.DrawBitmap(Point(0, 0), *bitmap), E_INVALID_STATE);
    EXPECT_EQ(unconstructed.DrawLine(Point(0, 0), Point(1, 1)), E_INVALID_STATE);
    EXPECT_EQ(unconstructed.Clear(), E_INVALID_STATE);
    EXPECT_EQ(unconstructed.Construct(Rectangle(0, 0, 0, 5)), E_INVALID_ARG);
}

TEST(CanvasLine, BresenhamWithBothEndsAndASquareBrush) {
    const struct {
        const char* name;
        Point from;
        Point to;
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
            EXPECT_EQ(p, 0xFF808080u) << "at " << x << "," << y;
        }
    EXPECT_GT(painted, 3 * 7);
}

TEST(CanvasState, ColourAndWidthStayUntilChanged) {
    auto canvas = MakeCanvas(6, 4);
    canvas->SetForegroundColor(Color::COLOR_RED);
    ASSERT_EQ(canvas->SetLineWidth(2), E_SUCCESS);
    EXPECT_EQ(canvas->SetLineWidth(0), E_OUT_OF_RANGE);
    EXPECT_EQ(canvas->SetLineWidth(-3), E_OUT_OF_RANGE);
    auto bitmap = MakeBitmap({"G"});
    canvas->DrawBitmap(Point(0, 0), *bitmap);
    canvas->DrawBitmap(Rectangle(0, 0, 3, 3), *bitmap);
    canvas->Clear(Color::COLOR_BLACK);
    EXPECT_EQ(canvas->GetForegroundColor(), Color::COLOR_RED);
    EXPECT_EQ(canvas->GetLineWidth(), 2);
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
    EXPECT_EQ(canvas.Construct(surface.data(), 3, 3, 2), E_INVALID_ARG);
    EXPECT_EQ(canvas.Clear(Color(0x000000FFu)), E_SUCCESS);  // a transparent colour clears opaque
    canvas.SetForegroundColor(Color::COLOR_RED);
    canvas.SetLineWidth(3);
    canvas.DrawLine(Point(-10, 0), Point(10, 2));
    auto bitmap = MakeBitmap({"GGGG", "GGGG"});
    canvas.DrawBitmap(Point(1, 2), *bitmap);
    canvas.DrawBitmap(Rectangle(2, -1, 7, 7), *bitmap);
    for (int y = 0; y < 3; ++y)
        for (int x = 3; x < 5; ++x) EXPECT_EQ(surface[y * 5 + x], kPad) << "padding at " << x << "," << y;

    Canvas cleared;
    surface.assign(surface.size(), kPad);
    ASSERT_EQ(cleared.Construct(surface.data(), 3, 3, 5), E_SUCCESS);
    cleared.Clear(Color(0x000000FFu));
    EXPECT_EQ(Picture(cleared), Joined({"BBB", "BBB", "BBB"}));
}

}  // namespace
