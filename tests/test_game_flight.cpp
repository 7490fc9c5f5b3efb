// SPDX-License-Identifier: Zlib
// The two ball passes, driven through real frames: removal rules, the gate
// sequence, the bottom-edge rule, scoring by screen and multiplier, the
// order of ball-to-ball contacts, and that the passes allocate nothing.
//
// This file replaces the global operator new of the game test program to
// count allocations. It counts only while g_countAllocations is set, and
// otherwise behaves as the standard one, so every other test is unaffected.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/OspHost.h"
#include "platform/OspMedia.h"
#include "tests/GameFixture.h"
#include "tests/GameTestHelpers.h"

namespace {
bool g_countAllocations = false;
long g_allocations = 0;

// Out of line so that the compiler does not pair the inlined delete's free
// with a builtin new and warn about a mismatch that is not there.
[[gnu::noinline]] void ReleaseBlock(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) {
    if (g_countAllocations) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { ReleaseBlock(p); }
void operator delete(void* p, std::size_t) noexcept { ReleaseBlock(p); }

namespace {

using tarvik_test::ExpectBall;
using tarvik_test::ExpectBallNear;
using tarvik_test::GameFixture;

const char* const kRebound = "/Res/Rebounds.MP3";
const char* const kBasket = "/Res/GoBasket.mp3";
const char* const kClean = "/Res/clean.wav";

class FlightTest : public GameFixture {
public:
    // For the set-up functions in case tables.
    using GameFixture::AddBall;
    using GameFixture::BallAt;
    using GameFixture::BallCount;
    TarvikGame& Game() { return *m_game; }

protected:
    void TearDown() override {
        g_countAllocations = false;
        GameFixture::TearDown();
    }

    tarvik_test::PlayRecorder m_plays;

    // A ball's leaving calls CheckX3, which ends the badges for a ball whose
    // serial lies above the streak's: arm that so the call shows.
    void ArmBadgesToSeeCheckX3() {
        m_game->m_bX2Active = true;
        m_game->m_nStreakSerial = -1;
    }

    // The canvas of a frame with no ball in flight and otherwise the same state.
    std::vector<std::uint32_t> FrameWithoutBalls() {
        RunFrame();
        return Snapshot();
    }
};

// ---------------------------------------------------------------------------
// Removal rules

TEST_F(FlightTest, FifthFloorHitRemovesTheBallAfterCheckX3AndDrawsNothing) {
    struct Case {
        int hitsBefore;
        bool removed;
    };
    for (const Case c : {Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.hitsBefore);
        m_game->GoToGameMain();
        ArmBadgesToSeeCheckX3();
        const auto reference = FrameWithoutBalls();

        // 7 above the floor after the move: a floor contact this frame.
        BOB* ball = AddBall(200, 185, 0, 10);
        ball->counter[BALL_FLOOR_BOUNCES] = c.hitsBefore;
        RunFrame();

        EXPECT_EQ(BallCount(), c.removed ? 0 : 1);
        EXPECT_EQ(m_game->m_bX2Active, !c.removed);  // CheckX3 ran only on removal
        EXPECT_EQ(Snapshot() == reference, c.removed);
        if (!c.removed) {
            EXPECT_EQ(BallAt(0)->counter[BALL_FLOOR_BOUNCES], 4);
        }
    }
}

TEST_F(FlightTest, SeventiethBoardContactRemovesTheBallWithoutCheckX3) {
    struct Case {
        int contactsBefore;
        bool removed;
    };
    for (const Case c : {Case{68, false}, Case{69, true}}) {
        SCOPED_TRACE(c.contactsBefore);
        m_game->GoToGameMain();
        ArmBadgesToSeeCheckX3();
        m_plays.Clear();

        // 9 from the board's right edge after the move.
        BOB* ball = AddBall(59, 75, -3, 0);
        ball->counter[BALL_BOARD_CONTACTS] = c.contactsBefore;
        RunFrame();

        EXPECT_TRUE(m_game->m_bX2Active);  // never CheckX3 here
        EXPECT_EQ(BallCount(), c.removed ? 0 : 1);
        EXPECT_EQ(m_plays.Count(kRebound), c.removed ? 0 : 1);
        if (!c.removed) {
            EXPECT_EQ(BallAt(0)->counter[BALL_BOARD_CONTACTS], 69);
            EXPECT_EQ(BallAt(0)->userInt[BALL_TOUCHED], 1);
        }
    }
}

TEST_F(FlightTest, LeavingTheFieldRemovesTheBallAfterCheckX3) {
    struct Case {
        const char* name;
        float x, y, vx, vy;
        bool removed;
    };
    const Case cases[] = {
        {"over the wall above the screen, centre at x 0", 5, -30, -5, 0, true},
        {"over the wall above the screen, centre at x 0.5", 5, -30, -4.5f, 0, false},
        {"right edge, centre at x 400", 395, 100, 5, 0, true},
        {"right edge, centre at x 399.5", 395, 100, 4.5f, 0, false},
        {"bottom, centre at y 240", 300, 230, 0, 10, true},
        {"bottom, centre at y 239", 300, 229, 0, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        ArmBadgesToSeeCheckX3();
        AddBall(c.x, c.y, c.vx, c.vy);
        RunFrame();
        EXPECT_EQ(BallCount(), c.removed ? 0 : 1);
        EXPECT_EQ(m_game->m_bX2Active, !c.removed);
    }
}

TEST_F(FlightTest, RemovalMovesTheLaterBallsUpAndStillMovesThem) {
    AddBall(395, 100, 5, 0);  // leaves this frame
    BOB* next = AddBall(200, 100, 1, 0);
    BOB* last = AddBall(300, 100, -1, 0);
    RunFrame();
    ASSERT_EQ(BallCount(), 2);
    EXPECT_EQ(BallAt(0), next);
    EXPECT_EQ(BallAt(1), last);
    EXPECT_EQ(next->x, 201.0f);
    EXPECT_EQ(last->x, 299.0f);
    EXPECT_EQ(next->vy, 1.0f);  // gravity once each
    EXPECT_EQ(last->vy, 1.0f);
}

TEST_F(FlightTest, BallAboveTheTopEdgeIsNotDrawnButKeepsFlying) {
    struct Case {
        float yAfterMove;
        bool drawn;
    };
    for (const Case c : {Case{-0.5f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.yAfterMove);
        m_game->GoToGameMain();
        const auto reference = FrameWithoutBalls();
        BOB* ball = AddBall(200, c.yAfterMove + 4, 0, -4);
        RunFrame();
        ASSERT_EQ(BallCount(), 1);
        EXPECT_EQ(ball->y, c.yAfterMove);
        EXPECT_EQ(ball->vy, -3.0f);
        EXPECT_EQ(Snapshot() != reference, c.drawn);
    }
}

// ---------------------------------------------------------------------------
// Obstacles and the other balls

TEST_F(FlightTest, BottomBoardEdgeCountsOnlyForABallThatWasBelowIt) {
    // A ball under the board rising into its bottom edge (29,96)-(47,97),
    // whose line lies at y 96.5 under x 38.
    struct Case {
        float prevY, vy;
        bool counted;
    };
    const Case cases[] = {
        {105.0f, -1.0f, false},  // top at 95 before the move
        {106.5f, -1.0f, false},  // top at 96.5
        {107.0f, -2.0f, true},   // top exactly at 97
        {108.0f, -2.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prevY);
        m_game->GoToGameMain();
        m_plays.Clear();
        BOB* ball = AddBall(38, c.prevY, 0, c.vy);
        RunFrame();
        ASSERT_EQ(BallCount(), 1);
        EXPECT_GT(ball->vy, 1.0f);  // bounced downward either way, gravity added
        EXPECT_EQ(ball->counter[BALL_BOARD_CONTACTS], c.counted ? 1 : 0);
        EXPECT_EQ(ball->userInt[BALL_TOUCHED], c.counted ? 1 : 0);
        EXPECT_EQ(m_plays.Count(kRebound), c.counted ? 1 : 0);
    }
}

TEST_F(FlightTest, RimAndBoardInOneFrameSoundTwice) {
    // The path passes over the rim tip; the bounce off it puts the ball
    // within reach of the board's right edge in the same frame.
    BOB* ball = AddBall(58, 93.5f, 13, 0);
    RunFrame();
    ASSERT_EQ(BallCount(), 1);
    EXPECT_EQ(m_plays.Count(kRebound), 2);
    EXPECT_EQ(ball->counter[BALL_BOARD_CONTACTS], 1);
    EXPECT_EQ(ball->userInt[BALL_TOUCHED], 1);
}

TEST_F(FlightTest, WallAndFloorNeitherTouchNorSound) {
    struct Case {
        const char* name;
        float x, y, vx, vy;
    };
    const Case cases[] = {
        {"wall", 15, 100, -10, 0},
        {"floor", 200, 185, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        m_plays.Clear();
        BOB* ball = AddBall(c.x, c.y, c.vx, c.vy);
        RunFrame();
        ASSERT_EQ(BallCount(), 1);
        EXPECT_LT(ball->vx * c.vx + ball->vy * c.vy, 0.0f);  // bounced back
        EXPECT_EQ(ball->userInt[BALL_TOUCHED], 0);
        EXPECT_EQ(m_plays.Total(), 0);
    }
}

TEST_F(FlightTest, FloorIsTestedAfterAWallContactInTheSameFrame) {
    // Into the corner: the wall puts the ball back to x 12, and the floor,
    // 7 below it then, bounces it too and counts.
    BOB* ball = AddBall(15, 185, -8, 10);
    RunFrame();
    ASSERT_EQ(BallCount(), 1);
    EXPECT_EQ(ball->x, 12.0f);
    EXPECT_EQ(ball->y, 190.0f);
    EXPECT_GT(ball->vx, 0.0f);
    EXPECT_LT(ball->vy, 0.0f);
    EXPECT_EQ(ball->counter[BALL_FLOOR_BOUNCES], 1);
}

TEST_F(FlightTest, EachBallMeetsTheLaterBallsBeforeTheyMoveAndBeforeGravity) {
    struct Case {
        const char* name;
        float ax, ay, avx, avy, bx, by, bvx, bvy;
        float axAfter, ayAfter, avxAfter, avyAfter;
        float bxAfter, byAfter, bvxAfter, bvyAfter;
    };
    const Case cases[] = {
        // a moves to (110, 100) and meets b where b still stands, (125, 100);
        // only a is pushed out. b then moves with its new velocity.
        {"b not yet moved", 100, 100, 10, 0, 125, 100, -5, 0, 103, 100, -2, 1, 132, 100, 7, 1},
        // b ends 20 from a, within reach, but b is not tested against the
        // balls before it.
        {"no second contact for b", 100, 100, 0, 0, 115, 100, -10, 0, 93, 100, -8, 1, 113, 100, -2, 1},
        // Off the axis, touching along (0.6, 0.8): gravity is not yet in
        // a's velocity, or b would get part of it.
        {"before gravity", 100, 100, 10, 0, 122, 116, 0, 0, 108.8f, 98.4f, 7.12f, -2.84f, 124.88f, 119.84f, 2.88f,
         4.84f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        BOB* a = AddBall(c.ax, c.ay, c.avx, c.avy);
        BOB* b = AddBall(c.bx, c.by, c.bvx, c.bvy);
        RunFrame();
        ASSERT_EQ(BallCount(), 2);
        ExpectBallNear(*a, c.axAfter, c.ayAfter, c.avxAfter, c.avyAfter);
        ExpectBallNear(*b, c.bxAfter, c.byAfter, c.bvxAfter, c.bvyAfter);
    }
}

TEST_F(FlightTest, RimGrazeInAFrameTouchesAndSoundsOnce) {
    // The grazing example: the tip deflects the ball to about (57.95, 86.44)
    // with about (-2.44, -14.65), and gravity follows; nothing else is met.
    BOB* ball = AddBall(50, 88, 20, 0);
    RunFrame();
    ASSERT_EQ(BallCount(), 1);
    ExpectBall(*ball, 0x1.cf9c06p+5f, 0x1.59c386p+6f, -0x1.384894p+1f, -0x1.d4b2f4p+3f + 1.0f);
    EXPECT_EQ(ball->userInt[BALL_TOUCHED], 1);
    EXPECT_EQ(ball->counter[BALL_BOARD_CONTACTS], 0);
    EXPECT_EQ(m_plays.Count(kRebound), 1);
}

TEST_F(FlightTest, BoardEdgesStopAtTheFirstContact) {
    // Falling onto the board's top right corner: the right edge answers
    // first, and the top edge, which the bounce leaves within reach, is then
    // not tried.
    BOB expected;
    Create_BOB(&expected, 0, 0, 20, 20, 1, BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE, 0, 0, 8);
    expected.userFloat[BALL_PREV_X] = 47;
    expected.userFloat[BALL_PREV_Y] = 43;
    expected.x = 38;
    expected.y = 52;
    expected.vx = -9;
    expected.vy = 9;
    ASSERT_EQ(m_game->Compute_Collisions3(&expected, 47, 57, 47, 97), 1);
    BOB twice = expected;
    ASSERT_EQ(m_game->Compute_Collisions3(&twice, 29, 51, 47, 57), 1) << "the corner no longer tells the rule";

    BOB* ball = AddBall(47, 43, -9, 9);
    RunFrame();
    ASSERT_EQ(BallCount(), 1);
    ExpectBall(*ball, expected.x, expected.y, expected.vx, expected.vy + 1.0f);
    EXPECT_EQ(ball->counter[BALL_BOARD_CONTACTS], 1);
    EXPECT_EQ(m_plays.Count(kRebound), 1);
}

// ---------------------------------------------------------------------------
// Gates and baskets. A ball 20 wide falls through the 21-pixel gap between
// the board (x 47) and the rim tip (x 68) at x 57.5 without touching either.

TEST_F(FlightTest, GateSequence) {
    struct Case {
        const char* name;
        float y, vy;
        int frames;
        bool scores;
        int upperAfter, lowerAfter;
    };
    const Case cases[] = {
        {"both points covered in one frame", 91, 2, 1, true, 0, 0},
        {"both points covered in one frame, rising", 95, -2, 1, true, 0, 0},
        {"lower point alone", 108, 2, 1, false, 0, 0},
        {"upper point only so far", 61, 19, 1, false, 1, 0},
        {"upper, then lower on the next frame", 61, 19, 2, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        BOB* ball = AddBall(57.5f, c.y, 0, c.vy, 0, 50);
        RunFrames(c.frames);
        ASSERT_EQ(BallCount(), 1);
        EXPECT_EQ(m_game->m_nScore, c.scores ? 50 : 0);
        EXPECT_EQ(ball->userInt[BALL_UPPER_GATE], c.upperAfter);
        EXPECT_EQ(ball->userInt[BALL_LOWER_GATE], c.lowerAfter);
        EXPECT_EQ(ball->userInt[BALL_TOUCHED], 0);
    }
}

// A ball that has scored counts again only once its box has let go of both
// gate points: sitting across them, or rising a little and falling back in,
// is still the same basket.
TEST_F(FlightTest, AScoredBallScoresAgainOnlyAfterItsBoxLeavesTheGate) {
    // Each case starts with the one-frame basket at (57.5, 91) falling at 2,
    // then gives the ball a new upward speed and lets it fly until it has
    // fallen out below the hoop. Risen to -9, its box clears the upper point
    // on the way up (top at 59) and comes back down through the gate; risen
    // to -4, it never gets above y 79 and its box keeps the upper point.
    struct Case {
        const char* name;
        float kickVy;
        int baskets;
    };
    const Case cases[] = {
        {"rises out of the hoop and falls through again", -9, 2},
        {"rises a little, never leaving the upper point", -4, 1},
        {"falls straight on", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        m_plays.Clear();
        BOB* ball = AddBall(57.5f, 91, 0, 2, 0, 50);
        ball->userInt[BALL_TOUCHED] = 1;
        RunFrame();
        ASSERT_EQ(m_game->m_nScore, 50);
        ball->vy = c.kickVy;
        for (int frame = 0; frame < 40 && ball->y < 130; ++frame) RunFrame();
        ASSERT_EQ(BallCount(), 1);
        EXPECT_GE(ball->y, 130.0f) << "the ball fell out below the hoop";
        EXPECT_EQ(ball->userInt[BALL_TOUCHED], 1) << "nothing but the gate on its way";
        EXPECT_EQ(m_plays.Count(kBasket), c.baskets);
        EXPECT_EQ(m_game->m_nScore, 50 * c.baskets);
        EXPECT_EQ(ball->userInt[BALL_SCORED], 0) << "out of the gate, the latch is off";
    }
}

TEST_F(FlightTest, ABoxHeldAcrossBothGatePointsScoresOnce) {
    BOB* ball = AddBall(57.5f, 93, 0, 0, 0, 50);
    for (int frame = 0; frame < 6; ++frame) {
        ball->y = 93;  // the box spans y 83 .. 103 every frame
        ball->vy = 0;
        RunFrame();
    }
    EXPECT_EQ(m_game->m_nScore, 50);
    EXPECT_EQ(m_plays.Count(kClean), 1);
    EXPECT_EQ(m_game->m_llElapsed, -8000) << "one clean bonus, not six";
    EXPECT_EQ(ball->userInt[BALL_SCORED], 1);

    // Let go of the lower point only: still the same basket.
    ball->y = 75;  // box 65 .. 85
    ball->vy = 0;
    RunFrame();
    EXPECT_EQ(ball->userInt[BALL_SCORED], 1);
    ball->y = 93;
    ball->vy = 0;
    RunFrame();
    EXPECT_EQ(m_game->m_nScore, 50);

    // Out of both for one frame, the latch goes, and nothing else happens
    // there; covering both again is a new basket.
    ball->y = 130;
    ball->vy = 0;
    RunFrame();
    EXPECT_EQ(ball->userInt[BALL_SCORED], 0);
    EXPECT_EQ(ball->userInt[BALL_UPPER_GATE], 0);
    EXPECT_EQ(m_game->m_nScore, 50);
    ball->y = 93;
    ball->vy = 0;
    RunFrame();
    EXPECT_EQ(m_game->m_nScore, 100);
    EXPECT_EQ(m_plays.Count(kClean), 2);
}

TEST_F(FlightTest, WallOrFloorBetweenTheGatesClearsTheSequence) {
    struct Case {
        const char* name;
        float x, y, vx, vy;  // the first frame's flight, upper gate already seen
        bool scores;
    };
    const Case cases[] = {
        {"open field", 200, 100, 0, 0, true},
        {"left wall", 15, 100, -10, 0, false},
        {"floor", 200, 185, 0, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        BOB* ball = AddBall(c.x, c.y, c.vx, c.vy);
        ball->userInt[BALL_UPPER_GATE] = 1;
        RunFrame();
        EXPECT_EQ(ball->userInt[BALL_UPPER_GATE], c.scores ? 1 : 0);

        // Then the box covers the lower point alone.
        ball->x = 57.5f;
        ball->y = 108;
        ball->vx = 0;
        ball->vy = 2;
        RunFrame();
        EXPECT_EQ(m_game->m_nScore, c.scores ? 50 : 0);
    }
}

TEST_F(FlightTest, BasketByScreenAndTouch) {
    // Shot 1 after a basket by shot 0: a CheckX2 call earns the X2 badge.
    struct Case {
        const char* name;
        std::uint8_t state;
        int touched;
        int scoreAfter;
        bool x2;
        long long elapsedAfter;
        bool clean;
        const char* sound;
    };
    const Case cases[] = {
        {"play, clean", GAME_STATE_PLAY, 0, 150, true, -8000, true, kClean},
        {"play, touched", GAME_STATE_PLAY, 1, 150, true, 0, false, kBasket},
        {"time-up, clean", GAME_STATE_TIME_UP, 0, 100, false, 0, true, kClean},
        {"time-up, touched", GAME_STATE_TIME_UP, 1, 100, false, 0, false, kBasket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        m_game->m_nGameState = c.state;
        m_game->m_nScore = 100;
        m_game->m_nShotCount = 2;
        m_game->m_nLastScoredSerial = 0;
        m_plays.Clear();
        BOB* ball = AddBall(57.5f, 91, 0, 2, 1, 50);
        ball->userInt[BALL_TOUCHED] = c.touched;
        RunFrame();

        EXPECT_EQ(m_game->m_nScore, c.scoreAfter);
        EXPECT_EQ(m_game->m_bX2Active, c.x2);
        EXPECT_EQ(m_game->m_llElapsed, c.elapsedAfter);
        EXPECT_EQ(m_game->m_bShowClean, c.clean);
        EXPECT_EQ(m_plays.Count(c.sound), 1);
        EXPECT_EQ(m_plays.Count(kBasket) + m_plays.Count(kClean), 1);
        EXPECT_EQ(BallCount(), 1);  // a basket does not end the flight
    }
}

TEST_F(FlightTest, MultiplierX3OverX2) {
    struct Case {
        bool x2, x3;
        int points;
        int added;
    };
    const Case cases[] = {
        {false, false, 50, 50}, {true, false, 50, 100}, {false, true, 50, 150},
        {true, true, 50, 150},  {false, false, 75, 75}, {true, true, 75, 225},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x2 " << c.x2 << " x3 " << c.x3 << " points " << c.points);
        m_game->GoToGameMain();
        m_game->m_bX2Active = c.x2;
        m_game->m_bX3Active = c.x3;
        BOB* ball = AddBall(57.5f, 91, 0, 2, 0, c.points);
        ball->userInt[BALL_TOUCHED] = 1;
        RunFrame();
        EXPECT_EQ(m_game->m_nScore, c.added);
    }
}

TEST_F(FlightTest, CleanBasketWhileTheCleanPopupShowsLetsItRunOn) {
    m_game->m_bShowClean = true;
    m_game->m_nCleanTicks = 20;
    AddBall(57.5f, 91, 0, 2);
    RunFrame();
    EXPECT_TRUE(m_game->m_bShowClean);
    EXPECT_EQ(m_game->m_nCleanTicks, 21);  // one frame on, not started over
    EXPECT_EQ(m_game->m_llElapsed, -8000);
}

// ---------------------------------------------------------------------------

int g_plays = 0;
void CountPlay(const std::string&) { ++g_plays; }  // allocates nothing

TEST_F(FlightTest, BallPassesAllocateNothing) {
    struct Case {
        const char* name;
        void (*setUp)(FlightTest&);
        int sounds;
        void (*check)(FlightTest&);
    };
    const Case cases[] = {
        {"two balls meeting",
         [](FlightTest& t) {
             t.AddBall(200, 100, 10, 0);
             t.AddBall(225, 100, -5, 0);
         },
         0, [](FlightTest& t) { EXPECT_EQ(t.BallAt(0)->vx, -2.0f); }},
        {"rim graze", [](FlightTest& t) { t.AddBall(50, 88, 20, 0); }, 1,
         [](FlightTest& t) { EXPECT_EQ(t.BallAt(0)->userInt[BALL_TOUCHED], 1); }},
        {"board contact", [](FlightTest& t) { t.AddBall(59, 75, -3, 0); }, 1,
         [](FlightTest& t) { EXPECT_EQ(t.BallAt(0)->counter[BALL_BOARD_CONTACTS], 1); }},
        {"floor bounce", [](FlightTest& t) { t.AddBall(200, 185, 0, 10); }, 0,
         [](FlightTest& t) { EXPECT_EQ(t.BallAt(0)->counter[BALL_FLOOR_BOUNCES], 1); }},
        {"clean basket earning X2",
         [](FlightTest& t) {
             t.Game().m_nLastScoredSerial = 4;
             t.AddBall(57.5f, 91, 0, 2, 5);
         },
         1,
         [](FlightTest& t) {
             EXPECT_EQ(t.Game().m_nScore, 50);
             EXPECT_TRUE(t.Game().m_bX2Active);
         }},
        {"basket earning X3",
         [](FlightTest& t) {
             t.Game().m_bX2Active = true;
             t.Game().m_nStreakSerial = 5;
             t.AddBall(57.5f, 91, 0, 2, 5)->userInt[BALL_TOUCHED] = 1;
         },
         2, [](FlightTest& t) { EXPECT_TRUE(t.Game().m_bX3Active); }},
        {"ball leaving", [](FlightTest& t) { t.AddBall(395, 150, 5, 0); }, 0,
         [](FlightTest& t) { EXPECT_EQ(t.BallCount(), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        c.setUp(*this);
        Osp::Host::SetPlayObserver(CountPlay);
        g_plays = 0;
        int count = BallCount();
        g_allocations = 0;
        g_countAllocations = true;
        m_game->MotionPass(count);
        m_game->DrawingPass(count);
        g_countAllocations = false;
        EXPECT_EQ(g_allocations, 0);
        EXPECT_EQ(g_plays, c.sounds);
        c.check(*this);
    }
}

}  // namespace
