// SPDX-License-Identifier: Zlib
// The window host's geometry: the picture's place in the window, window
// points back to picture points, the first window size, the remembered size,
// and the paused picture.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "host/HostPicture.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Host::FillPicture;
using Osp::Host::FitPicture;
using Osp::Host::PictureScaler;
using Osp::Host::ScaleMode;
using Osp::Host::Viewport;
using Osp::Host::WindowToPicture;

TEST(WindowGeometry, ThePictureTakesTheLargestWholeScaleAndIsCentred) {
    const struct {
        int w, h;
        Viewport expected;
    } cases[] = {
        {400, 240, {0, 0, 400, 240}},
        {800, 480, {0, 0, 800, 480}},
        {900, 600, {50, 60, 800, 480}},       // scale 2 in both directions
        {1920, 1080, {160, 60, 1600, 960}},   // scale 4, bars all round
        {1199, 720, {199, 120, 800, 480}},    // one pixel short of scale 3
        {1000, 300, {300, 30, 400, 240}},     // the height decides
        {200, 240, {0, 60, 200, 120}},        // smaller than the picture: shrunk, proportions kept
        {400, 120, {100, 0, 200, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Viewport v = FitPicture(c.w, c.h);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
}

TEST(WindowGeometry, WindowPointsMapToPicturePointsAndClampAtTheEdges) {
    const Viewport scale2 = FitPicture(900, 600);  // at (50, 60), 800 x 480
    const struct {
        int wx, wy, px, py;
    } cases[] = {
        {50 + 240, 60 + 160, 120, 80},  // the game sees (120, 80)
        {50 + 241, 60 + 161, 120, 80},  // both window pixels of a picture pixel
        {50, 60, 0, 0},
        {50 + 799, 60 + 479, 399, 239},
        {50 + 800, 60 + 480, 399, 239},  // just past the picture
        {0, 0, 0, 0},                    // in the letterbox bars
        {49, 300, 0, 120},
        {899, 59, 399, 0},
        {-500, 5000, 0, 239},  // far outside the window, as a captured drag reports
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.wx << ", " << c.wy << ")");
        const Osp::Graphics::Point p = WindowToPicture(scale2, c.wx, c.wy);
        EXPECT_EQ(p.x, c.px);
        EXPECT_EQ(p.y, c.py);
    }
    const Osp::Graphics::Point shrunk = WindowToPicture(FitPicture(200, 120), 60, 40);
    EXPECT_EQ(shrunk.x, 120);
    EXPECT_EQ(shrunk.y, 80);
}

// Fill: the largest rectangle of exactly 5:3 that fits, centred, and window
// points inside it map to the picture points a player aims at.
TEST(WindowGeometry, FillTakesTheLargestFiveByThreePictureAndMapsTouchesBack) {
    const struct {
        int w, h;
        Viewport expected;
    } cases[] = {
        {400, 240, {0, 0, 400, 240}},
        {1000, 700, {0, 50, 1000, 600}},     // the width decides; 86 % of the window instead of 55 %
        {1920, 1080, {60, 0, 1800, 1080}},   // the height decides: scale 4.5
        {1366, 768, {43, 0, 1280, 768}},
        {1001, 602, {0, 1, 1000, 600}},      // not 5:3 by a pixel: the rest is bars, never a stretch
        {1203, 719, {4, 1, 1195, 717}},      // scale 2.9875
        {200, 120, {0, 0, 200, 120}},        // smaller than the picture: shrunk
        {3, 2, {-1, 0, 5, 3}},               // degenerate: never below one unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Viewport v = FillPicture(c.w, c.h);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
        EXPECT_EQ(v.width * 3, v.height * 5) << "exactly the picture's shape";
        if (v.width < 400) continue;
        // The window pixel over the middle of a picture pixel maps back to
        // it: the corners, the centre, the waiting ball's first spot.
        const struct {
            int px, py;
        } points[] = {{0, 0}, {399, 239}, {200, 120}, {380, 127}, {1, 238}};
        for (const auto& p : points) {
            const int wx = v.x + (2 * p.px + 1) * v.width / 800, wy = v.y + (2 * p.py + 1) * v.height / 480;
            SCOPED_TRACE(testing::Message() << "window (" << wx << ", " << wy << ")");
            const Osp::Graphics::Point got = WindowToPicture(v, wx, wy);
            EXPECT_EQ(got.x, p.px);
            EXPECT_EQ(got.y, p.py);
        }
        const Osp::Graphics::Point bar = WindowToPicture(v, v.x - 1, v.y + v.height);
        EXPECT_EQ(bar.x, 0) << "in the bars: the nearest edge";
        EXPECT_EQ(bar.y, 239);
    }
    const Osp::Graphics::Point shrunk = WindowToPicture(FillPicture(200, 120), 199, 119);
    EXPECT_EQ(shrunk.x, 398) << "at half size a window pixel covers two picture pixels";
    EXPECT_EQ(shrunk.y, 238);
}

// A picture of vertical stripes, one picture pixel each, in two colours.
std::vector<std::uint32_t> Stripes(std::uint32_t even, std::uint32_t odd) {
    std::vector<std::uint32_t> picture(400 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 400; ++x) picture[std::size_t(y) * 400 + std::size_t(x)] = (x % 2) ? odd : even;
    return picture;
}

TEST(WindowScaler, IntegerRepeatsEachPixelAndLeavesTheBarsAlone) {
    const std::vector<std::uint32_t> picture = Stripes(0x00102030u, 0x00A0B0C0u);
    const int w = 1300, h = 800;
    const Viewport v = FitPicture(w, h);  // scale 3 at (50, 40)
    std::vector<std::uint32_t> dest(std::size_t(w) * h, 0x12345678u);
    PictureScaler scaler;
    scaler.Draw(ScaleMode::Integer, picture.data(), dest.data(), w, v);
    EXPECT_EQ(dest[0], 0x12345678u) << "the bars are not the scaler's";
    EXPECT_EQ(dest[std::size_t(40) * w + 49], 0x12345678u);
    EXPECT_EQ(dest[std::size_t(40 + 720) * w + 50], 0x12345678u);
    for (int x = 0; x < 12; ++x) {
        SCOPED_TRACE(x);
        const std::uint32_t want = ((x / 3) % 2) ? 0xFFA0B0C0u : 0xFF102030u;
        EXPECT_EQ(dest[std::size_t(40) * w + std::size_t(50 + x)], want) << "three columns per picture pixel, opaque";
        EXPECT_EQ(dest[std::size_t(40 + 719) * w + std::size_t(50 + x)], want);
    }
    Osp::Host::ClearOutside(dest.data(), w, h, w, v);
    EXPECT_EQ(dest[0], 0xFF000000u);
    EXPECT_EQ(dest[std::size_t(h) * w - 1], 0xFF000000u);
    EXPECT_EQ(dest[std::size_t(40) * w + 50], 0xFF102030u) << "the picture is not the clearing's";
}

TEST(WindowScaler, IntegerShowsUnderEachWindowPixelThePicturePixelATouchThereMapsTo) {
    // Whole factors take a path of their own; the window sizes around them
    // (one pixel more, a viewport not a whole factor) the table's.
    std::vector<std::uint32_t> picture(400 * 240);
    std::uint32_t r = 12345u;
    for (std::uint32_t& p : picture) p = (r = r * 1103515245u + 12345u) >> 8;
    const struct {
        int w, h;
    } windows[] = {{400, 240}, {800, 480}, {1200, 720}, {1600, 960}, {1201, 721}, {1300, 800}};
    for (const auto& win : windows) {
        SCOPED_TRACE(testing::Message() << win.w << " x " << win.h);
        const Viewport v = FitPicture(win.w, win.h);
        std::vector<Viewport> views = {v};
        if (v.width > 400) views.push_back(Viewport{v.x, v.y, v.width - 1, v.height - 1});
        for (const Viewport& view : views) {
            std::vector<std::uint32_t> dest(std::size_t(win.w) * win.h, 0x12345678u);
            PictureScaler scaler;
            scaler.Draw(ScaleMode::Integer, picture.data(), dest.data(), win.w, view);
            for (int y = 0; y < win.h; ++y)
                for (int x = 0; x < win.w; ++x) {
                    const bool inside = x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height;
                    std::uint32_t want = 0x12345678u;
                    if (inside) {
                        // The table's rule, floor(i * 400 / width), which is
                        // WindowToPicture's for a viewport of a whole factor.
                        const int px = int((long long)(x - view.x) * 400 / view.width);
                        const int py = int((long long)(y - view.y) * 240 / view.height);
                        want = 0xFF000000u | picture[std::size_t(py) * 400 + std::size_t(px)];
                        if (view.width == v.width) {
                            const Osp::Graphics::Point p = WindowToPicture(view, x, y);
                            ASSERT_EQ(p.x, px);
                            ASSERT_EQ(p.y, py);
                        }
                    }
                    ASSERT_EQ(dest[std::size_t(y) * win.w + x], want) << "at " << x << ", " << y;
                }
        }
    }
}

// Sharp bilinear at 2.5: the picture is doubled, then smoothed to 2.5, so a
// picture pixel keeps a core of its own colour, only its seams with its
// neighbours blend, and every pixel comes out equally wide (nearest would
// make them 2 or 3 columns wide in turn). At a whole factor nothing blends.
TEST(WindowScaler, FillBlendsOnlyTheSeamsAndKeepsEveryPixelEquallyWide) {
    const Viewport v = FillPicture(1000, 600);  // 2.5, at (0, 0)
    PictureScaler scaler;
    std::vector<std::uint32_t> dest(std::size_t(1000) * 600, 0);
    for (int lit = 100; lit < 110; ++lit) {
        SCOPED_TRACE(testing::Message() << "white picture column " << lit);
        std::vector<std::uint32_t> picture(400 * 240, 0x00000000u);
        for (int y = 0; y < 240; ++y) picture[std::size_t(y) * 400 + std::size_t(lit)] = 0x00FFFFFFu;
        scaler.Draw(ScaleMode::Fill, picture.data(), dest.data(), 1000, v);
        const std::uint32_t* row = &dest[std::size_t(300) * 1000];
        int first = -1, last = -1, pure = 0;
        double width = 0;
        for (int x = 0; x < 1000; ++x) {
            const std::uint32_t c = row[x];
            ASSERT_EQ(c >> 24, 0xFFu);
            ASSERT_TRUE((c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF)) << "grey, " << std::hex << c;
            if ((c & 0xFF) == 0) continue;
            if (first < 0) first = x;
            last = x;
            pure += (c & 0xFFFFFF) == 0xFFFFFF;
            width += (c & 0xFF) / 255.0;
        }
        EXPECT_GE(pure, 1) << "a core of its own colour";
        EXPECT_LE(last - first + 1, 4) << "blended only next to its seams";
        EXPECT_NEAR(width, 2.5, 0.2) << "as wide as every other pixel";
        EXPECT_GE(first, lit * 5 / 2 - 1);
        EXPECT_LE(last, (lit + 1) * 5 / 2 + 1);
    }
    const std::vector<std::uint32_t> stripes = Stripes(0x00000000u, 0x00FFFFFFu);
    const Viewport three = FillPicture(1200, 720);
    std::vector<std::uint32_t> fill(std::size_t(1200) * 720, 0), integer(fill.size(), 0);
    PictureScaler other;
    scaler.Draw(ScaleMode::Fill, stripes.data(), fill.data(), 1200, three);
    other.Draw(ScaleMode::Integer, stripes.data(), integer.data(), 1200, FitPicture(1200, 720));
    EXPECT_TRUE(fill == integer) << "at a whole factor fill is the integer picture";
}

TEST(WindowGeometry, TheFirstWindowTakesTheLargestScaleUpToThreeThatFits) {
    const struct {
        int w, h, scale;
    } cases[] = {
        {3840, 2160, 3}, {1920, 1050, 3}, {1199, 1000, 2}, {1280, 719, 2}, {800, 480, 2}, {799, 480, 1}, {320, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(Osp::Host::DefaultWindowScale(c.w, c.h), c.scale);
    }
}

TEST(WindowGeometry, TheWindowSizeIsRememberedAndDamagedFilesAreIgnored) {
    tarvik_test::TempDir dir;
    const std::string file = dir.File("window-size.txt");
    int w = -1, h = -1;
    EXPECT_FALSE(Osp::Host::ReadWindowSize(file, w, h)) << "no file yet";
    ASSERT_TRUE(Osp::Host::WriteWindowSize(file, 1013, 611));
    ASSERT_TRUE(Osp::Host::ReadWindowSize(file, w, h));
    EXPECT_EQ(w, 1013);
    EXPECT_EQ(h, 611);

    for (const char* text : {"", "800", "wide tall", "0 0", "99 600", "800 -1", "20000 600", "999999999999 5"}) {
        SCOPED_TRACE(text);
        std::ofstream(file, std::ios::trunc) << text;
        int rw = 7, rh = 8;
        EXPECT_FALSE(Osp::Host::ReadWindowSize(file, rw, rh));
        EXPECT_EQ(rw, 7);
        EXPECT_EQ(rh, 8);
    }
    EXPECT_FALSE(Osp::Host::WriteWindowSize(dir.File("missing/window-size.txt"), 800, 480));

    // The scaling mode is kept beside the size; files without one, or with
    // an unknown one, leave the mode as it was.
    ASSERT_TRUE(Osp::Host::WriteWindowSize(file, 1000, 700, ScaleMode::Fill));
    ScaleMode mode = ScaleMode::Integer;
    ASSERT_TRUE(Osp::Host::ReadWindowSize(file, w, h, mode));
    EXPECT_EQ(mode, ScaleMode::Fill);
    for (const char* text : {"1000 700", "1000 700 stretch"}) {
        SCOPED_TRACE(text);
        std::ofstream(file, std::ios::trunc) << text;
        ScaleMode kept = ScaleMode::Fill;
        ASSERT_TRUE(Osp::Host::ReadWindowSize(file, w, h, kept));
        EXPECT_EQ(kept, ScaleMode::Fill);
    }
}

// Lines of white text in the picture, as runs of rows holding a white pixel.
int TextLines(const std::vector<std::uint32_t>& picture) {
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < 240; ++y) {
        bool lit = false;
        for (int x = 0; x < 400 && !lit; ++x) lit = picture[y * 400 + x] == 0xFFFFFFFFu;
        lines += lit && !inLine;
        inLine = lit;
    }
    return lines;
}

// The words stand on a plate at the foot of the picture, below every start
// spot's ball (whose box ends by y 202), so neither the waiting ball nor an
// aim curve rising from it runs through them; a replay's pause too.
TEST(WindowGeometry, ThePausedPictureIsTheFrameDimmedWithTheWordsOnAPlateBelowEveryStartSpot) {
    using Osp::Host::PauseCause;
    const struct {
        const char* name;
        PauseCause cause;
    } cases[] = {
        {"the pause key: P to resume", PauseCause::Key},
        {"lost focus: says so and how to come back", PauseCause::Focus},
        {"a replay paused: space to go on", PauseCause::Replay},
    };
    const Osp::Graphics::Rectangle plate = Osp::Host::PausedPlateBox();
    EXPECT_GT(plate.y, 202) << "below the lowest waiting ball";
    EXPECT_LE(plate.y + plate.height, 240);
    std::vector<std::uint32_t> frame(400 * 240, 0xFFC86432u);
    std::vector<std::vector<std::uint32_t>> pictures;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> paused;
        Osp::Host::MakePausedPicture(frame.data(), c.cause, paused);
        ASSERT_EQ(paused.size(), frame.size());
        EXPECT_EQ(frame[0], 0xFFC86432u) << "the frame itself is left alone";
        EXPECT_EQ(paused[0], 0xFF643219u) << "a corner, far from the words: half as bright";
        EXPECT_EQ(paused[239 * 400 + 399], 0xFF643219u);
        int lit = 0, litOutside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 400; ++x) {
                const bool white = paused[y * 400 + x] == 0xFFFFFFFFu;
                const bool inside = x >= plate.x && x < plate.x + plate.width && y >= plate.y && y < plate.y + plate.height;
                (inside ? lit : litOutside) += white;
                if (!inside) {
                    EXPECT_EQ(paused[y * 400 + x], 0xFF643219u) << "(" << x << ", " << y << ")";
                }
            }
        EXPECT_GT(lit, 100) << "white letters on the plate";
        EXPECT_EQ(litOutside, 0);
        EXPECT_EQ(TextLines(paused), 2) << "PAUSED, then how to go on";
        pictures.push_back(paused);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
}

}  // namespace
