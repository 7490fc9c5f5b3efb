// SPDX-License-Identifier: Zlib
// Aim.h: the one computation that both the launch (Input.cpp) and its
// preview, the aim curve (Curve.cpp), are made of: from the waiting ball's
// centre and the drag point to the apex of the lob and the launch velocity.
//
// Single precision throughout, except the named double steps: the square
// roots are taken in double and rounded back, and 60 / L is divided in double
// and narrowed. The curve must land exactly where the ball will fly, so both
// sides call this and neither repeats any of it.
#pragma once

#include <cmath>

// Pixels per frame per frame, downward. The flight adds it to every ball's
// vertical speed each frame, and the launch and its preview solve for the
// lob under it: all three read this one value, and the whole feel of the
// game is tuned to it.
constexpr float GRAVITY = 1.0f;

// How far beyond the finger (or, for a pull-back, beyond the ball) the apex
// lies, in pixels; it sets the whole feel of a shot.
constexpr float AIM_REACH = 60.0f;

struct AimSolution {
    float dx, dy;   // drag point minus ball centre
    float ux, uy;   // d scaled to length AIM_REACH (0, 0 when d is zero)
    bool hasApex;   // false: this aim launches nothing
    // With an apex: the apex. Without one: where the aim marker sits (the drag
    // point itself, or for a long pull-back the point AIM_REACH short of it).
    float pointX, pointY;
    // Launch velocity in pixels per frame and the rise time s = -vy in frames;
    // all 0 without an apex.
    float vx, vy, s;
};

// ballX, ballY: centre of the waiting ball; dragX, dragY: the drag point.
inline AimSolution ComputeAim(float ballX, float ballY, int dragX, int dragY) {
    AimSolution aim{};
    const float ax = static_cast<float>(dragX);
    const float ay = static_cast<float>(dragY);
    aim.dx = ax - ballX;
    aim.dy = ay - ballY;
    const float sum = aim.dx * aim.dx + aim.dy * aim.dy;
    const float length = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    // A drag point on the centre has no direction. Touches on the ball never
    // leave one there, but a stale drag point can meet a new start spot; with
    // no direction no case below has an apex, so u stays 0 instead of NaN.
    if (length > 0.0f) {
        const float k = static_cast<float>(static_cast<double>(AIM_REACH) / static_cast<double>(length));
        aim.ux = aim.dx * k;
        aim.uy = aim.dy * k;
    }

    if (aim.dy < 0.0f && aim.dx <= 0.0f) {
        // Toward the hoop: the apex lies AIM_REACH beyond the finger.
        aim.hasApex = true;
        aim.pointX = ax + aim.ux;
        aim.pointY = ay + aim.uy;
    } else if (aim.dy > 0.0f && aim.dx >= 0.0f) {
        // A pull down and to the right throws the other way, to the point
        // AIM_REACH - L beyond the ball; from AIM_REACH away there is none.
        const float t1 = std::fabs(aim.uy) - aim.dy;
        const float t2 = std::fabs(aim.ux) - aim.dx;
        aim.hasApex = t1 > 0.0f && t2 >= 0.0f;
        aim.pointX = ballX - t2;
        aim.pointY = ballY - t1;
    } else {
        aim.pointX = ax;
        aim.pointY = ay;
    }

    if (aim.hasApex) {
        // A ball thrown up at s rises s*s*GRAVITY/2.
        const float height = ballY - aim.pointY;
        aim.s = static_cast<float>(std::sqrt(static_cast<double>((height + height) / GRAVITY)));
        if (aim.s > 0.0f) {
            aim.vy = -aim.s;
            aim.vx = (aim.pointX - ballX) / aim.s;
        } else {
            // Only far below the screen, where floats lie further apart than
            // the apex is high, can the height round to 0. A throw of height
            // 0 would need an infinite speed, so it is no throw at all.
            aim.hasApex = false;
        }
    }
    return aim;
}
