// SPDX-License-Identifier: Zlib
// The frame driver, checked on canvas pixels: the play field's elements at
// their places and in their layer order, the settings screen, the time-up
// overlay, and which screens advance the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <cstdint>
#include <string>
#include <vector>

#include "game/Layout.h"
#include "platform/OspGraphics.h"
#include "platform/OspSystem.h"
#include "store/ScoreDbManager.h"
#include "tests/GameFixture.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Font;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using tarvik_test::GameFixture;

constexpr std::uint32_t kOpaque = 0xFF000000u;
bool IsOpaque(std::uint32_t argb) { return (argb & kOpaque) == kOpaque; }

struct Rect {
    int x, y, w, h;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// One image of the play field as the frame should draw it.
struct Layer {
    const char* name;
    const Bitmap* bitmap;
    Point at;
};

// The picture that drawing `layers` in this order with the canvas's own
// blending gives. The art has translucent parts (the panels are translucent
// all over), so what a frame should show is known only by composing the
// same images in the same order.
class Picture {
public:
    explicit Picture(const std::vector<Layer>& layers) : m_pixels(400 * 240) {
        Canvas canvas;
        EXPECT_EQ(canvas.Construct(m_pixels.data(), 400, 240, 400), Osp::Base::E_SUCCESS);
        for (const Layer& l : layers) canvas.DrawBitmap(l.at, *l.bitmap);
    }
    std::uint32_t GetPixel(int x, int y) const { return m_pixels[std::size_t(y) * 400 + x]; }

private:
    std::vector<std::uint32_t> m_pixels;
};

// Pixels outside `skip` in which two pictures differ.
template <typename A, typename B>
int Differences(const A& a, const B& b, const std::vector<Rect>& skip) {
    int n = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 400; ++x) {
            bool skipped = false;
            for (const Rect& r : skip) skipped = skipped || r.Contains(x, y);
            if (!skipped && a.GetPixel(x, y) != b.GetPixel(x, y)) ++n;
        }
    return n;
}

// The countdown and the score are texts on the panels from row 11 down;
// their glyphs belong to the clock's tests.
const std::vector<Rect> kPanelTexts = {{249, 11, 70, 20}, {325, 11, 70, 20}};

// `layers` with the one named `moved` taken out and put back just before
// the one named `before` (or at the end when `before` is null).
std::vector<Layer> Reordered(std::vector<Layer> layers, const std::string& moved, const char* before) {
    auto find = [&layers](const std::string& name) {
        for (auto it = layers.begin(); it != layers.end(); ++it)
            if (name == it->name) return it;
        ADD_FAILURE() << "no layer " << name;
        return layers.end();
    };
    const Layer l = *find(moved);
    layers.erase(find(moved));
    layers.insert(before ? find(before) : layers.end(), l);
    return layers;
}

std::vector<Layer> Without(std::vector<Layer> layers, const std::string& name) {
    for (auto it = layers.begin(); it != layers.end(); ++it)
        if (name == it->name) {
            layers.erase(it);
            break;
        }
    return layers;
}

class FrameTest : public GameFixture {
protected:
    // The frame on the canvas, apart from the panel texts, is exactly the
    // composition of `layers`; and every layer shows in it, so that a
    // missing or misplaced element cannot pass unseen.
    void ExpectFrameIs(const std::vector<Layer>& layers) {
        const Picture want(layers);
        for (const Layer& l : layers) {
            SCOPED_TRACE(l.name);
            ASSERT_GT(Differences(Picture(Without(layers, l.name)), want, kPanelTexts), 0)
                << "the layer is hidden in this set-up; the test could not see it missing";
        }
        EXPECT_EQ(Differences(*m_canvas, want, kPanelTexts), 0);
    }

    // The frame shows `moved` in its place in `layers`, not just before
    // `before` (or last, for null).
    void ExpectLayerOrder(const std::vector<Layer>& layers, const char* moved, const char* before) {
        SCOPED_TRACE(testing::Message() << moved << " not before " << (before ? before : "the end"));
        const Picture wrong(Reordered(layers, moved, before));
        ASSERT_GT(Differences(wrong, Picture(layers), kPanelTexts), 0)
            << "the layers do not overlap visibly in this set-up";
        EXPECT_GT(Differences(*m_canvas, wrong, kPanelTexts), 0);
    }

    // The layers every play-field frame starts with.
    std::vector<Layer> Field() const {
        const TarvikGame& g = *m_game;
        return {{"background", g.m_pBackgroundBitmap, Point(0, 0)},
                {"countdown panel", g.m_pBoardBitmap, Point(249, 3)},
                {"score panel", g.m_pBoardBitmap, Point(325, 3)},
                {"settings button", g.m_pSettingsBitmap, Point(16, 3)}};
    }

    // Every opaque pixel of `bitmap` drawn with its corner at (x, y) shows on
    // the canvas. Returns how many pixels were compared, so a caller can
    // insist on some.
    int ExpectShown(const Bitmap* bitmap, int x, int y) {
        int compared = 0;
        int mismatches = 0;
        for (int by = 0; by < bitmap->GetHeight(); ++by) {
            for (int bx = 0; bx < bitmap->GetWidth(); ++bx) {
                const int cx = x + bx, cy = y + by;
                const std::uint32_t want = bitmap->GetPixel(bx, by);
                if (cx < 0 || cy < 0 || cx >= 400 || cy >= 240 || !IsOpaque(want)) continue;
                ++compared;
                if (m_canvas->GetPixel(cx, cy) != want && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel (" << cx << ", " << cy << ") is " << std::hex
                                  << m_canvas->GetPixel(cx, cy) << ", drawn " << want;
            }
        }
        return compared;
    }

    // A sprite's drawn corner: the sprite drawing centres it on its position.
    static Point CornerOf(const BOB* ball) {
        return Point(static_cast<int>(ball->x - static_cast<float>(ball->width / 2)),
                     static_cast<int>(ball->y - static_cast<float>(ball->height / 2)));
    }
};

// ---------------------------------------------------------------------------
// Which screens run the game

TEST_F(FrameTest, OnlyThePlayAndTimeUpScreensMoveTheBallsAndTheClock) {
    struct Case {
        std::uint8_t state;
        bool advances;
    };
    for (const Case c : {Case{0, false}, Case{GAME_STATE_PLAY, true}, Case{GAME_STATE_TIME_UP, true},
                         Case{GAME_STATE_SETTINGS, false}, Case{7, false}}) {
        SCOPED_TRACE(int(c.state));
        m_game->GoToGameMain();
        BOB* ball = AddBall(200, 100, 3, 0);
        m_game->m_bClockRunning = true;
        Osp::System::SystemTime::GetTicks(m_game->m_llLastTicks);
        m_game->m_nGameState = c.state;
        RunFrames(3);
        EXPECT_EQ(ball->x, c.advances ? 209.0f : 200.0f);
        EXPECT_EQ(m_game->m_llElapsed, c.advances ? 3 * kFramePeriodMs : 0);
        EXPECT_EQ(m_game->m_nGameState, c.state);
    }
}

TEST_F(FrameTest, StateZeroDrawsNothing) {
    m_game->m_nGameState = 0;
    m_canvas->Clear(Color(0x12, 0x34, 0x56));
    const auto before = Snapshot();
    RunFrame();
    EXPECT_TRUE(Snapshot() == before);
}

// ---------------------------------------------------------------------------
// The play field

TEST_F(FrameTest, PlayFieldElementsAtTheirPlaces) {
    struct Case {
        const char* name;
        bool x2, x3;
    };
    const Case cases[] = {
        {"no badge", false, false},
        {"X2 badge", true, false},
        {"X3 badge", false, true},
        {"both badges", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->m_bX2Active = c.x2;
        m_game->m_bX3Active = c.x3;
        RunFrame();
        const TarvikGame& g = *m_game;
        std::vector<Layer> layers = Field();
        if (c.x2) layers.push_back({"X2 badge", g.m_pX2Bitmap, Point(105, 6)});
        if (c.x3) layers.push_back({"X3 badge", g.m_pX3Bitmap, Point(137, 6)});
        layers.push_back({"waiting ball", g.m_pBallStartBitmap, CornerOf(&g.m_ballStart)});
        layers.push_back({"hoop", g.m_pBasketBitmap, Point(47, 93)});
        ExpectFrameIs(layers);
    }
}

TEST_F(FrameTest, LayerOrder) {
    TarvikGame& g = *m_game;
    // Balls standing still this frame, each overlapping one later layer:
    // the hoop (between board and rim, touching neither), the waiting ball
    // (a little off its centre, so that the two shadings differ), and the
    // clean popup's right end, clear of the board.
    BOB* underHoop = AddBall(57.5f, 100, 0, 0);
    BOB* underWaiting = AddBall(g.m_ballStart.x + 5, g.m_ballStart.y + 3, 0, 0);
    g.m_bShowClean = true;
    g.m_nCleanTicks = 0;  // drawn at full size this frame
    const float popupX = static_cast<float>(27 + g.m_pCleanBitmap->GetWidth() - 5);
    const float popupY = static_cast<float>(45 + g.m_pCleanBitmap->GetHeight() / 2);
    BOB* overPopup = AddBall(popupX, popupY, 0, 0);
    RunFrame();
    ASSERT_EQ(BallCount(), 3);

    std::vector<Layer> layers = Field();
    layers.push_back({"clean popup", g.m_pCleanBitmap, Point(27, 45)});
    layers.push_back({"ball under the hoop", g.m_pBallBitmap, CornerOf(underHoop)});
    layers.push_back({"ball under the waiting ball", g.m_pBallBitmap, CornerOf(underWaiting)});
    layers.push_back({"ball over the popup", g.m_pBallBitmap, CornerOf(overPopup)});
    layers.push_back({"waiting ball", g.m_pBallStartBitmap, CornerOf(&g.m_ballStart)});
    layers.push_back({"hoop", g.m_pBasketBitmap, Point(47, 93)});
    ExpectFrameIs(layers);
    ExpectLayerOrder(layers, "hoop", "ball under the hoop");
    ExpectLayerOrder(layers, "waiting ball", "ball under the waiting ball");
    ExpectLayerOrder(layers, "clean popup", "waiting ball");
}

TEST_F(FrameTest, AimCurveIsDrawnLastAndOnlyWhileAiming) {
    // Nothing moves in these frames (no ball in flight, clock stopped), so
    // the frame while aiming is the frame without aiming with the curve
    // drawn over it at the end, the curve starting on the waiting ball.
    TarvikGame& g = *m_game;
    g.TouchPressed(static_cast<int>(g.m_ballStart.x) - 30, static_cast<int>(g.m_ballStart.y) - 20);
    ASSERT_TRUE(g.m_bAiming);
    RunFrame();
    const auto aiming = Snapshot();

    g.m_bAiming = false;
    RunFrame();
    const auto still = Snapshot();
    EXPECT_TRUE(aiming != still);
    g.m_bAiming = true;
    g.DrawCurve();
    EXPECT_TRUE(Snapshot() == aiming);
}

// ---------------------------------------------------------------------------
// The settings screen

TEST_F(FrameTest, SettingsScreenWithTheThirdBackgroundChosen) {
    TarvikGame& g = *m_game;
    g.m_pBackgroundBitmap = g.m_pBackground3Bitmap;
    g.m_nBackgroundIndex = 2;
    g.m_nGameState = GAME_STATE_SETTINGS;
    const Color gap(0x12, 0x34, 0x56);
    m_canvas->Clear(gap);
    RunFrame();

    struct Mark {
        int x, y;
        const Bitmap* image;
    };
    const Mark marks[] = {{94, 102, g.m_pCheckUnmarkBitmap},
                          {290, 102, g.m_pCheckUnmarkBitmap},
                          {124, 220, g.m_pCheckMarkBitmap},
                          {290, 220, g.m_pCheckUnmarkBitmap}};
    int markDiffers = 0;
    for (int y = 0; y < g.m_pCheckMarkBitmap->GetHeight(); ++y)
        for (int x = 0; x < g.m_pCheckMarkBitmap->GetWidth(); ++x)
            markDiffers += g.m_pCheckMarkBitmap->GetPixel(x, y) != g.m_pCheckUnmarkBitmap->GetPixel(x, y);
    ASSERT_GT(markDiffers, 0) << "a ticked box looks like an empty one";
    for (const Mark& m : marks) {
        SCOPED_TRACE(testing::Message() << "mark at " << m.x << ", " << m.y);
        EXPECT_GT(ExpectShown(m.image, m.x, m.y), 0);
    }
    EXPECT_GT(ExpectShown(g.m_pBackBitmap, 15, 214), 0);

    // The whole screen: its own dark ground over whatever the canvas held,
    // each court's thumbnail scaled into the table's rectangle inside a thin
    // frame, the marks, the back button, and the title (compared by its ink).
    std::vector<std::uint32_t> expected(400 * 240);
    Canvas reference;
    ASSERT_EQ(reference.Construct(expected.data(), 400, 240, 400), Osp::Base::E_SUCCESS);
    const Color ground(14, 16, 28), frame(0x60, 0x60, 0x78);
    reference.Clear(ground);
    for (const CourtSlot& court : COURT_SLOTS) {
        const LayoutCorner t = court.thumbnail;
        reference.FillRectangle(frame, Rectangle(t.x - 1, t.y - 1, COURT_THUMB_WIDTH + 2, COURT_THUMB_HEIGHT + 2));
        reference.DrawBitmap(Rectangle(t.x, t.y, COURT_THUMB_WIDTH, COURT_THUMB_HEIGHT), *(g.*court.bitmap));
    }
    for (const Mark& m : marks) reference.DrawBitmap(Point(m.x, m.y), *m.image);
    reference.DrawBitmap(Point(15, 214), *g.m_pBackBitmap);
    const Rectangle title = SettingsTitleBox(reference);
    const std::vector<std::uint32_t> shown = Snapshot();
    int differ = 0, ink = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool inTitle = x >= title.x && x < title.x + title.width && y >= title.y && y < title.y + title.height;
            const bool same = shown[std::size_t(y) * 400 + x] == expected[std::size_t(y) * 400 + x];
            (inTitle ? ink : differ) += !same;
        }
    EXPECT_EQ(differ, 0) << "pixels outside the title unlike the expected screen";
    EXPECT_GT(ink, 20) << "the title is drawn";
    EXPECT_EQ(m_canvas->GetPixel(200, 50), ground.GetRGB32()) << "between the thumbnails: the screen's ground, not the canvas's";
    EXPECT_NE(ground.GetRGB32(), gap.GetRGB32());
}

// ---------------------------------------------------------------------------
// The time-up screen

TEST_F(FrameTest, TimeUpOverlayShowsScoreAndBest) {
    struct Case {
        int score;
        int storedBest;  // < 0: nothing stored
        const wchar_t* scoreText;
        const wchar_t* bestText;
    };
    // In this order, on one database: nothing stored at first.
    const Case cases[] = {
        {0, -1, L"0", L"0"},
        {1275, 4000, L"1275", L"4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        m_game->GoToGameMain();
        if (c.storedBest >= 0) {
            ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(c.storedBest));
        }
        m_game->m_nScore = c.score;

        // The play frame, then the overlay on top as the time-up frame draws it.
        RunFrame();
        std::vector<std::uint32_t> expected = Snapshot();
        Canvas reference;
        ASSERT_EQ(reference.Construct(expected.data(), 400, 240, 400), Osp::Base::E_SUCCESS);
        Font font;
        ASSERT_EQ(font.Construct(3, 16), Osp::Base::E_SUCCESS);
        reference.SetFont(font);
        reference.SetForegroundColor(Color::COLOR_WHITE);
        const TarvikGame& g = *m_game;
        reference.DrawText(Point(g.m_pScoreBitmap->GetWidth() + 114, 111), Osp::Base::String(c.scoreText));
        reference.DrawText(Point(g.m_pHighScoreBitmap->GetWidth() + 60, 138), Osp::Base::String(c.bestText));
        reference.DrawBitmap(Point(100, 35), *g.m_pTimeUpBitmap);
        reference.DrawBitmap(Point(109, 103), *g.m_pScoreBitmap);
        reference.DrawBitmap(Point(55, 130), *g.m_pHighScoreBitmap);
        reference.DrawBitmap(Point(219, 155), *g.m_pPlayAgainBitmap);

        m_game->m_nGameState = GAME_STATE_TIME_UP;
        RunFrame();
        EXPECT_TRUE(Snapshot() == expected);
    }
}

// The best is read once, when the time-up screen opens: with the store gone
// after that, its later frames show the same best and open nothing (an open
// would make the file again). The next time-up screen reads it afresh.
TEST_F(FrameTest, TheTimeUpScreenReadsTheBestOnceWhenItOpens) {
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(4000));
    m_game->m_nGameState = GAME_STATE_TIME_UP;
    RunFrame();
    const std::vector<std::uint32_t> first = Snapshot();
    EXPECT_EQ(m_game->m_nTimeUpBest, 4000);
    const std::string db = m_home.Dir().File("Tarvik.Db");
    ASSERT_EQ(std::remove(db.c_str()), 0);
    for (int i = 0; i < 3; ++i) RunFrame();
    EXPECT_TRUE(Snapshot() == first) << "the same best on every frame of the screen";
    EXPECT_FALSE(std::filesystem::exists(db)) << "a frame of the time-up screen opened the store";

    m_game->GoToGameMain();
    RunFrame();
    m_game->m_nGameState = GAME_STATE_TIME_UP;
    RunFrame();
    EXPECT_EQ(m_game->m_nTimeUpBest, 0) << "a new time-up screen reads the (now empty) store";
}

TEST_F(FrameTest, TimeRunningOutFinishesTheFrameAsPlayAndShowsTheOverlayNext) {
    TarvikGame& g = *m_game;
    g.m_bClockRunning = true;
    Osp::System::SystemTime::GetTicks(g.m_llLastTicks);
    g.m_llElapsed = 90000 - 10;  // runs out during this frame's countdown
    g.m_nScore = 300;
    BOB* ball = AddBall(57.5f, 91, 0, 2);  // a clean basket in the same frame
    RunFrame();

    EXPECT_EQ(g.m_nGameState, GAME_STATE_TIME_UP);
    // The rest of the frame ran, under the new state: the ball moved and its
    // basket was seen, but scored nothing and gave no time back.
    EXPECT_EQ(ball->y, 93.0f);
    EXPECT_TRUE(g.m_bShowClean);
    EXPECT_EQ(g.m_nScore, 300);
    EXPECT_EQ(g.m_llElapsed, 90000 - 10 + kFramePeriodMs);
    // The play field was drawn to its end; the overlay was not.
    std::vector<Layer> layers = Field();
    layers.push_back({"ball", g.m_pBallBitmap, CornerOf(ball)});
    layers.push_back({"waiting ball", g.m_pBallStartBitmap, CornerOf(&g.m_ballStart)});
    layers.push_back({"hoop", g.m_pBasketBitmap, Point(47, 93)});
    ExpectFrameIs(layers);

    RunFrame();
    EXPECT_GT(ExpectShown(g.m_pTimeUpBitmap, 100, 35), 0);
}

}  // namespace
