// SPDX-License-Identifier: Zlib
// The buttons of the three screens: a press flag from a press inside, an
// action only from a release inside the same button, all four edges inside.
#include <gtest/gtest.h>

#include "store/ScoreDbManager.h"
#include "tests/GameFixture.h"

namespace {

using tarvik_test::GameFixture;

// Right() and Bottom() are left + width and top + height, and the tests count both as inside the
// button. With left 16 and width 20 the box takes taps from x = 16 to x = 36, one column more than
// the bitmap has.
struct Box {
    int left, top, width, height;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    int CentreX() const { return left + width / 2; }
    int CentreY() const { return top + height / 2; }
};

// The corners are written out below, while the sizes come from the bitmaps the game loaded. An
// image of another size moves the far edges by itself; a button placed elsewhere needs a change
// here too.
class ButtonTest : public GameFixture {
protected:
    Box Settings() const { return {16, 3, W(m_game->m_pSettingsBitmap), H(m_game->m_pSettingsBitmap)}; }
    Box PlayAgain() const { return {219, 155, W(m_game->m_pPlayAgainBitmap), H(m_game->m_pPlayAgainBitmap)}; }
    Box Back() const { return {15, 214, W(m_game->m_pBackBitmap), H(m_game->m_pBackBitmap)}; }
    // i runs from 0 to 3 and is not checked; box 0 belongs to background 1. The size is read from
    // the check mark bitmap alone.
    Box Check(int i) const {
        static const int corners[4][2] = {{94, 102}, {290, 102}, {124, 220}, {290, 220}};
        return {corners[i][0], corners[i][1], W(m_game->m_pCheckMarkBitmap), H(m_game->m_pCheckMarkBitmap)};
    }
    // Uses the same zero-based order as Check(), so Background(i) is the bitmap that a tap on
    // Check(i) must select.
    Osp::Graphics::Bitmap* Background(int i) const {
        Osp::Graphics::Bitmap* all[4] = {m_game->m_pBackground1Bitmap, m_game->m_pBackground2Bitmap,
                                         m_game->m_pBackground3Bitmap, m_game->m_pBackground4Bitmap};
        return all[i];
    }
    // Press and release share one point, with no move in between, so both fall inside the same
    // button or both miss it.
    void Tap(int x, int y) {
        m_game->TouchPressed(x, y);
        m_game->TouchReleased(x, y);
    }
    void Tap(const Box& b) { Tap(b.CentreX(), b.CentreY()); }
    // A game with a shot in the air and some score, on the given screen.
    void GameInProgress(std::uint8_t state) {
        // None of these values is one that a new game starts with. A reset therefore shows in
        // ExpectFreshGame(), and a rejected tap shows as a score still at 325.
        AddBall(200.0f, 100.0f, -1.0f, -2.0f, 0);
        m_game->m_nScore = 325;
        m_game->m_bClockRunning = true;
        m_game->m_nShotCount = 3;
        m_game->m_nGameState = state;
    }
    // Compares exactly the things GameInProgress() disturbs: state, score, ball list, clock and
    // shot count.
    void ExpectFreshGame() {
        EXPECT_EQ(m_game->m_nGameState, GAME_STATE_PLAY);
        EXPECT_EQ(m_game->m_nScore, 0);
        EXPECT_EQ(BallCount(), 0);
        EXPECT_FALSE(m_game->m_bClockRunning);
        EXPECT_EQ(m_game->m_nShotCount, 0);
    }
    static int W(const Osp::Graphics::Bitmap* b) { return b->GetWidth(); }
    static int H(const Osp::Graphics::Bitmap* b) { return b->GetHeight(); }
};

// Corners and the far edges are inside; one pixel beyond is not.
TEST_F(ButtonTest, SettingsButtonOpensTheSettingsScreenFromEveryEdge) {
    const Box s = Settings();
    struct Case {
        int x, y;
        bool inside;
    };
    // The four corners must open the screen. The three points after them lie one pixel to the
    // right, below and to the left.
    const Case cases[] = {
        {s.left, s.top, true},      {s.Right(), s.Bottom(), true}, {s.Right(), s.top, true},
        {s.left, s.Bottom(), true}, {s.Right() + 1, s.top, false}, {s.left, s.Bottom() + 1, false},
        {s.left - 1, s.top, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tap (" << c.x << ", " << c.y << ")");
        // The case before may have left the settings screen open, where the same tap would mean
        // something else, so each one starts again from the play screen.
        m_game->GoToGameMain();
        Tap(c.x, c.y);
        if (c.inside) {
            EXPECT_EQ(m_game->m_nGameState, GAME_STATE_SETTINGS);
            EXPECT_FALSE(m_game->m_bSettingsPressed);
            EXPECT_FALSE(m_game->m_bAiming) << "a press on the button is not an aim";
            EXPECT_EQ(BallCount(), 0) << "opening the settings throws nothing";
        } else {
            // A tap beside the button is ordinary play input and may aim and throw, so the ball
            // count and the aim are not compared here.
            EXPECT_EQ(m_game->m_nGameState, GAME_STATE_PLAY);
            EXPECT_FALSE(m_game->m_bSettingsPressed);
        }
    }
}

TEST_F(ButtonTest, SettingsPressReleasedElsewhereLaunchesWithTheLastDragPointAndStaysArmed) {
    const Box s = Settings();
    // A reference, not a copy: the writes to start.x and start.y further down move the spot the
    // game itself launches from.
    BOB& start = m_game->m_ballStart;
    // An earlier aim left a drag point up and to the left of the ball.
    m_game->TouchPressed(static_cast<int>(start.x) - 30, static_cast<int>(start.y) - 40);
    m_game->TouchReleased(200, 60);
    ASSERT_EQ(BallCount(), 1);
    // Copied out as plain ints, because start refers to live game data and a later press could
    // overwrite the drag point in it.
    const int dragX = start.userInt[BALL_DRAG_X], dragY = start.userInt[BALL_DRAG_Y];
    // Make the stale drag point a throw from the new spot too.
    start.x = static_cast<float>(dragX + 30);
    // The spot is again 30 to the right of and 40 below the drag point, as in the first aim. For a
    // drag point of (170, 60) that is (200, 100). The throw follows from this offset, so the two
    // launches can be compared.
    start.y = static_cast<float>(dragY + 40);

    m_game->TouchPressed(s.CentreX(), s.CentreY());
    EXPECT_TRUE(m_game->m_bSettingsPressed);
    EXPECT_EQ(start.userInt[BALL_DRAG_X], dragX) << "a press on the button records no drag point";
    // This point is far from the stale drag point. Had the launch used the place of the release,
    // the second ball would fly differently from the first.
    m_game->TouchReleased(300, 200);
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_PLAY);
    ASSERT_EQ(BallCount(), 2) << "the release elsewhere runs the launch";
    EXPECT_NEAR(BallAt(1)->vx, BallAt(0)->vx, 1e-6) << "with the same drag point, the same throw";
    EXPECT_NEAR(BallAt(1)->vy, BallAt(0)->vy, 1e-6);
    EXPECT_TRUE(m_game->m_bSettingsPressed) << "the flag is cleared only when the settings open";

    // A later press elsewhere, released on the button, opens the settings.
    m_game->TouchPressed(200, 60);
    // The press at (200, 60) was outside the button and did not set the flag. It is still set from
    // the earlier press, and that is enough for this release to open the screen.
    m_game->TouchReleased(s.CentreX(), s.CentreY());
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_SETTINGS);
    EXPECT_FALSE(m_game->m_bSettingsPressed);
}

TEST_F(ButtonTest, SettingsPressWithMovesLaunchesTowardTheLastMove) {
    const Box s = Settings();
    const BOB& start = m_game->m_ballStart;
    m_game->TouchPressed(s.CentreX(), s.CentreY());
    // Here a move arrives between press and release and records a drag point, although the press
    // itself was on the button.
    m_game->TouchMoved(static_cast<int>(start.x) - 30, static_cast<int>(start.y) - 40);
    m_game->TouchReleased(static_cast<int>(start.x) - 30, static_cast<int>(start.y) - 40);
    ASSERT_EQ(BallCount(), 1);
    // The drag went 30 to the left and 40 up. With y growing downward, the throw has both
    // components negative.
    EXPECT_LT(BallAt(0)->vx, 0.0f);
    EXPECT_LT(BallAt(0)->vy, 0.0f);
    EXPECT_TRUE(m_game->m_bSettingsPressed);
}

TEST_F(ButtonTest, PlayAgainStartsAFreshGameOnlyForAPressAndReleaseInside) {
    const Box p = PlayAgain();
    struct Case {
        const char* what;
        int pressX, pressY, releaseX, releaseY;
        bool newGame;
    };
    // The last two rows each break one half of the condition: a good press with a release one
    // pixel to the right, then a press one pixel below with a good release.
    const Case cases[] = {
        {"centre", p.CentreX(), p.CentreY(), p.CentreX(), p.CentreY(), true},
        {"far corner", p.Right(), p.Bottom(), p.Right(), p.Bottom(), true},
        {"near corner to far corner", p.left, p.top, p.Right(), p.Bottom(), true},
        {"released just outside", p.CentreX(), p.CentreY(), p.Right() + 1, p.CentreY(), false},
        {"pressed just outside", p.CentreX(), p.Bottom() + 1, p.CentreX(), p.CentreY(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the ball list before GameInProgress() adds its one ball. Without it, the ball
        // kept by a rejected case would make BallCount() 2 in the next.
        m_game->GoToGameMain();
        GameInProgress(GAME_STATE_TIME_UP);
        m_game->TouchPressed(c.pressX, c.pressY);
        m_game->TouchReleased(c.releaseX, c.releaseY);
        EXPECT_FALSE(m_game->m_bPlayAgainPressed) << "every release clears the flag";
        if (c.newGame) {
            ExpectFreshGame();
        } else {
            EXPECT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP);
            EXPECT_EQ(m_game->m_nScore, 325);
            EXPECT_EQ(BallCount(), 1);
        }
    }
}

TEST_F(ButtonTest, TimeUpScreenNeitherAimsNorLaunches) {
    GameInProgress(GAME_STATE_TIME_UP);
    const BOB& start = m_game->m_ballStart;
    m_game->TouchPressed(static_cast<int>(start.x), static_cast<int>(start.y));
    m_game->TouchReleased(static_cast<int>(start.x), static_cast<int>(start.y));
    EXPECT_FALSE(m_game->m_bAiming);
    EXPECT_EQ(BallCount(), 1);
    // Still the 3 that GameInProgress() set, so no launch was counted either.
    EXPECT_EQ(m_game->m_nShotCount, 3);
}

TEST_F(ButtonTest, CheckBoxChoosesItsBackgroundAtOnceWithoutStoringIt) {
    // The first pass can hold without any change, since background 1 is the default when nothing
    // is stored. The three later passes must each replace the background chosen before.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "check box " << i + 1);
        m_game->m_nGameState = GAME_STATE_SETTINGS;
        const Box b = Check(i);
        // Press on the near corner, release on the far one: both inside.
        m_game->TouchPressed(b.left, b.top);
        m_game->TouchReleased(b.Right(), b.Bottom());
        EXPECT_EQ(m_game->m_pBackgroundBitmap, Background(i));
        EXPECT_EQ(m_game->m_nBackgroundIndex, i);
        EXPECT_EQ(m_game->m_nGameState, GAME_STATE_SETTINGS);
    }
    int stored = -1;
    // A false result leaves the argument alone, so the -1 survives. This needs a store that was
    // empty when the test began.
    EXPECT_FALSE(ScoreDbManager::GetIndexOfBg(stored));
    EXPECT_EQ(stored, -1) << "only the back button stores the choice";
}

TEST_F(ButtonTest, SettingsReleaseOnAnotherButtonDoesNothingAndClearsEveryFlag) {
    m_game->m_nGameState = GAME_STATE_SETTINGS;
    Tap(Check(0));  // background 1 chosen
    struct Case {
        const char* what;
        Box press, release;
    };
    // The first two rows would switch the background if either button acted. In the third, box 1
    // is already the chosen one, so it turns on the state, which must stay on the settings screen,
    // and on the cleared flags.
    const Case cases[] = {
        {"check box 2 to check box 3", Check(1), Check(2)},
        {"check box 4 to back", Check(3), Back()},
        {"back to check box 1", Back(), Check(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_game->TouchPressed(c.press.CentreX(), c.press.CentreY());
        m_game->TouchReleased(c.release.CentreX(), c.release.CentreY());
        EXPECT_EQ(m_game->m_pBackgroundBitmap, Background(0));
        EXPECT_EQ(m_game->m_nBackgroundIndex, 0);
        EXPECT_EQ(m_game->m_nGameState, GAME_STATE_SETTINGS);
        for (bool flag : {m_game->m_bBackground1Pressed, m_game->m_bBackground2Pressed,
                          m_game->m_bBackground3Pressed, m_game->m_bBackground4Pressed, m_game->m_bBackPressed})
            EXPECT_FALSE(flag);
    }
}

TEST_F(ButtonTest, SettingsPressOutsideEveryButtonSetsNoFlag) {
    m_game->m_nGameState = GAME_STATE_SETTINGS;
    const Box b = Check(1);
    m_game->TouchPressed(b.Right() + 1, b.top);
    for (bool flag : {m_game->m_bBackground1Pressed, m_game->m_bBackground2Pressed, m_game->m_bBackground3Pressed,
                      m_game->m_bBackground4Pressed, m_game->m_bBackPressed})
        EXPECT_FALSE(flag);
    // The far corner of the same box does set its flag. This shows that the press before it missed
    // by one pixel and not because the box lies somewhere else.
    m_game->TouchPressed(b.Right(), b.Bottom());
    EXPECT_TRUE(m_game->m_bBackground2Pressed);
}

TEST_F(ButtonTest, BackStoresTheChoiceAndStartsAFreshGame) {
    // Starts the settings screen over a game with a score and a ball, so that the reset by the
    // back button has something to clear.
    GameInProgress(GAME_STATE_SETTINGS);
    Tap(Check(2));
    const Box back = Back();
    m_game->TouchPressed(back.Right(), back.Bottom());
    m_game->TouchReleased(back.left, back.top);
    ExpectFreshGame();
    EXPECT_EQ(m_game->m_pBackgroundBitmap, Background(2)) << "a new game keeps the background";
    int stored = -1;
    // The stored value is the zero-based index: 2 stands for background 3.
    EXPECT_TRUE(ScoreDbManager::GetIndexOfBg(stored));
    EXPECT_EQ(stored, 2);
}

TEST_F(ButtonTest, AnyStateAboveTimeUpIsTheSettingsScreenAndZeroIgnoresTouches) {
    // Any number above GAME_STATE_TIME_UP would do. That box 4 reacts shows the settings handling
    // is in force.
    m_game->m_nGameState = 7;
    Tap(Check(3));
    EXPECT_EQ(m_game->m_nBackgroundIndex, 3);

    m_game->m_nGameState = 0;
    const Box s = Settings();
    Tap(s);
    Tap(static_cast<int>(m_game->m_ballStart.x), static_cast<int>(m_game->m_ballStart.y));
    Tap(PlayAgain());
    Tap(Back());
    EXPECT_EQ(m_game->m_nGameState, 0);
    EXPECT_EQ(BallCount(), 0);
    EXPECT_FALSE(m_game->m_bAiming);
    EXPECT_FALSE(m_game->m_bSettingsPressed);
    EXPECT_FALSE(m_game->m_bPlayAgainPressed);
    EXPECT_FALSE(m_game->m_bBackPressed);
}

// A press whose release comes on another screen keeps its aim until a new
// game clears it (the time ran out while the finger was down).
TEST_F(ButtonTest, AimHeldIntoTheTimeUpScreenLastsUntilANewGame) {
    m_game->TouchPressed(200, 60);
    ASSERT_TRUE(m_game->m_bAiming);
    // Set by hand between press and release, in place of a clock running out.
    m_game->m_nGameState = GAME_STATE_TIME_UP;
    // The time-up screen handles this release, so it neither throws the ball nor ends the aim. The
    // aim goes when the tap on play again starts a new game.
    m_game->TouchReleased(200, 60);
    EXPECT_TRUE(m_game->m_bAiming);
    EXPECT_EQ(BallCount(), 0);
    Tap(PlayAgain());
    EXPECT_FALSE(m_game->m_bAiming);
}

}  // namespace
