// SPDX-License-Identifier: Zlib
// The window host's geometry: the picture's place in the window, window
// points back to picture points, the first window size, the remembered size,
// and the paused picture.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "HostWindow.h"
#include "TestSupport.h"

namespace {

using Osp::Host::FitPicture;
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

TEST(WindowGeometry, ThePausedPictureIsTheFrameDimmedWithTheWordAndHowToGoOn) {
    using Osp::Host::PauseCause;
    const struct {
        const char* name;
        PauseCause cause;
        int lines;  // PAUSED, then the hint's lines
    } cases[] = {
        {"the pause key: P to resume", PauseCause::Key, 2},
        {"lost focus: says so, then how to come back", PauseCause::Focus, 3},
    };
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
        int lit = 0;
        for (int y = 80; y < 160; ++y)
            for (int x = 100; x < 300; ++x) lit += paused[y * 400 + x] == 0xFFFFFFFFu;
        EXPECT_GT(lit, 100) << "white letters in the middle";
        EXPECT_EQ(TextLines(paused), c.lines);
        pictures.push_back(paused);
    }
    EXPECT_NE(pictures[0], pictures[1]);
}

}  // namespace
