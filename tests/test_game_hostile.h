// SPDX-License-Identifier: Zlib
// test_game_hostile.h: hostile starts for the ball passes, shared by the
// randomised tests and the physics fuzz target (fuzz/), so that both check
// the same thing: every frame each position and velocity is finite, and the
// balls leave by the removal rules within a bound their start sets.
//
// Needs no test framework: the fuzz target links it without GoogleTest.
#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "game/TarvikGame.h"
#include "spritelib/spritelib.h"

namespace hostile {

struct Start {
    float x, y, vx, vy;
};

// Points on the obstacles, where the contact code meets its degenerate
// cases (centre on the contact point, zero-length paths).
constexpr float kRimTipX = 68.0f;
constexpr float kObstaclePoints[][2] = {
    {kRimTipX, 93.0f},                               // rim tip
    {47.0f, 57.0f}, {47.0f, 77.0f}, {47.0f, 97.0f},  // board, right edge
    {29.0f, 51.0f}, {38.0f, 54.0f},                  // board, top edge
    {29.0f, 70.0f}, {29.0f, 96.0f},                  // board, left edge
    {38.0f, 96.5f},                                  // board, bottom edge
    {1.0f, 202.0f}, {200.0f, 202.0f}, {399.0f, 202.0f},  // floor
    {0.5f, 100.0f},                                  // beside the left wall
};
constexpr int kObstaclePointCount = sizeof kObstaclePoints / sizeof kObstaclePoints[0];

// Balanced exactly over the rim tip, a ball at rest bounces on it for ever:
// an unstable balance that play cannot reach (the least offset or sideways
// speed and it rolls off). Such a start is moved a hair off it.
inline void Off_Balance(Start& b) {
    if (b.x == kRimTipX && b.vx == 0.0f) b.x = std::nextafter(kRimTipX, 400.0f);
}
// The same balance reached in flight: a collision can leave a ball exactly
// over the rim tip with no sideways speed (exact arithmetic on exact starts),
// and it bounces there for ever as a ball started so would.
inline bool On_Balance(float x, float vx) { return x == kRimTipX && vx == 0.0f; }

// Draws scenarios from any source with Uniform(lo, hi) (a float in
// lo .. hi) and Below(n) (an int in 0 .. n - 1).
template <typename Source>
class Scenario_Maker {
public:
    explicit Scenario_Maker(Source& source) : m_src(source) {}

    // The balls of one scenario: one to eight, each placed in one of five
    // ways and given one of four kinds of velocity.
    std::vector<Start> Balls() {
        std::vector<Start> balls(1 + Below(8));
        for (std::size_t i = 0; i < balls.size(); ++i) {
            Start& b = balls[i];
            switch (Below(5)) {
            case 0: {  // on an obstacle, exactly or a fraction of a radius off
                const auto& p = kObstaclePoints[Below(kObstaclePointCount)];
                const float off = Below(2) ? 0.0f : Uniform(-10.0f, 10.0f);
                b.x = p[0] + off;
                b.y = p[1] + (Below(2) ? 0.0f : Uniform(-10.0f, 10.0f));
                break;
            }
            case 1:  // on (or overlapping) an earlier ball
                if (i > 0) {
                    const Start& other = balls[Below(static_cast<int>(i))];
                    b.x = other.x + (Below(2) ? 0.0f : Uniform(-12.0f, 12.0f));
                    b.y = other.y + (Below(2) ? 0.0f : Uniform(-12.0f, 12.0f));
                    break;
                }
                [[fallthrough]];
            case 2:  // inside the board
                b.x = Uniform(29.0f, 47.0f);
                b.y = Uniform(51.0f, 97.0f);
                break;
            default:  // anywhere on or above the field
                b.x = Uniform(0.0f, 400.0f);
                b.y = Uniform(-400.0f, 240.0f);
                break;
            }
            Velocity(b);
            Off_Balance(b);
        }
        return balls;
    }

private:
    float Uniform(float lo, float hi) { return m_src.Uniform(lo, hi); }
    int Below(int n) { return m_src.Below(n); }

    void Velocity(Start& b) {
        switch (Below(4)) {
        case 0:  // at rest
            b.vx = b.vy = 0.0f;
            break;
        case 1:  // as a throw
            b.vx = Uniform(-25.0f, 25.0f);
            b.vy = Uniform(-25.0f, 25.0f);
            break;
        case 2:  // one axis at rest, the other anything a throw might give
            b.vx = Below(2) ? 0.0f : Uniform(-25.0f, 25.0f);
            b.vy = b.vx == 0.0f ? Uniform(-25.0f, 25.0f) : 0.0f;
            break;
        default:  // huge: across the field, through the floor or far up in one frame
            b.vx = Uniform(-1.0e4f, 1.0e4f) * (Below(3) ? 1.0f : 1.0e-2f);
            b.vy = Below(2) ? Uniform(-1000.0f, 1.0e4f) : Uniform(-1.0e4f, 1.0e4f) * 1.0e-2f;
            break;
        }
    }

    Source& m_src;
};

// Frames the balls of a scenario may take to leave. A collision can hand a
// ball most of another's speed in any direction, so the fastest ball's
// speed v bounds how far up any of them can be thrown. A climb and its fall
// take 2v frames, and a ball coming down on the rim tip or the board goes
// up again with 0.6 of its speed, so all the climbs and falls take at most
// 2v / (1 - 0.6) = 5v; then the fall from the highest start to the floor,
// and a margin for the bounces (five floor hits end any ball, seventy board
// contacts a pinned one).
inline long Frame_Bound(const std::vector<Start>& balls) {
    double speed = 0.0;
    double top = 240.0;
    for (const Start& b : balls) {
        speed = std::max(speed, std::fabs(static_cast<double>(b.vx)) + std::fabs(static_cast<double>(b.vy)));
        top = std::min(top, static_cast<double>(b.y));
    }
    return static_cast<long>(5.0 * speed + std::sqrt(2.0 * (240.0 - top))) + 2000;
}

inline std::string Describe(const std::vector<Start>& balls) {
    std::ostringstream s;
    s.precision(9);
    for (const Start& b : balls) s << " (" << b.x << ", " << b.y << " v " << b.vx << ", " << b.vy << ")";
    return s.str();
}

inline std::vector<Start> In_Play(const TarvikGame& game) {
    std::vector<Start> now;
    for (int i = 0; i < game.m_ballList.GetCount(); ++i) {
        const BOB* ball = static_cast<const BOB*>(game.m_ballList.GetAt(i));
        now.push_back({ball->x, ball->y, ball->vx, ball->vy});
    }
    return now;
}

// Balls as a launch makes them (the ball image's size, mass 10, 50 points),
// appended to the game's list, which owns them.
inline void Place(TarvikGame& game, const std::vector<Start>& balls) {
    for (std::size_t i = 0; i < balls.size(); ++i) {
        BOB* ball = new BOB();
        Create_BOB(ball, 0, 0, game.m_pBallBitmap->GetWidth(), game.m_pBallBitmap->GetHeight(), 1,
                   BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE | BOB_FLAG_BOUNCE, 0, 0, 8);
        Load_Frame_BOB(ball, game.m_pBallBitmap, 0);
        ball->x = balls[i].x;
        ball->y = balls[i].y;
        ball->vx = balls[i].vx;
        ball->vy = balls[i].vy;
        ball->userFloat[BALL_MASS] = 10.0f;
        ball->userInt[BALL_SERIAL] = static_cast<int>(i);
        ball->userInt[BALL_POINTS] = 50;
        game.m_ballList.Add(*ball);
    }
}

// The two passes of a play frame; false, with the fault in `fault`, at the
// first ball that is not finite.
inline bool Step(TarvikGame& game, std::string& fault) {
    int count = game.m_ballList.GetCount();
    game.MotionPass(count);
    game.DrawingPass(count);
    for (const Start& b : In_Play(game)) {
        if (std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.vx) && std::isfinite(b.vy)) continue;
        fault = "a ball went non-finite:" + Describe({b});
        return false;
    }
    return true;
}

// Places the balls and runs frames until none is left or the bound has
// passed; empty when every ball stayed finite and left in time. The game
// is left with whatever is still in play.
inline std::string Run_Scenario(TarvikGame& game, const std::vector<Start>& balls) {
    Place(game, balls);
    const long bound = Frame_Bound(balls);
    std::string fault;
    for (long frame = 1; game.m_ballList.GetCount() > 0 && frame <= bound; ++frame)
        if (!Step(game, fault)) return "frame " + std::to_string(frame) + ": " + fault + " from" + Describe(balls);
    if (game.m_ballList.GetCount() == 0) return "";
    bool balanced = true;
    for (const Start& b : In_Play(game)) balanced = balanced && On_Balance(b.x, b.vx);
    if (balanced) return "";
    return std::to_string(game.m_ballList.GetCount()) + " balls still in play after " + std::to_string(bound) +
           " frames, from" + Describe(balls) + "; now:" + Describe(In_Play(game));
}

}  // namespace hostile
