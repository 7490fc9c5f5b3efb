// SPDX-License-Identifier: Zlib
// Fonts and text on the canvas: the size mapping, the shared face, colour,
// anchor and clipping of drawn text, which face fontconfig gives, and what a
// missing font does.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/OspGraphics.h"
#include "platform/OspHost.h"
#include "tests/TestSupport.h"

using namespace Osp::Graphics;
using Osp::Base::E_INVALID_ARG;
using Osp::Base::E_INVALID_STATE;
using Osp::Base::E_SUCCESS;
using Osp::Base::String;

namespace {

constexpr int kGameStyle = FONT_STYLE_PLAIN | FONT_STYLE_BOLD;

// Where a canvas is no longer black: the ink of what was drawn.
std::vector<bool> Ink(const Canvas& canvas) {
    std::vector<bool> ink;
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x) ink.push_back(canvas.GetPixel(x, y) != 0xFF000000u);
    return ink;
}

int CountInk(const std::vector<bool>& ink) {
    int n = 0;
    for (bool b : ink) n += b;
    return n;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        Osp::Host::SetFontVariable("TARVIK_FONT");
        unsetenv("TARVIK_FONT");
        ASSERT_EQ(m_canvas.Construct(Rectangle(0, 0, 60, 24)), E_SUCCESS);
    }
    void TearDown() override { unsetenv("TARVIK_FONT"); }

    // The game's way: a Font made for the call and gone before the drawing.
    void SetGameFont(Canvas& canvas, int size) {
        Font font;
        ASSERT_EQ(font.Construct(kGameStyle, size), E_SUCCESS);
        ASSERT_EQ(canvas.SetFont(font), E_SUCCESS);
    }

    static int LineHeight(int size) {
        Font font;
        return font.Construct(kGameStyle, size) == E_SUCCESS ? font.GetFace()->GetLineHeight() : 0;
    }

    Canvas m_canvas;
};

TEST_F(TextTest, DigitsAreAboutHalfTheSizeWide) {
    for (int size : {12, 16}) {
        SCOPED_TRACE(size);
        SetGameFont(m_canvas, size);
        const int width = m_canvas.GetTextWidth(String(L"0123456789"));
        EXPECT_GE(width, 10 * (size / 2 - 1));
        EXPECT_LE(width, 10 * (size / 2 + 1));
        // Digits share one advance, so numbers of the same length line up.
        EXPECT_EQ(m_canvas.GetTextWidth(String(L"1111")), m_canvas.GetTextWidth(String(L"8888")));
    }
    EXPECT_EQ(m_canvas.GetTextWidth(String(L"")), 0);
}

// Glyphs made of parts stacked one above the other keep a blank row between
// them at every size the game and its screens use: a colon whose dots touch
// reads as a dotless i.
TEST_F(TextTest, StackedPartsOfAGlyphStaySeparate) {
    for (int size : {10, 12, 14, 16}) {
        for (const wchar_t* glyph : {L":", L";", L"i", L"j", L"!"}) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", glyph " << char(glyph[0]));
            m_canvas.Clear();
            SetGameFont(m_canvas, size);
            ASSERT_EQ(m_canvas.DrawText(Point(2, 0), String(glyph)), E_SUCCESS);
            const int inkThreshold = 0x80;  // less than half covered is not ink
            std::string rows;
            for (int y = 0; y < m_canvas.GetHeight(); ++y) {
                bool ink = false;
                for (int x = 0; x < m_canvas.GetWidth(); ++x)
                    ink = ink || Color(m_canvas.GetPixel(x, y)).GetRed() >= inkThreshold;
                rows += ink ? '#' : '.';
            }
            const std::size_t first = rows.find('#'), last = rows.rfind('#');
            ASSERT_NE(first, std::string::npos);
            EXPECT_NE(rows.substr(first, last - first + 1).find('.'), std::string::npos)
                << "inked rows " << rows;
        }
    }
}

TEST_F(TextTest, FontsOfOneRequestShareTheirFace) {
    Font a, b, c;
    ASSERT_EQ(a.Construct(kGameStyle, 12), E_SUCCESS);
    ASSERT_EQ(b.Construct(kGameStyle, 12), E_SUCCESS);
    ASSERT_EQ(c.Construct(kGameStyle, 16), E_SUCCESS);
    ASSERT_NE(a.GetFace(), nullptr);
    EXPECT_EQ(a.GetFace(), b.GetFace());
    EXPECT_NE(a.GetFace(), c.GetFace());
    EXPECT_EQ(a.GetSize(), 12);
    EXPECT_EQ(a.GetStyle(), kGameStyle);
}

TEST_F(TextTest, TextIsDrawnInTheSetColourAfterItsFontIsGone) {
    SetGameFont(m_canvas, 12);  // the Font object no longer exists
    m_canvas.SetForegroundColor(Color::COLOR_RED);
    ASSERT_EQ(m_canvas.DrawText(Point(3, 4), String(L"88")), E_SUCCESS);
    const std::vector<bool> redInk = Ink(m_canvas);
    ASSERT_GT(CountInk(redInk), 10);

    const int boxRight = 3 + m_canvas.GetTextWidth(String(L"88"));
    const int boxBottom = 4 + LineHeight(12);
    bool fullRed = false;
    for (int y = 0; y < m_canvas.GetHeight(); ++y)
        for (int x = 0; x < m_canvas.GetWidth(); ++x) {
            const Color p(m_canvas.GetPixel(x, y));
            if (p == Color::COLOR_BLACK) continue;
            EXPECT_EQ(p.GetGreen(), 0) << x << "," << y;
            EXPECT_EQ(p.GetBlue(), 0) << x << "," << y;
            EXPECT_GE(x, 3);
            EXPECT_LT(x, boxRight);
            EXPECT_GE(y, 4);
            EXPECT_LT(y, boxBottom);
            fullRed = fullRed || p == Color::COLOR_RED;
        }
    EXPECT_TRUE(fullRed);

    // The colour changes only the colour: the same ink, now in white.
    m_canvas.Clear();
    m_canvas.SetForegroundColor(Color::COLOR_WHITE);
    ASSERT_EQ(m_canvas.DrawText(Point(3, 4), String(L"88")), E_SUCCESS);
    EXPECT_EQ(Ink(m_canvas), redInk);
    bool fullWhite = false;
    for (int y = 0; y < m_canvas.GetHeight(); ++y)
        for (int x = 0; x < m_canvas.GetWidth(); ++x) {
            const Color p(m_canvas.GetPixel(x, y));
            EXPECT_TRUE(p.GetRed() == p.GetGreen() && p.GetGreen() == p.GetBlue()) << x << "," << y;
            fullWhite = fullWhite || p == Color::COLOR_WHITE;
        }
    EXPECT_TRUE(fullWhite);
}

TEST_F(TextTest, ThePointIsTheTopLeftOfTheLineBoxAndDrawingIsClipped) {
    // Reference: the text drawn well inside a large canvas at (kAt, kAt).
    constexpr int kAt = 20;
    Canvas reference;
    ASSERT_EQ(reference.Construct(Rectangle(0, 0, 100, 60)), E_SUCCESS);
    SetGameFont(reference, 16);
    const String text(L"Time 0:42");
    ASSERT_EQ(reference.DrawText(Point(kAt, kAt), text), E_SUCCESS);
    const int lineHeight = LineHeight(16);
    // Nothing above or left of the anchor, nothing below the line box.
    for (int y = 0; y < reference.GetHeight(); ++y)
        for (int x = 0; x < reference.GetWidth(); ++x)
            if (reference.GetPixel(x, y) != 0xFF000000u) {
                EXPECT_GE(x, kAt);
                EXPECT_GE(y, kAt);
                EXPECT_LT(y, kAt + lineHeight);
            }

    const Point positions[] = {{0, 0},  {5, 3},          {-7, -4},         {40, 12},         {-40, 0},
                               {0, -9}, {INT_MIN, 0},    {0, INT_MIN},     {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN},
                               {59, 23}};
    for (const Point& p : positions) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
        Canvas small;
        ASSERT_EQ(small.Construct(Rectangle(0, 0, 60, 24)), E_SUCCESS);
        SetGameFont(small, 16);
        ASSERT_EQ(small.DrawText(p, text), E_SUCCESS);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                const long long rx = (long long)x - p.x + kAt, ry = (long long)y - p.y + kAt;
                const bool inside = rx >= 0 && rx < 100 && ry >= 0 && ry < 60;
                const std::uint32_t expected = inside ? reference.GetPixel(int(rx), int(ry)) : 0xFF000000u;
                ASSERT_EQ(small.GetPixel(x, y), expected) << "pixel " << x << "," << y;
            }
    }
}

TEST_F(TextTest, DrawingNeedsAFontAndAFailedSetFontKeepsTheOldOne) {
    EXPECT_EQ(m_canvas.DrawText(Point(0, 0), String(L"12")), E_INVALID_STATE);
    EXPECT_EQ(m_canvas.GetTextWidth(String(L"12")), 0);
    Font unconstructed;
    EXPECT_EQ(m_canvas.SetFont(unconstructed), E_INVALID_ARG);
    EXPECT_EQ(m_canvas.DrawText(Point(0, 0), String(L"12")), E_INVALID_STATE);

    SetGameFont(m_canvas, 12);
    EXPECT_EQ(m_canvas.SetFont(unconstructed), E_INVALID_ARG);
    EXPECT_EQ(m_canvas.DrawText(Point(0, 0), String(L"")), E_SUCCESS);
    EXPECT_EQ(CountInk(Ink(m_canvas)), 0);
    EXPECT_EQ(m_canvas.DrawText(Point(0, 0), String(L"12")), E_SUCCESS);
    EXPECT_GT(CountInk(Ink(m_canvas)), 0);
}

TEST_F(TextTest, SizesOutsideTheUsableRangeAreRefused) {
    for (int size : {0, -12, INT_MIN, 100000}) {
        SCOPED_TRACE(size);
        Font font;
        EXPECT_NE(font.Construct(kGameStyle, size), E_SUCCESS);
        EXPECT_EQ(font.GetFace(), nullptr);
    }
}

// The figures are drawn whatever the variable names: a file that is not
// there gives way to the system's face, said once. (With no system face
// either, the remedy is named: SystemFonts below.)
TEST_F(TextTest, AMissingFontGivesWayToTheSystemsWithOneMessage) {
    setenv("TARVIK_FONT", "/nonexistent/tarvik-test.ttf", 1);
    testing::internal::CaptureStderr();
    Font first, second;
    EXPECT_EQ(first.Construct(kGameStyle, 12), E_SUCCESS);
    EXPECT_EQ(second.Construct(kGameStyle, 12), E_SUCCESS);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(first.GetFace(), nullptr);
    EXPECT_NE(first.GetFace()->GetFile(), "/nonexistent/tarvik-test.ttf");
    EXPECT_EQ(err.rfind("font: TARVIK_FONT=/nonexistent/tarvik-test.ttf cannot be used: ", 0), 0u) << err;
    EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
    EXPECT_NE(err.find("drawing with the system's font " + first.GetFace()->GetFile()), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line only: " << err;
    ASSERT_EQ(m_canvas.SetFont(first), E_SUCCESS);
    EXPECT_EQ(m_canvas.DrawText(Point(1, 1), String(L"42")), E_SUCCESS);
    EXPECT_GT(CountInk(Ink(m_canvas)), 0);
}

TEST_F(TextTest, TarvikFontChoosesTheFile) {
    const char* plain = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    setenv("TARVIK_FONT", plain, 1);
    Font font;
    ASSERT_EQ(font.Construct(kGameStyle, 12), E_SUCCESS);
    EXPECT_EQ(font.GetFace()->GetFile(), plain);
    ASSERT_EQ(m_canvas.SetFont(font), E_SUCCESS);
    EXPECT_EQ(m_canvas.DrawText(Point(1, 1), String(L"42")), E_SUCCESS);
    EXPECT_GT(CountInk(Ink(m_canvas)), 0);
}

// fontconfig reads its configuration once per process, so each system is
// tried in a child of its own: a configuration whose only font folder holds
// the listed DejaVu files. The child prints the file of the game's face; it
// runs the test again up to its case, with a temporary folder of its own.
TEST(SystemFonts, TheBoldFaceIsDejaVuSansBoldThenAnyBoldSansThenAPlainOne) {
    // A child of its own: a fresh fontconfig and a fresh cache of faces.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const struct {
        std::vector<const char*> installed;
        const char* chosen;  // "" when no face is found
    } cases[] = {
        {{"DejaVuSans.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSans-Bold.ttf"}, "DejaVuSans-Bold.ttf"},
        {{"DejaVuSans.ttf", "DejaVuSansMono-Bold.ttf"}, "DejaVuSansMono-Bold.ttf"},
        {{"DejaVuSans.ttf"}, "DejaVuSans.ttf"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        tarvik_test::TempDir dir;
        std::filesystem::create_directory(dir.File("fonts"));
        for (const char* f : c.installed) std::filesystem::create_symlink(dejavu + f, dir.File("fonts/") + f);
        std::ofstream(dir.File("fonts.conf")) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir.File("fonts")
                                              << "</dir><cachedir>" << dir.File("cache") << "</cachedir></fontconfig>\n";
        const auto child = [&] {
            Osp::Host::SetFontVariable("TARVIK_FONT");
            unsetenv("TARVIK_FONT");
            setenv("FONTCONFIG_FILE", dir.File("fonts.conf").c_str(), 1);
            Font font;
            const bool made = font.Construct(kGameStyle, 16) == E_SUCCESS;
            if (made) std::fprintf(stderr, "face: %s\n", font.GetFace()->GetFile().c_str());
            std::fflush(stderr);
            std::_Exit(made ? 0 : 3);
        };
        if (*c.chosen) {
            EXPECT_EXIT(child(), testing::ExitedWithCode(0), std::string("^face: /[^\n]*/fonts/") + c.chosen + "\n$");
        } else {
            EXPECT_EXIT(child(), testing::ExitedWithCode(3),
                        "^font: no usable font face for size 16: fontconfig knows no scalable sans face; install "
                        "fonts-dejavu-core or set TARVIK_FONT to a TrueType file\n$");
        }
    }
}

}  // namespace

// A whole game's texts drawn every frame: the clock, new each frame, goes
// through the face's cache without pushing out the texts that stay the same
// (the score until it changes, a popup while it shows), which are rendered
// once while they stay.
TEST_F(TextTest, TheClockRunningThroughAGameLeavesTheSteadyTextsRenderedOnce) {
    Font font;
    ASSERT_EQ(font.Construct(kGameStyle, 12), E_SUCCESS);
    const std::shared_ptr<FontFace>& face = font.GetFace();
    std::shared_ptr<const FontFace::Coverage> score, popup;
    std::string scoreText;
    int renderedAgain = 0;
    for (int frame = 0; frame < 2700; ++frame) {
        char clock[16];
        const long long left = 90000 - frame * 34LL;
        std::snprintf(clock, sizeof clock, "%02lld.%02lld", left / 1000, (left % 1000) / 10);
        ASSERT_NE(face->Render(String(clock)), nullptr);
        const std::string now = std::to_string(frame / 150 * 75);
        const std::shared_ptr<const FontFace::Coverage> s = face->Render(String(now.c_str()));
        if (now == scoreText && s != score) ++renderedAgain;
        score = s;
        scoreText = now;
        if (frame % 400 < 60) {
            const std::shared_ptr<const FontFace::Coverage> p = face->Render(String("NEW BEST!"));
            if (frame % 400 > 0 && p != popup) ++renderedAgain;
            popup = p;
        }
        EXPECT_GT(face->GetTextWidth(String(clock)), 0);
    }
    EXPECT_EQ(renderedAgain, 0);
}

// Text drawn over a remembered ground lies inside the rectangle noted for
// it, clipped at every edge.
TEST_F(TextTest, TextDrawnOverARememberedGroundLiesInsideTheRectangleNoted) {
    for (const Point at : {Point(3, 2), Point(-7, -5), Point(40, 14)}) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        std::vector<std::uint32_t> pixels(60 * 24, 0xFF000000u);
        SurfaceMemory memory;
        Canvas canvas;
        ASSERT_EQ(canvas.Construct(pixels.data(), 60, 24, 60), E_SUCCESS);
        canvas.Remember(&memory);
        canvas.Clear(Color::COLOR_BLACK);
        SetGameFont(canvas, 16);
        ASSERT_EQ(canvas.DrawText(at, String("W8g")), E_SUCCESS);
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                if (pixels[std::size_t(y) * 60 + x] == 0xFF000000u) continue;
                ++ink;
                bool inside = false;
                for (const Rectangle& r : memory.Drawn())
                    inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
                EXPECT_TRUE(inside) << "ink at " << x << "," << y << " outside the rectangles noted";
            }
        EXPECT_GT(ink, 0);
        canvas.Clear(Color::COLOR_BLACK);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), 60 * 24);
    }
}
