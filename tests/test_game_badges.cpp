// SPDX-License-Identifier: Zlib
// Multiplier badges and popups: the bookkeeping of CheckX2 and CheckX3 over
// whole sequences of shots, and the popup's pulse on canvas pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/GameFixture.h"
#include "tests/GameTestHelpers.h"

namespace {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using tarvik_test::DifferingPixels;
using tarvik_test::GameFixture;

class BadgeTest : public GameFixture {
protected:
    int YehaaPlays() const { return m_sounds.Count("/Res/yehaa.wav"); }
    tarvik_test::PlayRecorder m_sounds;
};

// One event of a game: a launch (the shot count moves on), a basket by a
// shot (CheckX2) or a shot leaving play (CheckX3), and the badges after it.
struct Step {
    char op;  // 'l' launch, 's' basket, 'x' leaves play
    int serial;
    bool x2, x3;
};

struct Scenario {
    const char* what;
    std::vector<Step> steps;
    int streakSerial;  // checked at the end, -1 when meaningless
    int yehaaPlays;
};

TEST_F(BadgeTest, BadgeSequences) {
    const Scenario scenarios[] = {
        {"first basket by shot 0 earns nothing", {{'l', 0, 0, 0}, {'s', 0, 0, 0}}, -1, 0},
        {"shots 0 and 1 score with four launched: shot 4 must score for X3",
         {{'l', 0, 0, 0}, {'l', 1, 0, 0}, {'l', 2, 0, 0}, {'l', 3, 0, 0}, {'s', 0, 0, 0}, {'s', 1, 1, 0}},
         4, 0},
        {"shot 2 scores, then shot 1: consecutive in either order",
         {{'l', 0, 0, 0}, {'l', 1, 0, 0}, {'l', 2, 0, 0}, {'s', 2, 0, 0}, {'s', 1, 1, 0}}, 3, 0},
        {"a gap only moves the reference",
         {{'l', 0, 0, 0}, {'l', 1, 0, 0}, {'l', 2, 0, 0}, {'l', 3, 0, 0}, {'s', 0, 0, 0}, {'s', 2, 0, 0},
          {'s', 3, 1, 0}},
         4, 0},
        {"the target missing keeps the badges until the next ball leaves",
         {{'l', 0, 0, 0}, {'l', 1, 0, 0}, {'s', 0, 0, 0}, {'s', 1, 1, 0}, {'l', 2, 1, 0}, {'l', 3, 1, 0},
          {'x', 2, 1, 0}, {'s', 3, 1, 0}, {'x', 3, 0, 0}},
         -1, 0},
        {"older balls leaving keep the badges",
         {{'l', 0, 0, 0}, {'l', 1, 0, 0}, {'s', 0, 0, 0}, {'s', 1, 1, 0}, {'x', 0, 1, 0}, {'x', 1, 1, 0}}, 2, 0},
        {"each basket by the target earns or keeps X3",
         {{'l', 0, 0, 0}, {'l', 1, 0, 0}, {'s', 0, 0, 0}, {'s', 1, 1, 0}, {'l', 2, 1, 0}, {'s', 2, 1, 1},
          {'l', 3, 1, 1}, {'l', 4, 1, 1}, {'s', 4, 1, 1}, {'s', 3, 1, 1}, {'l', 5, 1, 1}, {'s', 5, 1, 1}},
         6, 3},
        {"after the badges go, the last reference still counts",
         {{'l', 0, 0, 0}, {'l', 1, 0, 0}, {'s', 0, 0, 0}, {'s', 1, 1, 0}, {'l', 2, 1, 0}, {'l', 3, 1, 0},
          {'x', 3, 0, 0}, {'s', 2, 1, 0}, {'l', 4, 1, 0}, {'s', 3, 1, 0}},
         4, 0},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.what);
        m_game->GoToGameMain();
        m_sounds.Clear();
        BOB* balls[8] = {};
        for (std::size_t i = 0; i < sc.steps.size(); ++i) {
            const Step& st = sc.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i << ": " << st.op << st.serial);
            if (st.op == 'l') {
                ASSERT_EQ(st.serial, m_game->m_nShotCount) << "scenario typo";
                balls[st.serial] = AddBall(200.0f, 100.0f, 0.0f, 0.0f, st.serial);
                ++m_game->m_nShotCount;
            } else if (st.op == 's') {
                m_game->CheckX2(balls[st.serial]);
            } else {
                m_game->CheckX3(balls[st.serial]);
            }
            EXPECT_EQ(m_game->m_bX2Active, st.x2);
            EXPECT_EQ(m_game->m_bX3Active, st.x3);
        }
        if (sc.streakSerial >= 0) {
            EXPECT_EQ(m_game->m_nStreakSerial, sc.streakSerial);
        }
        EXPECT_EQ(YehaaPlays(), sc.yehaaPlays);
    }
}

TEST_F(BadgeTest, EarningX2ShowsWowAndX3SwapsItForYehaa) {
    BOB* b0 = AddBall(200, 100, 0, 0, 0);
    BOB* b1 = AddBall(200, 100, 0, 0, 1);
    BOB* b2 = AddBall(200, 100, 0, 0, 2);
    m_game->m_nShotCount = 2;
    m_game->CheckX2(b0);
    EXPECT_EQ(m_game->m_nLastScoredSerial, 0);
    m_game->CheckX2(b1);
    EXPECT_TRUE(m_game->m_bShowWow);
    EXPECT_FALSE(m_game->m_bShowYehaa);
    EXPECT_EQ(m_game->m_nLastScoredSerial, 1);

    m_game->m_nWowTicks = 25;  // the wow popup is part-way through
    m_game->m_nShotCount = 3;
    m_game->CheckX2(b2);
    EXPECT_FALSE(m_game->m_bShowWow);
    EXPECT_TRUE(m_game->m_bShowYehaa);
    EXPECT_EQ(m_game->m_nWowTicks, 25) << "stopping wow early keeps its count";
    EXPECT_EQ(m_game->m_nLastScoredSerial, 1) << "baskets under a badge are not references";
    EXPECT_EQ(YehaaPlays(), 1);

    // With yehaa still showing, keeping X3 does not restart it.
    m_game->m_nYehaaTicks = 40;
    BOB* b3 = AddBall(200, 100, 0, 0, 3);
    m_game->CheckX2(b3);
    EXPECT_EQ(m_game->m_nYehaaTicks, 40);
    EXPECT_EQ(YehaaPlays(), 2);

    // Once yehaa has run its course, the target's next basket (here the same
    // ball scoring again) starts it over.
    m_game->m_bShowYehaa = false;
    m_game->m_nYehaaTicks = 0;
    m_game->m_nShotCount = 4;
    m_game->CheckX2(b3);
    EXPECT_TRUE(m_game->m_bShowYehaa);
    EXPECT_TRUE(m_game->m_bX3Active);
    EXPECT_EQ(m_game->m_nStreakSerial, 4);
    EXPECT_EQ(YehaaPlays(), 3);
}

// Popups pulse: full size on ticks 0-5 of each ten, shrunk by 4 pixels on
// every side on ticks 6-9, drawn on 61 frames and gone from the 62nd.
class PopupTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        const Osp::Graphics::Bitmap& wow = *m_game->m_pWowBitmap;
        for (Canvas* c : {&m_full, &m_shrunk, &m_blank}) {
            ASSERT_EQ(c->Construct(Osp::Graphics::Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
            c->Clear(kBlank);
        }
        m_full.DrawBitmap(Osp::Graphics::Point(27, 90), wow);
        m_shrunk.DrawBitmap(Osp::Graphics::Rectangle(31, 94, wow.GetWidth() - 8, wow.GetHeight() - 8), wow);
        ASSERT_GT(DifferingPixels(m_full, m_shrunk), 0);
    }
    // Draws the popup the way a frame does, on a blank canvas.
    void Frame(bool& show, int& ticks) {
        m_canvas->Clear(kBlank);
        if (show) m_game->DrawShowLittleBp(27, 90, m_game->m_pWowBitmap, show, ticks);
    }
    static inline const Color kBlank{0x30, 0x30, 0x30};
    Canvas m_full, m_shrunk, m_blank;
};

TEST_F(PopupTest, PulsesForSixtyOneFramesThenStops) {
    bool show = true;
    int ticks = 0;
    int drawn = 0, shrunkFrames = 0;
    for (int frame = 0; frame < 70; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << ", tick " << ticks);
        const bool showing = show;
        const bool isShrunk = ticks % 10 >= 6;
        Frame(show, ticks);
        if (!showing) {
            EXPECT_EQ(DifferingPixels(*m_canvas, m_blank), 0);
            continue;
        }
        ++drawn;
        shrunkFrames += isShrunk;
        EXPECT_EQ(DifferingPixels(*m_canvas, isShrunk ? m_shrunk : m_full), 0) << (isShrunk ? "shrunk" : "full");
    }
    EXPECT_EQ(drawn, 61);
    EXPECT_EQ(shrunkFrames, 24) << "ticks 6-9, 16-19, ..., 56-59";
    EXPECT_FALSE(show);
    EXPECT_EQ(ticks, 0);
}

// A wow popup stopped early by yehaa keeps its count: the next one runs
// only for the frames that were left.
TEST_F(PopupTest, PopupStoppedEarlyResumesFromItsCount) {
    bool show = true;
    int ticks = 25;
    int frames = 0;
    while (show && frames < 100) {
        Frame(show, ticks);
        ++frames;
    }
    EXPECT_EQ(frames, 36);
}

// Real baskets: balls dropped through the hoop score in the flight pass,
// which feeds CheckX2 with the multiplier in force; a ball leaving play
// feeds CheckX3.
class BasketBadgeTest : public GameFixture {
protected:
    // Dropped from above the hoop, this ball goes in off the rim (x 55) or
    // cleanly, touching nothing (x 57.5).
    void Basket(int serial, float x = kOffTheRim) {
        m_game->m_ballList.RemoveAll(true);  // nothing else in the air
        AddBall(x, 30.0f, 0.0f, 0.0f, serial, 50);
        const int before = m_game->m_nScore;
        for (int i = 0; i < 40 && m_game->m_nScore == before; ++i) RunFrame();
    }
    void Leaves(int serial) {
        m_game->m_ballList.RemoveAll(true);
        AddBall(395.0f, 100.0f, 10.0f, 0.0f, serial, 50);  // out past the right edge
        RunFrame();
        ASSERT_EQ(BallCount(), 0);
    }
    static constexpr float kOffTheRim = 55.0f;
    static constexpr float kClean = 57.5f;
    tarvik_test::PlayRecorder m_sounds;
};

TEST_F(BasketBadgeTest, ConsecutiveBasketsEarnAndMultiply) {
    m_game->m_nShotCount = 3;  // shots 0, 1 and 2 are in the air
    Basket(0);
    EXPECT_EQ(m_game->m_nScore, 50);
    EXPECT_FALSE(m_game->m_bX2Active);
    Basket(1);
    EXPECT_EQ(m_game->m_nScore, 100);
    EXPECT_TRUE(m_game->m_bX2Active);
    EXPECT_TRUE(m_game->m_bShowWow);

    Basket(2);  // the ball for X3 is the next one launched: shot 3
    EXPECT_EQ(m_game->m_nScore, 200) << "x2";
    EXPECT_FALSE(m_game->m_bX3Active);

    m_game->m_nShotCount = 4;
    Basket(3);
    EXPECT_EQ(m_game->m_nScore, 300) << "x2 still: X3 comes with this basket";
    EXPECT_TRUE(m_game->m_bX3Active);
    EXPECT_TRUE(m_game->m_bShowYehaa);
    EXPECT_FALSE(m_game->m_bShowWow);
    EXPECT_EQ(m_sounds.Count("/Res/yehaa.wav"), 1);

    m_game->m_nShotCount = 5;
    Basket(4);
    EXPECT_EQ(m_game->m_nScore, 450) << "x3";
    EXPECT_EQ(m_sounds.Count("/Res/yehaa.wav"), 2);

    Leaves(6);
    EXPECT_FALSE(m_game->m_bX2Active);
    EXPECT_FALSE(m_game->m_bX3Active);
    Basket(7);
    EXPECT_EQ(m_game->m_nScore, 500);
}

// Two clean baskets early in a game lift the clock above 100 s, and the
// countdown draws three digits before the point.
TEST_F(BasketBadgeTest, CleanBasketsGiveTimeBeyondTheFullGame) {
    m_game->m_bClockRunning = true;
    Osp::System::SystemTime::GetTicks(m_game->m_llLastTicks);
    Basket(0, kClean);
    Basket(5, kClean);
    EXPECT_EQ(m_game->m_nScore, 100);
    EXPECT_TRUE(m_game->m_bShowClean);
    EXPECT_EQ(m_sounds.Count("/Res/clean.wav"), 2);
    const long long remaining = 90000 - m_game->m_llElapsed;
    EXPECT_GT(remaining, 100000);
    EXPECT_LT(remaining, 106000);
}

}  // namespace
