// SPDX-License-Identifier: Zlib
// Aiming and shooting: the drag point, the launch velocity of every apex
// case, the launched ball, the new start spot and the clock's start.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "game/GameView.h"
#include "platform/OspHost.h"
#include "tests/GameFixture.h"

namespace {

using tarvik_test::GameFixture;

class InputTest : public GameFixture {
protected:
    // Puts the waiting ball on a spot of our choosing (the draw is random).
    void PlaceBall(float x, float y, int points = 75) {
        m_game->m_ballStart.x = x;
        m_game->m_ballStart.y = y;
        m_game->m_ballStart.userInt[BALL_POINTS] = points;
    }
    void SetDragPoint(int x, int y) {
        m_game->m_ballStart.userInt[BALL_DRAG_X] = x;
        m_game->m_ballStart.userInt[BALL_DRAG_Y] = y;
    }
    std::pair<int, int> DragPoint() const {
        return {m_game->m_ballStart.userInt[BALL_DRAG_X], m_game->m_ballStart.userInt[BALL_DRAG_Y]};
    }
    // A release somewhere on the field, far from every button.
    void ReleaseOnField() { m_game->TouchReleased(200, 60); }
};

// The apex and velocity worked out in double precision from the geometry of
// the lob; the game's single-precision steps must land within a hair of it.
struct ExpectedLaunch {
    bool launches;
    double vx, vy;
};

ExpectedLaunch LobTo(double bx, double by, double px, double py) {
    const double s = std::sqrt(2.0 * (by - py));
    return {true, (px - bx) / s, -s};
}

TEST_F(InputTest, LaunchVelocityForEachApexCase) {
    const float bx = 290.0f, by = 159.0f;
    struct Case {
        const char* what;
        int dx, dy;  // drag point relative to the ball's centre
        ExpectedLaunch expected;
    };
    const Case cases[] = {
        // Up and to the left: apex 60 px beyond the finger, along the drag.
        {"up-left 3-4-5", -30, -40, LobTo(bx, by, bx - 30 - 36, by - 40 - 48)},
        {"one pixel up-left", -1, -1, LobTo(bx, by, bx - 1 - 60 / std::sqrt(2.0), by - 1 - 60 / std::sqrt(2.0))},
        {"straight up", 0, -30, LobTo(bx, by, bx, by - 90)},
        // A short pull down and to the right throws the other way, over the
        // point 60 - L beyond the ball.
        {"short pull down-right", 15, 20, LobTo(bx, by, bx - 21, by - 28)},
        {"short pull straight down", 0, 20, LobTo(bx, by, bx, by - 40)},
        {"pull down-right just inside 60", 35, 48, LobTo(bx, by, bx - (60 * 35 / std::sqrt(3529.0) - 35),
                                                          by - (60 * 48 / std::sqrt(3529.0) - 48))},
        // No apex: nothing is launched.
        {"pull down-right at exactly 60", 36, 48, {false, 0, 0}},
        {"pull down-right beyond 60", 60, 80, {false, 0, 0}},
        {"up-right", 20, -20, {false, 0, 0}},
        {"level, left", -30, 0, {false, 0, 0}},
        {"level, right", 30, 0, {false, 0, 0}},
        {"down-left", -20, 20, {false, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_game->GoToGameMain();
        PlaceBall(bx, by);
        m_game->TouchPressed(200, 60);  // a press on the field starts an aim
        ASSERT_TRUE(m_game->m_bAiming);
        SetDragPoint(static_cast<int>(bx) + c.dx, static_cast<int>(by) + c.dy);
        ReleaseOnField();

        EXPECT_FALSE(m_game->m_bAiming) << "every release on the play screen ends the aim";
        if (!c.expected.launches) {
            EXPECT_EQ(BallCount(), 0);
            EXPECT_EQ(m_game->m_nShotCount, 0);
            EXPECT_FALSE(m_game->m_bClockRunning);
            EXPECT_EQ(m_game->m_ballStart.x, bx) << "the waiting ball stays when nothing is thrown";
            EXPECT_EQ(m_game->m_ballStart.y, by);
            continue;
        }
        ASSERT_EQ(BallCount(), 1);
        EXPECT_NEAR(BallAt(0)->vx, c.expected.vx, 1e-4);
        EXPECT_NEAR(BallAt(0)->vy, c.expected.vy, 1e-4);
    }
}

TEST_F(InputTest, TapOnTheWaitingBallLobsUpAndLeft) {
    PlaceBall(290.0f, 159.0f);
    m_game->TouchPressed(290, 159);
    EXPECT_EQ(DragPoint(), std::make_pair(289, 158));
    m_game->TouchReleased(290, 159);
    ASSERT_EQ(BallCount(), 1);
    EXPECT_NEAR(BallAt(0)->vx, -4.66, 0.005);
    EXPECT_NEAR(BallAt(0)->vy, -9.32, 0.005);
    EXPECT_LT(BallAt(0)->vx, 0.0f);
}

TEST_F(InputTest, DragPointOnTheBallBoxIncludesItsRightAndBottomEdges) {
    PlaceBall(290.0f, 159.0f);
    const int w = m_game->m_ballStart.width, h = m_game->m_ballStart.height;
    const int left = 290 - w / 2, top = 159 - h / 2;
    struct Case {
        int x, y;
        bool onBall;
    };
    const Case cases[] = {
        {left, top, true},         {left + w, top + h, true},     {left - 1, 159, false},
        {left + w + 1, 159, false}, {290, top + h + 1, false},    {290, top - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "touch (" << c.x << ", " << c.y << ")");
        m_game->TouchMoved(c.x, c.y);
        EXPECT_EQ(DragPoint(), c.onBall ? std::make_pair(289, 158) : std::make_pair(c.x, c.y));
    }
}

TEST_F(InputTest, DragPointFollowsMovesWithoutAnAimAndOnlyOnThePlayScreen) {
    PlaceBall(290.0f, 159.0f);
    m_game->TouchMoved(120, 80);
    EXPECT_EQ(DragPoint(), std::make_pair(120, 80));
    EXPECT_FALSE(m_game->m_bAiming) << "a move alone starts no aim";

    for (std::uint8_t state : {GAME_STATE_TIME_UP, GAME_STATE_SETTINGS, std::uint8_t(0)}) {
        SCOPED_TRACE(int(state));
        m_game->m_nGameState = state;
        m_game->TouchMoved(10, 10);
        m_game->TouchPressed(150, 150);
        EXPECT_EQ(DragPoint(), std::make_pair(120, 80));
        EXPECT_FALSE(m_game->m_bAiming);
    }
}

// Code above the game reads the aim, the waiting ball's visibility and the
// courts' images through the view only; it must see what the game holds.
TEST_F(InputTest, TheViewShowsTheAimTheWaitingBallAndTheCourtsAsTheGameHoldsThem) {
    PlaceBall(290.0f, 159.0f);
    m_game->TouchPressed(290, 159);
    m_game->TouchMoved(120, 80);
    const GameView view(*m_game);
    ASSERT_TRUE(view.Aiming());
    const GameBall waiting = view.Waiting();
    EXPECT_EQ(std::make_pair(waiting.dragX, waiting.dragY), std::make_pair(120, 80));
    EXPECT_EQ(std::make_pair(waiting.dragX, waiting.dragY), DragPoint());

    EXPECT_TRUE(view.WaitingShown());
    m_game->m_ballStart.flags &= ~BOB_FLAG_VISIBLE;
    EXPECT_FALSE(view.WaitingShown());

    EXPECT_EQ(view.CourtImageAt(-1), nullptr);
    EXPECT_EQ(view.CourtImageAt(COURT_COUNT), nullptr);
    for (int court = 0; court < COURT_COUNT; ++court) {
        SCOPED_TRACE(court);
        ASSERT_NE(view.CourtImageAt(court), nullptr);
        EXPECT_EQ(view.CourtImageAt(court) == view.CourtImage(), court == view.Court());
    }
    EXPECT_NE(view.CheckBoxImage(true), view.CheckBoxImage(false));
}

TEST_F(InputTest, LaunchedBallCarriesTheShotAndTheWaitingBallMoves) {
    PlaceBall(99.0f, 120.0f, 50);
    m_game->TouchPressed(60, 60);
    m_game->TouchReleased(60, 60);
    ASSERT_EQ(BallCount(), 1);
    BOB* ball = BallAt(0);
    EXPECT_EQ(ball->x, 99.0f);
    EXPECT_EQ(ball->y, 120.0f);
    EXPECT_EQ(ball->userInt[BALL_POINTS], 50);
    EXPECT_EQ(ball->userInt[BALL_SERIAL], 0);
    EXPECT_EQ(ball->userFloat[BALL_MASS], 10.0f);
    EXPECT_EQ(ball->width, m_game->m_pBallBitmap->GetWidth());
    EXPECT_EQ(ball->height, m_game->m_pBallBitmap->GetHeight());
    EXPECT_EQ(ball->frames[0], m_game->m_pBallBitmap);
    EXPECT_EQ(ball->flags, 0x31 | BOB_FLAG_FRAMES_LOADED);
    for (int slot : {BALL_UPPER_GATE, BALL_LOWER_GATE, BALL_TOUCHED, BALL_SCORED})
        EXPECT_EQ(ball->userInt[slot], 0) << "slot " << slot;
    EXPECT_EQ(ball->counter[BALL_BOARD_CONTACTS], 0);
    EXPECT_EQ(ball->counter[BALL_FLOOR_BOUNCES], 0);
    EXPECT_EQ(DragPoint(), std::make_pair(60, 60)) << "the launch leaves the drag point";
}

// Far enough down, a pull-back's apex less than a quarter pixel above the
// ball rounds onto the ball's own level: a throw of height 0 would divide by
// a rise time of 0 and send the ball off with an infinite speed. It throws
// nothing, and the preview draws no curve.
TEST_F(InputTest, ApexRoundedOntoTheBallsLevelThrowsNothing) {
    const float bx = 290.0f, by = 8388608.0f;  // 2^23: floats here are half a pixel apart
    PlaceBall(bx, by);
    m_game->TouchPressed(200, 60);
    SetDragPoint(290 + 10, 8388608 + 59);  // t1 about 0.16
    m_game->DrawCurve();
    EXPECT_EQ(m_game->m_target.y, by) << "the marker at the apex";
    EXPECT_LT(m_game->m_target.x, bx);
    ReleaseOnField();
    EXPECT_FALSE(m_game->m_bAiming);
    EXPECT_EQ(BallCount(), 0);
    EXPECT_FALSE(m_game->m_bClockRunning);
}

// Nothing clears the drag point, not a launch and not a new game: a release
// that follows no press of its own throws toward whatever it holds.
TEST_F(InputTest, DragPointOutlivesLaunchesAndGamesAndABareReleaseThrowsTowardIt) {
    PlaceBall(290.0f, 159.0f);
    m_game->TouchPressed(250, 110);
    m_game->TouchReleased(250, 110);
    ASSERT_EQ(BallCount(), 1);
    const float vx = BallAt(0)->vx, vy = BallAt(0)->vy;

    m_game->GoToGameMain();
    EXPECT_EQ(DragPoint(), std::make_pair(250, 110));
    PlaceBall(290.0f, 159.0f);
    m_game->TouchReleased(200, 60);  // no press since the new game began
    ASSERT_EQ(BallCount(), 1);
    EXPECT_EQ(BallAt(0)->vx, vx);
    EXPECT_EQ(BallAt(0)->vy, vy);
    EXPECT_TRUE(m_game->m_bClockRunning);
}

// The waiting ball lands on one of the 19 spots with that spot's value, any
// spot can follow any other, and the serials count 0, 1, 2, ... per game.
TEST_F(InputTest, ShotsAreNumberedAndEachMovesTheWaitingBallToAStartSpot) {
    std::set<std::pair<int, int>> threes, twos;
    for (const auto& p : BallPoses3) threes.insert({p[0], p[1]});
    for (const auto& p : BallPoses2) twos.insert({p[0], p[1]});

    int sameSpotAgain = 0;
    for (int shot = 0; shot < 200; ++shot) {
        const BOB& start = m_game->m_ballStart;
        const std::pair<float, float> before{start.x, start.y};
        const int points = start.userInt[BALL_POINTS];
        m_game->TouchPressed(static_cast<int>(start.x), static_cast<int>(start.y));  // a tap always launches
        m_game->TouchReleased(0, 0);
        ASSERT_EQ(BallCount(), shot + 1);
        EXPECT_EQ(BallAt(shot)->userInt[BALL_SERIAL], shot);
        EXPECT_EQ(BallAt(shot)->userInt[BALL_POINTS], points);

        const std::pair<int, int> spot{static_cast<int>(start.x), static_cast<int>(start.y)};
        EXPECT_EQ(start.x, static_cast<float>(spot.first));
        EXPECT_EQ(start.y, static_cast<float>(spot.second));
        if (threes.count(spot)) {
            EXPECT_EQ(start.userInt[BALL_POINTS], 75);
        } else {
            EXPECT_TRUE(twos.count(spot)) << spot.first << ", " << spot.second;
            EXPECT_EQ(start.userInt[BALL_POINTS], 50);
        }
        if (before.first == start.x && before.second == start.y) ++sameSpotAgain;
    }
    EXPECT_GT(sameSpotAgain, 0) << "a spot may follow itself";
    EXPECT_EQ(m_game->m_nShotCount, 200);

    m_game->GoToGameMain();
    m_game->TouchPressed(static_cast<int>(m_game->m_ballStart.x), static_cast<int>(m_game->m_ballStart.y));
    m_game->TouchReleased(0, 0);
    ASSERT_EQ(BallCount(), 1);
    EXPECT_EQ(BallAt(0)->userInt[BALL_SERIAL], 0) << "a new game numbers from 0 again";
}

TEST_F(InputTest, OnlyTheFirstShotOfAGameStartsTheClock) {
    long long now = 0;
    Osp::System::SystemTime::GetTicks(now);
    EXPECT_FALSE(m_game->m_bClockRunning);

    m_game->TouchPressed(60, 60);
    m_game->TouchReleased(60, 60);
    ASSERT_EQ(BallCount(), 1);
    EXPECT_TRUE(m_game->m_bClockRunning);
    EXPECT_EQ(m_game->m_llLastTicks, now);

    Osp::Host::AdvanceVirtualClock(500);
    m_game->TouchPressed(60, 60);
    m_game->TouchReleased(60, 60);
    ASSERT_EQ(BallCount(), 2);
    EXPECT_EQ(m_game->m_llLastTicks, now) << "a later shot must not restart the measurement";

    m_game->GoToGameMain();
    EXPECT_FALSE(m_game->m_bClockRunning);
    Osp::Host::AdvanceVirtualClock(700);
    m_game->TouchPressed(60, 60);
    m_game->TouchReleased(60, 60);
    EXPECT_TRUE(m_game->m_bClockRunning);
    EXPECT_EQ(m_game->m_llLastTicks, now + 1200);
}

TEST_F(InputTest, ShotThatLaunchesNothingLeavesTheClockStopped) {
    PlaceBall(290.0f, 159.0f);
    m_game->TouchPressed(320, 120);  // up and to the right: no apex
    m_game->TouchReleased(320, 120);
    EXPECT_EQ(BallCount(), 0);
    EXPECT_FALSE(m_game->m_bClockRunning);
    EXPECT_EQ(m_game->m_nShotCount, 0);
}

}  // namespace
