// SPDX-License-Identifier: Zlib
// Curve.cpp: the aim preview. While the player aims, draws the path a ball
// launched now would take up to its highest point and puts the target
// marker at the end of it. Changes nothing but the marker's position and the
// canvas's line width.
#include "game/Aim.h"
#include "game/Layout.h"
#include "game/TarvikGame.h"

using Osp::Graphics::Point;

namespace {

constexpr int kCurveLineWidth = 2;
// The marker is drawn only while its centre lies on the screen, both
// edges included.
constexpr float kScreenRight = static_cast<float>(SCREEN_WIDTH);
constexpr float kScreenBottom = static_cast<float>(SCREEN_HEIGHT);

}  // namespace

void TarvikGame::DrawCurve() {
    const float bx = m_ballStart.x;
    const float by = m_ballStart.y;
    const AimSolution aim = ComputeAim(bx, by, m_ballStart.userInt[BALL_DRAG_X], m_ballStart.userInt[BALL_DRAG_Y]);

    pDestCanvas->SetLineWidth(kCurveLineWidth);  // stays so for the rest of the frame

    if (!aim.hasApex) {
        m_target.x = aim.pointX;
        m_target.y = aim.pointY;
    } else {
        // Sampled at whole frames of the launch's own velocity, so the curve
        // ends at (or just short of) the apex, at t = s. The colour is the
        // white the score display left on the canvas.
        float qx = bx;
        float qy = by;
        float mx = bx + aim.vx;
        const double halfGravity = 0.5 * static_cast<double>(GRAVITY);
        float my = static_cast<float>(static_cast<double>(by + aim.vy) + halfGravity);
        for (float t = 1.0f; t <= aim.s; t += 1.0f) {
            const float px = aim.vx * t + bx;
            const float py = static_cast<float>(static_cast<double>(aim.vy * t + by) + (halfGravity * t) * t);
            pDestCanvas->DrawLine(Point(static_cast<int>(qx), static_cast<int>(qy)),
                                  Point(static_cast<int>(px), static_cast<int>(py)));
            qx = px;
            qy = py;
            mx = px;
            my = py;
        }
        m_target.x = mx;
        m_target.y = my;
    }

    if (m_target.x >= 0.0f && m_target.x <= kScreenRight && m_target.y >= 0.0f && m_target.y <= kScreenBottom)
        Draw_BOB2(&m_target, nullptr);
}
