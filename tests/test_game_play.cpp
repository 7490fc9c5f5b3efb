// Whole games played the way the form drives them: touches between frames,
// one Game_Main per 34 ms of virtual time, from the first touch to time-up,
// play again and a trip through the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "GameTestHelpers.h"
#include "ScoreDbManager.h"

namespace {

using tarvik_test::GameFixture;

class PlayTest : public GameFixture {
protected:
    int Plays(const char* path) const { return m_sounds.Count(path); }
    void Tap(int x, int y) {
        m_game->TouchPressed(x, y);
        m_game->TouchReleased(x, y);
    }
    void TapCentre(int left, int top, const Osp::Graphics::Bitmap* b) {
        Tap(left + b->GetWidth() / 2, top + b->GetHeight() / 2);
    }
    // A drag from the waiting ball to a point, over a few frames, and the
    // release there.
    void Shoot(int dx, int dy) {
        const int bx = static_cast<int>(m_game->m_ballStart.x);
        const int by = static_cast<int>(m_game->m_ballStart.y);
        m_game->TouchPressed(bx, by);
        RunFrame();
        m_game->TouchMoved(bx + dx / 2, by + dy / 2);
        RunFrame();
        m_game->TouchMoved(bx + dx, by + dy);
        RunFrame();
        m_game->TouchReleased(bx + dx, by + dy);
    }

    tarvik_test::PlayRecorder m_sounds;
};

TEST_F(PlayTest, FromTheFirstTouchToTimeUpAndPlayAgain) {
    // Waiting before the first shot costs no time.
    RunFrames(100);
    EXPECT_EQ(m_game->m_llElapsed, 0);
    EXPECT_FALSE(m_game->m_bClockRunning);

    long long start = 0;
    Osp::System::SystemTime::GetTicks(start);
    int shots = 0;
    int frames = 0;
    int mostInFlight = 0;
    // One shot a second, alternately a tap and a drag toward the hoop.
    while (m_game->m_nGameState == GAME_STATE_PLAY && frames < 20000) {
        if (frames % 30 == 0) {
            if (shots % 2 == 0) {
                Tap(static_cast<int>(m_game->m_ballStart.x), static_cast<int>(m_game->m_ballStart.y));
            } else {
                Shoot(-40, -30);
                frames += 3;
            }
            ++shots;
        }
        RunFrame();
        ++frames;
        if (BallCount() > mostInFlight) mostInFlight = BallCount();
    }
    ASSERT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP);
    EXPECT_EQ(m_game->m_nShotCount, shots) << "every tap and every up-left drag throws";
    EXPECT_GT(mostInFlight, 1);

    // The game lasted 90 s of ticks, ended on the first frame past them,
    // plus 8 s for every clean basket.
    long long end = 0;
    Osp::System::SystemTime::GetTicks(end);
    const long long elapsed = m_game->m_llElapsed;
    EXPECT_GE(elapsed, 90000);
    EXPECT_LT(elapsed, 90000 + kFramePeriodMs);
    EXPECT_EQ((end - start) - elapsed, 8000LL * Plays("/Res/clean.wav"));
    EXPECT_EQ(Plays("/Res/airhorn.wav"), 1);
    EXPECT_GE(Plays("/Res/pip.wav"), 9);

    const int finalScore = m_game->m_nScore;
    int best = -1;
    ASSERT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, finalScore);

    // The time-up screen: balls fly on, the score no longer changes, taps
    // on the field throw nothing.
    Tap(200, 60);
    RunFrames(60);
    EXPECT_EQ(m_game->m_nScore, finalScore);
    EXPECT_EQ(m_game->m_nShotCount, shots);
    EXPECT_EQ(Plays("/Res/airhorn.wav"), 1);

    TapCentre(219, 155, m_game->m_pPlayAgainBitmap);
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_PLAY);
    EXPECT_EQ(m_game->m_nScore, 0);
    EXPECT_EQ(BallCount(), 0);
    EXPECT_FALSE(m_game->m_bClockRunning);
    RunFrames(30);
    EXPECT_EQ(m_game->m_llElapsed, 0) << "the new game waits for its first shot";
}

TEST_F(PlayTest, SettingsTripAbandonsTheGameAndKeepsTheChosenBackground) {
    Tap(static_cast<int>(m_game->m_ballStart.x), static_cast<int>(m_game->m_ballStart.y));
    RunFrames(10);
    ASSERT_TRUE(m_game->m_bClockRunning);
    const long long elapsed = m_game->m_llElapsed;

    TapCentre(16, 3, m_game->m_pSettingsBitmap);
    ASSERT_EQ(m_game->m_nGameState, GAME_STATE_SETTINGS);
    RunFrames(30);
    EXPECT_EQ(m_game->m_llElapsed, elapsed) << "nothing moves on the settings screen";
    EXPECT_EQ(BallCount(), 1);

    TapCentre(290, 220, m_game->m_pCheckMarkBitmap);
    RunFrame();
    TapCentre(15, 214, m_game->m_pBackBitmap);
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_PLAY);
    EXPECT_EQ(BallCount(), 0);
    EXPECT_EQ(m_game->m_pBackgroundBitmap, m_game->m_pBackground4Bitmap);
    int stored = -1;
    ASSERT_TRUE(ScoreDbManager::GetIndexOfBg(stored));
    EXPECT_EQ(stored, 3);

    // A game started now comes up on the stored background.
    TarvikGame again;
    ASSERT_TRUE(again.Game_Init(kSeed));
    EXPECT_EQ(again.m_pBackgroundBitmap, again.m_pBackground4Bitmap);
}

}  // namespace
