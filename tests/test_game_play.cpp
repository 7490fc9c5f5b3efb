// SPDX-License-Identifier: Zlib
// Whole games played the way the form drives them: touches between frames,
// one Game_Main per 34 ms of virtual time, from the first touch to time-up,
// play again and a trip through the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "store/ScoreDbManager.h"
#include "tests/GameFixture.h"
#include "tests/GameTestHelpers.h"

namespace {

using tarvik_test::GameFixture;

class PlayTest : public GameFixture {
protected:
    int Plays(const char* path) const { return m_sounds.Count(path); }
    // Every basket plays one of these two.
    int Baskets() const { return Plays("/Res/GoBasket.mp3") + Plays("/Res/clean.wav"); }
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

// For each of the 19 start spots, a drag (relative to the ball) whose lob
// scores when nothing else is in the air; those from the low spots at
// (298, 186), (99, 186) and (134, 186) go in clean.
struct ScoringDrag {
    int x, y, dx, dy;
};
const ScoringDrag kScoringDrags[] = {
    {290, 159, -196, -40}, {342, 124, -134, -30}, {380, 127, -182, -16}, {355, 159, -164, -52},
    {298, 186, -174, -64}, {324, 167, -132, -56}, {282, 128, -140, -18}, {191, 171, -48, -42},
    {99, 186, -14, -32},   {99, 120, -14, -16},   {188, 113, -18, -14},  {134, 176, -22, -32},
    {298, 141, -186, -26}, {134, 186, -26, -36},  {182, 135, -30, -16},  {220, 174, -82, -48},
    {267, 134, -128, -18}, {268, 164, -98, -50},  {265, 190, -102, -68},
};

// Every shot scores, one ball at a time. A ball that rattles in the hoop
// may score again; each of its baskets is counted with the badges then in
// force. Shot 0 counts once throughout; shot 1's first basket once (it
// earns X2), its later ones twice; shot 2's first twice (it earns X3), its
// later ones three times; every later shot three times.
TEST_F(PlayTest, AGameOfBasketsEarnsTheStreakAndItsMultipliers) {
    struct Multipliers {
        int first, later;
    };
    const Multipliers kByShot[] = {{1, 1}, {1, 2}, {2, 3}, {3, 3}};
    long long start = 0;  // the tick count of the first launch
    int shots = 0;
    while (m_game->m_nGameState == GAME_STATE_PLAY) {
        const int bx = static_cast<int>(m_game->m_ballStart.x);
        const int by = static_cast<int>(m_game->m_ballStart.y);
        const int points = m_game->m_ballStart.userInt[BALL_POINTS];
        std::size_t spot = 0;
        while (spot < std::size(kScoringDrags) && (kScoringDrags[spot].x != bx || kScoringDrags[spot].y != by)) ++spot;
        ASSERT_LT(spot, std::size(kScoringDrags)) << "no start spot at " << bx << ", " << by;
        SCOPED_TRACE(testing::Message() << "shot " << shots << " from (" << bx << ", " << by << ")");

        const int before = m_game->m_nScore;
        const int basketsBefore = Baskets();
        const int yehaasBefore = Plays("/Res/yehaa.wav");
        Shoot(kScoringDrags[spot].dx, kScoringDrags[spot].dy);
        ASSERT_EQ(BallCount(), 1);
        if (shots == 0) Osp::System::SystemTime::GetTicks(start);
        for (int frames = 0; BallCount() > 0 && frames < 600; ++frames) RunFrame();
        ASSERT_EQ(BallCount(), 0) << "the ball leaves play";
        if (m_game->m_nGameState != GAME_STATE_PLAY) break;  // time ran out in flight

        const int baskets = Baskets() - basketsBefore;
        ASSERT_GE(baskets, 1) << "this spot's drag no longer scores";
        const Multipliers m = kByShot[std::min(shots, 3)];
        EXPECT_EQ(m_game->m_nScore - before, points * (m.first + m.later * (baskets - 1)));
        EXPECT_EQ(m_game->m_bX2Active, shots >= 1);
        EXPECT_EQ(m_game->m_bX3Active, shots >= 2);
        EXPECT_EQ(Plays("/Res/yehaa.wav") - yehaasBefore, shots >= 2 ? 1 : 0) << "the target's first basket";
        ++shots;
    }
    ASSERT_GT(shots, 10);
    EXPECT_GT(Plays("/Res/clean.wav"), 0) << "the drags from the low spots go in clean";

    // Each clean basket gave 8 s back.
    long long end = 0;
    Osp::System::SystemTime::GetTicks(end);
    EXPECT_EQ((end - start) - m_game->m_llElapsed, 8000LL * Plays("/Res/clean.wav"));
    EXPECT_EQ(Plays("/Res/airhorn.wav"), 1);
    int best = -1;
    ASSERT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, m_game->m_nScore);

    TapCentre(219, 155, m_game->m_pPlayAgainBitmap);
    ASSERT_EQ(m_game->m_nGameState, GAME_STATE_PLAY);
    EXPECT_FALSE(m_game->m_bX2Active) << "a new game starts without badges";
    EXPECT_FALSE(m_game->m_bX3Active);
    EXPECT_EQ(m_game->m_nScore, 0);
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
