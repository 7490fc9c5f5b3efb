// SPDX-License-Identifier: Zlib
// Segment geometry and the collision responses of a ball against the fixed
// obstacles and against another ball. The exact cases compare floats with
// ==: the flight is reproducible only if every bit comes out the same.
#include <gtest/gtest.h>

#include <cmath>

#include "game/TarvikGame.h"
#include "spritelib/spritelib.h"
#include "tests/GameTestHelpers.h"

namespace {

using tarvik_test::ExpectBall;

// A ball as the game launches it, without an image (nothing is drawn here).
void MakeBall(BOB& ball, float x, float y, float vx, float vy, int width = 20) {
    Create_BOB(&ball, 0, 0, width, width, 1, BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE | BOB_FLAG_BOUNCE, 0,
               0, 8);
    ball.x = x;
    ball.y = y;
    ball.vx = vx;
    ball.vy = vy;
    ball.userFloat[BALL_MASS] = 10.0f;
}

// Sets the position before this frame's move (P0) and the position now (P).
void SetPath(BOB& ball, float p0x, float p0y, float px, float py) {
    ball.userFloat[BALL_PREV_X] = p0x;
    ball.userFloat[BALL_PREV_Y] = p0y;
    ball.x = px;
    ball.y = py;
}

float Sqrtf(double v) { return static_cast<float>(std::sqrt(v)); }

class PhysicsTest : public ::testing::Test {
protected:
    TarvikGame game;  // the geometry reads no member state; no Game_Init needed
};

// ---------------------------------------------------------------------------
// Closest point of a segment

struct PointToLineCase {
    const char* name;
    float px, py, ax, ay, bx, by;
    float cx, cy, u, distance;
};

TEST_F(PhysicsTest, PointToLineCases) {
    const PointToLineCase cases[] = {
        {"zero-length segment", 3, 4, 0, 0, 0, 0, 0, 0, 0, 5},
        {"zero-length segment at the point", 7, 7, 7, 7, 7, 7, 7, 7, 0, 0},
        {"on the segment", 5, 0, 0, 0, 10, 0, 5, 0, 0.5f, 0},
        {"collinear beyond B", 15, 0, 0, 0, 10, 0, 10, 0, 1, 5},
        {"collinear beyond A", -3, 0, 0, 0, 10, 0, 0, 0, 0, 3},
        {"collinear on a vertical segment", 0, 2.5f, 0, 0, 0, 10, 0, 2.5f, 0.25f, 0},
        {"collinear beyond B on a slant", 12, 12, 0, 0, 10, 10, 10, 10, 1, Sqrtf(8.0)},
        {"above a horizontal segment, foot outside", 15, 4, 0, 0, 10, 0, 15, 0, 1.5f, 4},
        {"beside a vertical segment", 3, 5, 0, 0, 0, 10, 0, 5, 0.5f, 3},
        {"below a vertical segment, foot before A", 3, -5, 0, 0, 0, 10, 0, -5, -0.5f, 3},
        {"off a slanted segment", 0, 10, 0, 0, 10, 10, 5, 5, 0.5f, Sqrtf(50.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float cx = -99, cy = -99, u = -99;
        const float d = game.Compute_PointToLine(c.px, c.py, c.ax, c.ay, c.bx, c.by, cx, cy, u);
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(d, c.distance);
    }
}

// The parameter of a slanted segment is evaluated in one fixed order; the
// projection formula and the factored form differ from it in the last bits
// for these inputs.
TEST_F(PhysicsTest, PointToLineSlantedEvaluationOrder) {
    const float px = 1.1f, py = 1.1f, ax = 2.3f, ay = 1.1f, bx = 1.1f, by = 11.3f;
    const float dx = bx - ax, dy = by - ay;
    const float k = dx / dy;
    const float expectedU = (((-k * ax + k * px) + py) - ay) / (dy + dx * k);
    const float projection = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    const float factored = (k * (px - ax) + (py - ay)) / (dy + k * dx);
    ASSERT_NE(expectedU, projection) << "inputs no longer tell the orders apart";
    ASSERT_NE(expectedU, factored) << "inputs no longer tell the orders apart";

    float cx, cy, u;
    const float d = game.Compute_PointToLine(px, py, ax, ay, bx, by, cx, cy, u);
    EXPECT_EQ(u, expectedU);
    EXPECT_EQ(cx, ax + expectedU * dx);
    EXPECT_EQ(cy, ay + dy * expectedU);
    const float ex = px - cx, ey = py - cy;
    EXPECT_EQ(d, Sqrtf(ex * ex + ey * ey));
}

// ---------------------------------------------------------------------------
// Crossing of two segments

TEST_F(PhysicsTest, LineToLineCrossings) {
    struct Case {
        const char* name;
        float x1, y1, x2, y2, x3, y3, x4, y4;
        float ix, iy;
    };
    const Case cases[] = {
        {"diagonals", 0, 0, 10, 10, 0, 10, 10, 0, 5, 5},
        {"touching at an endpoint", 0, 0, 10, 0, 10, 0, 10, 10, 10, 0},
        {"a ball path through the floor", 100, 215, 100, 190, 0, 202, 400, 202, 100, 202},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float ix = -99, iy = -99;
        EXPECT_EQ(game.Compute_LineToLine(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, ix, iy), 1);
        EXPECT_EQ(ix, c.ix);
        EXPECT_EQ(iy, c.iy);
    }
}

TEST_F(PhysicsTest, LineToLineMissesLeaveTheResultUntouched) {
    struct Case {
        const char* name;
        float x1, y1, x2, y2, x3, y3, x4, y4;
    };
    const Case cases[] = {
        {"parallel", 0, 0, 10, 0, 0, 5, 10, 5},
        {"collinear overlapping", 0, 0, 10, 0, 5, 0, 15, 0},
        {"first of zero length", 5, 5, 5, 5, 0, 0, 10, 10},
        {"second of zero length (the rim tip)", 50, 88, 70, 88, 68, 88, 68, 88},
        {"would cross beyond the second's end", 0, 0, 10, 10, 20, 0, 11, 9},
        {"would cross beyond the first's end", 0, 0, 4, 4, 0, 10, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float ix = -99, iy = -77;
        EXPECT_EQ(game.Compute_LineToLine(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, ix, iy), 0);
        EXPECT_EQ(ix, -99);
        EXPECT_EQ(iy, -77);
    }
}

// ---------------------------------------------------------------------------
// Ball against an obstacle

TEST_F(PhysicsTest, BallThatTunnelledThroughTheFloorIsPutBackAndBounced) {
    BOB ball;
    MakeBall(ball, 0, 0, 0, 25);
    SetPath(ball, 100, 190, 100, 215);
    EXPECT_EQ(game.Compute_Collisions3(&ball, 0, 202, 400, 202), 1);
    ExpectBall(ball, 100.0f, 190.0f, 0.0f, -15.0f);
}

TEST_F(PhysicsTest, ContactWithASegmentInteriorIsInclusiveAtTheRadius) {
    // Floor-like segment 10 below the centre; the ball came down from above
    // and did not cross it.
    BOB ball;
    MakeBall(ball, 0, 0, 3, 4);
    SetPath(ball, 47, 86, 50, 90);
    EXPECT_EQ(game.Compute_Collisions3(&ball, 0, 100, 200, 100), 1);
    // r + 2 from the contact point (50, 100); the tangential part whole.
    ExpectBall(ball, 50.0f, 88.0f, 3.0f, -2.4f);

    BOB far;
    MakeBall(far, 0, 0, 3, 4);
    SetPath(far, 47, 85.5f, 50, 89.5f);
    EXPECT_EQ(game.Compute_Collisions3(&far, 0, 100, 200, 100), 0);
    ExpectBall(far, 50.0f, 89.5f, 3.0f, 4.0f);
}

TEST_F(PhysicsTest, BallGrazingTheRimTipIsSweptBackAndDeflected) {
    BOB ball;
    MakeBall(ball, 0, 0, 20, 0);
    SetPath(ball, 50, 88, 70, 88);
    EXPECT_EQ(game.Compute_Collisions3(&ball, 68, 93, 68, 93), 1);
    EXPECT_NEAR(ball.x, 57.95f, 0.005f);
    EXPECT_NEAR(ball.y, 86.44f, 0.005f);
    EXPECT_NEAR(ball.vx, -2.44f, 0.005f);
    EXPECT_NEAR(ball.vy, -14.65f, 0.005f);
    // 2 pixels of clearance beyond the radius, from the tip.
    EXPECT_NEAR(std::hypot(ball.x - 68.0f, ball.y - 93.0f), 12.0f, 1e-4f);
    // And to the bit: each step in single precision, the roots, the 0.6 and
    // the two scale factors in double, rounded back. A reordered expression
    // or a fused multiply-add moves at least one of these.
    ExpectBall(ball, 0x1.cf9c06p+5f, 0x1.59c386p+6f, -0x1.384894p+1f, -0x1.d4b2f4p+3f);
}

TEST_F(PhysicsTest, BallMovingAwayWhileWithinReachIsStillReflected) {
    BOB ball;
    MakeBall(ball, 0, 0, 0, -5);
    SetPath(ball, 50, 95, 50, 90);
    EXPECT_EQ(game.Compute_Collisions3(&ball, 0, 100, 200, 100), 1);
    EXPECT_EQ(ball.vx, 0.0f);
    EXPECT_EQ(ball.vy, 3.0f);  // now toward the segment, at 0.6 of the speed away
    EXPECT_EQ(ball.y, 88.0f);
}

TEST_F(PhysicsTest, SweptEndpointTestUsesTheTruncatedSquareOfAnOddWidth) {
    // The path passes 9 from the rim tip. With R2 = width*width/4 the first
    // touch lies further back along the path for width 21 (R2 110) than for
    // width 20 (R2 100), far enough that the 21-wide ball, whose reach is
    // still r = 10, no longer meets the tip there.
    struct Case {
        int width;
        int result;
    };
    for (const Case c : {Case{20, 1}, Case{21, 0}}) {
        SCOPED_TRACE(c.width);
        BOB ball;
        MakeBall(ball, 0, 0, 30, 0, c.width);
        SetPath(ball, 40, 84, 70, 84);
        EXPECT_EQ(game.Compute_Collisions3(&ball, 68, 93, 68, 93), c.result);
        if (c.result == 0) {
            ExpectBall(ball, 70.0f, 84.0f, 30.0f, 0.0f);
        }
    }
}

TEST_F(PhysicsTest, EndpointIsTheContactWhenTheFootLiesBeyondTheSegment) {
    // The ball ends below the board's right edge (47,57)-(47,97), whose foot
    // is then beyond B; its path swept past the corner B = (47, 97).
    BOB ball;
    MakeBall(ball, 0, 0, -10, 10);
    SetPath(ball, 60, 96, 50, 106);
    EXPECT_EQ(game.Compute_Collisions3(&ball, 47, 57, 47, 97), 1);
    // Pushed out from B, on the side the ball came from.
    EXPECT_NEAR(std::hypot(ball.x - 47.0f, ball.y - 97.0f), 12.0f, 1e-4f);
    EXPECT_GT(ball.x, 47.0f);
    EXPECT_GT(ball.y, 97.0f);
}

TEST_F(PhysicsTest, ResponseWithTheCentreOnTheContactPointStepsBackAgainstTheMotion) {
    BOB ball;
    MakeBall(ball, 50, 50, 3, 4);
    EXPECT_EQ(game.Compute_Collisions(&ball, 50, 50, 50, 50), 1);
    // Stepped back to (49.4, 49.2): the normal is the motion, (0.6, 0.8).
    EXPECT_NEAR(ball.vx, -1.8f, 1e-5f);
    EXPECT_NEAR(ball.vy, -2.4f, 1e-5f);
    EXPECT_NEAR(ball.x, 50.0f - 7.2f, 1e-4f);
    EXPECT_NEAR(ball.y, 50.0f - 9.6f, 1e-4f);
}

// Degenerate inputs whose arithmetic would divide by zero: every position
// and velocity must stay finite.
TEST_F(PhysicsTest, ResponseOfABallAtRestOnTheContactPointIsNoContact) {
    BOB ball;
    MakeBall(ball, 50, 50, 0, 0);
    EXPECT_EQ(game.Compute_Collisions(&ball, 50, 50, 50, 50), 0);
    ExpectBall(ball, 50.0f, 50.0f, 0.0f, 0.0f);
}

TEST_F(PhysicsTest, PathStartingOnTheObstacleBacksOffAlongThePath) {
    // P0 lies on the floor, so the crossing point is P0 itself and P0 - I
    // has no length. The ball is backed off along its path instead, a
    // radius above the crossing, and bounces there as any tunnelled ball.
    struct Case {
        const char* name;
        float p0x, p0y, px, py, vx, vy;
        float x, y, vxAfter, vyAfter;
    };
    const Case cases[] = {
        {"straight down", 100, 202, 100, 215, 0, 13, 100, 190, 0, -7.8f},
        {"slanting, 3-4-5", 100, 202, 106, 210, 6, 8, 94, 190, 6, -4.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BOB ball;
        MakeBall(ball, 0, 0, c.vx, c.vy);
        SetPath(ball, c.p0x, c.p0y, c.px, c.py);
        EXPECT_EQ(game.Compute_Collisions3(&ball, 0, 202, 400, 202), 1);
        for (float v : {ball.x, ball.y, ball.vx, ball.vy}) EXPECT_TRUE(std::isfinite(v));
        EXPECT_FLOAT_EQ(ball.x, c.x);
        EXPECT_FLOAT_EQ(ball.y, c.y);
        EXPECT_FLOAT_EQ(ball.vx, c.vxAfter);
        EXPECT_FLOAT_EQ(ball.vy, c.vyAfter);
    }
}

TEST_F(PhysicsTest, BallAtRestExactlyOneRadiusFromThePointTouchesIt) {
    // Zero-length path, first touch exactly at P0: the contact position is
    // P0, and the ball is pushed out to the clearance.
    BOB ball;
    MakeBall(ball, 0, 0, 0, 0);
    SetPath(ball, 58, 93, 58, 93);
    EXPECT_EQ(game.Compute_Collisions3(&ball, 68, 93, 68, 93), 1);
    ExpectBall(ball, 56.0f, 93.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// Ball against ball

struct BallPairCase {
    const char* name;
    float ax, ay, avx, avy;
    float bx, by, bvx, bvy;
    int result;
    float axAfter, ayAfter, avxAfter, avyAfter;
    float bvxAfter, bvyAfter;
};

TEST_F(PhysicsTest, BallAgainstBallCases) {
    const BallPairCase cases[] = {
        {"b at rest", 100, 100, 10, 0, 118, 100, 0, 0, 1, 96, 100, 2, 0, 8, 0},
        {"head-on", 100, 100, 10, 0, 118, 100, -10, 0, 1, 96, 100, -6, 0, 6, 0},
        {"touching counts", 100, 100, 10, 0, 120, 100, 0, 0, 1, 98, 100, 2, 0, 8, 0},
        {"just out of reach", 100, 100, 10, 0, 120.5f, 100, 0, 0, 0, 100, 100, 10, 0, 0, 0},
        // Off the axes, to the bit: single precision but for the roots and
        // the exchange, whose products with 1.6 and 0.6, sums and division
        // are double (about (94.44, 94.44), (-2, 3) and (2, 2) here). In the
        // 9-12-15 case b's new velocity differs in its last bits when the
        // exchange runs in float.
        {"diagonal", 100, 100, 0, 5, 110, 110, 0, 0, 1, 0x1.79c64cp+6f, 0x1.79c64cp+6f, -2, 3, 0x1.fffffep+0f,
         0x1.fffffep+0f},
        {"both moving, 9-12-15", 100, 100, 3, 7, 112, 109, -1, 2, 1, 0x1.79999ap+6f, 0x1.7f3334p+6f,
         -0x1.ef9dacp-1f, 0x1.018936p+2f, 0x1.7be76cp+1f, 0x1.3e76cap+2f},
        {"head-on, arguments swapped", 118, 100, -10, 0, 100, 100, 10, 0, 1, 122, 100, 6, 0, -6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BOB a, b;
        MakeBall(a, c.ax, c.ay, c.avx, c.avy);
        MakeBall(b, c.bx, c.by, c.bvx, c.bvy);
        EXPECT_EQ(game.Compute_Collisions(&a, &b), c.result);
        ExpectBall(a, c.axAfter, c.ayAfter, c.avxAfter, c.avyAfter);
        ExpectBall(b, c.bx, c.by, c.bvxAfter, c.bvyAfter);  // the second ball never moves
    }
}

TEST_F(PhysicsTest, BallAgainstBallWeighsByMass) {
    // A heavy ball barely slows when it hits a light one at rest.
    BOB a, b;
    MakeBall(a, 100, 100, 10, 0);
    MakeBall(b, 118, 100, 0, 0);
    a.userFloat[BALL_MASS] = 30.0f;
    EXPECT_EQ(game.Compute_Collisions(&a, &b), 1);
    // (1.6*0 + 10*(30 - 6)) / 40 and (1.6*300 + 0) / 40
    EXPECT_FLOAT_EQ(a.vx, 6.0f);
    EXPECT_FLOAT_EQ(b.vx, 12.0f);
}

TEST_F(PhysicsTest, BallAgainstBallWithCoincidentCentresLiftsTheFirstClear) {
    BOB a, b;
    MakeBall(a, 100, 100, 1, 2);
    MakeBall(b, 100, 100, 0, 0);
    EXPECT_EQ(game.Compute_Collisions(&a, &b), 1);
    // b is taken as lying straight below a: a goes up by its width plus 2.
    EXPECT_EQ(a.x, 100.0f);
    EXPECT_EQ(a.y, 78.0f);
    EXPECT_EQ(b.x, 100.0f);
    EXPECT_EQ(b.y, 100.0f);
    for (float v : {a.vx, a.vy, b.vx, b.vy}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(a.vx, 1.0f);   // across the normal: kept
    EXPECT_FLOAT_EQ(a.vy, 0.4f);   // 0.2 * 2
    EXPECT_FLOAT_EQ(b.vy, 1.6f);   // 0.8 * 2
    EXPECT_FLOAT_EQ(b.vx, 0.0f);
}

}  // namespace
