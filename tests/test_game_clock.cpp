// SPDX-License-Identifier: Zlib
// The countdown and the score display: the texts, their colour and place,
// the pips of the last ten seconds, time-up, bonuses and background time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ClockText.h"
#include "platform/OspHost.h"
#include "store/ScoreDbManager.h"
#include "tests/GameFixture.h"
#include "tests/GameTestHelpers.h"

namespace {

using Osp::Base::String;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using tarvik_test::GameFixture;

const Color kBlank(0x10, 0x30, 0x10);

TEST(ClockTextTest, SecondsTwoDigitsAtLeastAndHundredthsTruncated) {
    struct Case {
        long long remaining;
        const wchar_t* text;
    };
    const Case cases[] = {
        {90000, L"90.00"}, {45678, L"45.67"}, {45050, L"45.05"},  {9990, L"09.99"}, {5, L"00.00"},
        {104123, L"104.12"}, {10000, L"10.00"}, {9999, L"09.99"}, {1, L"00.00"},    {999, L"00.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        EXPECT_EQ(FormatRemainingTime(c.remaining).ToUtf8(), String(c.text).ToUtf8());
    }
}

class ClockTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_expected = std::make_unique<Canvas>();
        ASSERT_EQ(m_expected->Construct(Osp::Graphics::Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
    }
    // A running clock with exactly this much left, measured from now.
    void ClockAt(long long remaining) {
        m_game->m_bClockRunning = true;
        Osp::System::SystemTime::GetTicks(m_game->m_llLastTicks);
        m_game->m_llElapsed = 90000 - remaining;
    }
    long long Remaining() const { return 90000 - m_game->m_llElapsed; }

    void DrawTimeOnBlank() {
        m_canvas->Clear(kBlank);
        m_game->DrawTime();
    }
    // What the display must show: the text in the clock's font, moved left
    // by 3 pixels per character from the centre x, at y = 11.
    void ExpectText(const wchar_t* text, int centreX, const Color& color) {
        Osp::Graphics::Font font;
        ASSERT_EQ(font.Construct(3, 12), Osp::Base::E_SUCCESS);
        m_expected->SetFont(font);
        m_expected->SetForegroundColor(color);
        const String s(text);
        m_expected->DrawText(Osp::Graphics::Point(centreX - 3 * s.GetLength(), 11), s);
    }
    int DifferingPixels() const { return tarvik_test::DifferingPixels(*m_canvas, *m_expected); }
    int Plays(const char* path) const { return m_sounds.Count(path); }

    tarvik_test::PlayRecorder m_sounds;
    std::unique_ptr<Canvas> m_expected;
};

TEST_F(ClockTest, TextColourAndPlaceFollowTheTimeLeft) {
    struct Case {
        const char* what;
        bool running;
        long long remaining;
        const wchar_t* text;
        Color color;
    };
    const Case cases[] = {
        {"stopped", false, 0, L"90.00", Color::COLOR_WHITE},
        {"full time", true, 90000, L"90.00", Color::COLOR_WHITE},
        {"ten seconds", true, 10000, L"10.00", Color::COLOR_WHITE},
        {"just under ten", true, 9999, L"09.99", Color::COLOR_RED},
        {"last millisecond", true, 1, L"00.00", Color::COLOR_RED},
        {"bonus above 100 s", true, 104123, L"104.12", Color::COLOR_WHITE},
        {"time up", true, 0, L"0.00", Color::COLOR_RED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_game->GoToGameMain();
        if (c.running) ClockAt(c.remaining);
        DrawTimeOnBlank();
        EXPECT_EQ(m_canvas->GetForegroundColor(), c.color);
        m_expected->Clear(kBlank);
        ExpectText(c.text, 284, c.color);
        EXPECT_EQ(DifferingPixels(), 0);
    }
}

TEST_F(ClockTest, ScoreIsCentredOnItsPanelInWhite) {
    for (int score : {0, 1275, 90125}) {
        SCOPED_TRACE(score);
        m_game->m_nScore = score;
        ClockAt(5000);  // the time drawn red first: the score must set white itself
        DrawTimeOnBlank();
        m_game->DrawScore();
        EXPECT_EQ(m_canvas->GetForegroundColor(), Color::COLOR_WHITE);
        m_expected->Clear(kBlank);
        ExpectText(L"05.00", 284, Color::COLOR_RED);
        ExpectText(std::to_wstring(score).c_str(), 360, Color::COLOR_WHITE);
        EXPECT_EQ(DifferingPixels(), 0);
    }
}

TEST_F(ClockTest, StoppedClockIgnoresTheTicksHoweverLongThePlayerWaits) {
    for (int i = 0; i < 3; ++i) {
        Osp::Host::AdvanceVirtualClock(600000);
        DrawTimeOnBlank();
        EXPECT_EQ(m_game->m_llElapsed, 0);
    }
    m_game->TouchPressed(60, 60);
    m_game->TouchReleased(60, 60);
    ASSERT_TRUE(m_game->m_bClockRunning);
    Osp::Host::AdvanceVirtualClock(1234);
    m_game->DrawTime();
    EXPECT_EQ(m_game->m_llElapsed, 1234) << "counting starts at the first shot";
}

// The last twelve seconds at the frame period: one pip per second of
// countdown from about nine seconds left, never two within 1000 ms, then one
// air horn at time-up and nothing after it.
TEST_F(ClockTest, PipsInTheLastTenSecondsThenOneAirHorn) {
    ClockAt(12000);
    std::vector<long long> pipsAt;
    long long lastWhite = 0;
    int frames = 0;
    while (m_game->m_nGameState == GAME_STATE_PLAY && frames < 1000) {
        Osp::Host::AdvanceVirtualClock(kFramePeriodMs);
        const int before = Plays("/Res/pip.wav");
        m_game->DrawTime();
        ++frames;
        if (Remaining() >= 10000) lastWhite = Remaining();
        if (Plays("/Res/pip.wav") > before) pipsAt.push_back(Remaining());
    }
    ASSERT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP);
    ASSERT_EQ(pipsAt.size(), 9u);
    EXPECT_GE(lastWhite - pipsAt[0], 1000);
    EXPECT_LT(lastWhite - pipsAt[0], 1000 + kFramePeriodMs) << "the first pip on the first frame it is due";
    for (std::size_t i = 1; i < pipsAt.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(pipsAt[i - 1] - pipsAt[i], 1000);
        EXPECT_LT(pipsAt[i - 1] - pipsAt[i], 1000 + kFramePeriodMs);
    }
    EXPECT_EQ(Plays("/Res/airhorn.wav"), 1);

    for (int i = 0; i < 50; ++i) {
        Osp::Host::AdvanceVirtualClock(kFramePeriodMs);
        DrawTimeOnBlank();
    }
    EXPECT_EQ(Plays("/Res/airhorn.wav"), 1);
    EXPECT_EQ(Plays("/Res/pip.wav"), 9);
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP);
    EXPECT_EQ(m_canvas->GetForegroundColor(), Color::COLOR_RED);
}

TEST_F(ClockTest, TimeUpOffersTheScoreToTheStoreOnce) {
    m_game->m_nScore = 1275;
    ClockAt(20);
    Osp::Host::AdvanceVirtualClock(kFramePeriodMs);
    m_game->DrawTime();
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP);
    int best = -1;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 1275);

    // A later, lower game leaves the best as it was; a score changed after
    // time-up is never offered.
    m_game->m_nScore = 5000;
    m_game->DrawTime();
    m_game->GoToGameMain();
    m_game->m_nScore = 300;
    ClockAt(0);
    m_game->DrawTime();
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP);
    best = -1;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 1275);
    EXPECT_EQ(Plays("/Res/airhorn.wav"), 2);
}

// Time up is only a transition from play: on another screen the clock shows
// 0.00 but ends nothing and sounds nothing.
TEST_F(ClockTest, TimeRunningOutOffThePlayScreenChangesNoState) {
    m_game->m_nGameState = GAME_STATE_TIME_UP;
    ClockAt(0);
    m_game->DrawTime();
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP);
    EXPECT_EQ(Plays("/Res/airhorn.wav"), 0);
    int best = -1;
    EXPECT_FALSE(ScoreDbManager::GetHighestScore(best));
}

// A bonus that lifts the time back to ten seconds or more turns the text
// white and restarts the pip cycle: the next pip comes a second after the
// last frame with ten seconds or more.
TEST_F(ClockTest, BonusAboveTenSecondsRestartsThePipCycle) {
    ClockAt(9200);
    m_game->m_llLastPipRemaining = 10200;
    m_game->DrawTime();
    ASSERT_EQ(Plays("/Res/pip.wav"), 1);

    m_game->m_llElapsed -= 8000;  // a clean basket
    m_game->DrawTime();
    EXPECT_EQ(m_canvas->GetForegroundColor(), Color::COLOR_WHITE);
    EXPECT_EQ(Plays("/Res/pip.wav"), 1);

    long long lastWhite = Remaining();
    while (Plays("/Res/pip.wav") == 1 && Remaining() > 0) {
        Osp::Host::AdvanceVirtualClock(kFramePeriodMs);
        m_game->DrawTime();
        if (Remaining() >= 10000) lastWhite = Remaining();
    }
    ASSERT_EQ(Plays("/Res/pip.wav"), 2);
    EXPECT_GE(lastWhite - Remaining(), 1000);
    EXPECT_LT(lastWhite - Remaining(), 1000 + kFramePeriodMs);
    EXPECT_EQ(m_canvas->GetForegroundColor(), Color::COLOR_RED);
}

TEST_F(ClockTest, TimeInTheBackgroundIsNotCounted) {
    ClockAt(60000);
    Osp::Host::AdvanceVirtualClock(100);
    m_game->DrawTime();
    EXPECT_EQ(Remaining(), 59900);

    Osp::Host::AdvanceVirtualClock(45000);  // away
    m_game->m_bWasInBackground = true;
    m_game->DrawTime();
    EXPECT_EQ(Remaining(), 59900);
    EXPECT_FALSE(m_game->m_bWasInBackground);

    Osp::Host::AdvanceVirtualClock(34);
    m_game->DrawTime();
    EXPECT_EQ(Remaining(), 59866);
}

}  // namespace
