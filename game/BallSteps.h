// SPDX-License-Identifier: Zlib
// BallSteps.h: what the launch and the two ball passes do to one ball, as
// the frame does it, for code that flies a ball outside the frame: the demo
// bot looks ahead with exactly these steps, so its forecast cannot drift
// from the game.
//
// None of them allocates. MoveBall plays the rebound effect on the game's
// sound object, as the frame does; a game object whose sounds were never
// opened plays nothing.
#pragma once

#include "game/Aim.h"
#include "game/TarvikGame.h"

// The two gate points under the rim, screen pixels: a box that covers the
// upper and then the lower one has gone through the hoop.
constexpr int GATE_UPPER_X = 57;
constexpr int GATE_UPPER_Y = 85;
constexpr int GATE_LOWER_X = 57;
constexpr int GATE_LOWER_Y = 101;
// The rim tip, the hoop's front end: the point a ball meets as the rim.
constexpr float RIM_TIP_X = 68.0f;
constexpr float RIM_TIP_Y = 93.0f;

// A ball's box as the drawing pass tests it against the gate points: the
// centre less the integer half size, truncated toward zero (saturating, for
// a ball far above the field), with the ball's width and height.
struct BallBox {
    int left, top, width, height;
};
BallBox BoxOf(const BOB& ball);
// Whether the box contains the point, all four edges inside.
bool BoxCovers(const BallBox& box, int x, int y);

// What the motion pass's step decided about a ball.
enum class BallFate {
    kStays,
    kLeaves,         // CheckX3 first: the ball's leaving may end the badges
    kLeavesQuietly,  // worn out against the board; the badges are not asked
};

// The motion pass's step of one ball: move, rim, board, wall, floor, then
// the balls at index + 1 .. count - 1 of game.m_ballList, gravity, bounds.
// A ball outside the list is flown alone with index 0 and count 0. The
// ball is not removed here: the caller acts on the fate.
BallFate MoveBall(TarvikGame& game, BOB* ball, int index, int count);

// The drawing pass's gate test of one ball after its move: updates the gate
// slots from its box and says whether they now make a basket (the slots are
// left set; scoring clears them). A ball that has scored is not tested again
// until its box has left both gate points.
bool CompletesBasket(BOB* ball);

// Sets `ball` up as the launch makes it for `aim` from the game's waiting
// ball: its spot, the ball image's size, mass, velocity, the waiting ball's
// points and the next serial. It borrows the ball image; it changes nothing
// in the game (the launch itself counts the shot and draws a new spot).
void SetUpLaunchedBall(const TarvikGame& game, const AimSolution& aim, BOB* ball);
