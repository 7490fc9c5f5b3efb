// SPDX-License-Identifier: Zlib
// Physics.cpp: the segment geometry and the collision responses of a ball
// against the fixed obstacles (rim tip, board edges, wall, floor) and against
// another ball.
//
// The arithmetic is single precision, with square roots, the products with
// the restitution constants and a few named scale factors taken in double
// and rounded back. Expressions are written in the exact order the flight
// was tuned with: reordering them changes the last bits of positions, and
// over many frames, which bounces happen. The build forbids fused
// multiply-adds for the same reason.
#include <cmath>

#include "game/TarvikGame.h"

namespace {

// Share of the velocity along the contact normal that survives a bounce.
constexpr double kRestitution = 0.6;
// Ball-to-ball exchange: 1 + restitution.
constexpr double kOnePlusRestitution = 1.6;
// Pixels between the ball's rim and the contact point after a bounce.
constexpr float kClearance = 2.0f;
// Pixels the swept endpoint test lets the ball overlap the endpoint, and the
// step back when the contact point is the centre itself.
constexpr float kOverlapStep = 1.0f;

// Length of (dx, dy): the sum of squares in single precision, its root in
// double, rounded back.
float Length(float dx, float dy) {
    const float sum = dx * dx + dy * dy;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

float Radius(const BOB* ball) { return static_cast<float>(ball->width / 2); }

}  // namespace

float TarvikGame::Compute_PointToLine(float px, float py, float ax, float ay, float bx, float by,
                                      float& cx, float& cy, float& u) {
    if (ax == bx && ay == by) {
        u = 0.0f;
        cx = ax;
        cy = ay;
        return Length(px - ax, py - ay);
    }

    const float dx = bx - ax;
    const float dy = by - ay;
    if (dy * (bx - px) == (by - py) * dx) {
        // On the line: the result is clamped to the segment.
        u = (dx == 0.0f) ? (py - ay) / dy : (px - ax) / dx;
        if (u >= 0.0f && u <= 1.0f) {
            cx = px;
            cy = py;
            return 0.0f;
        }
        if (u < 0.0f) {
            cx = ax;
            cy = ay;
            u = 0.0f;
            return Length(px - ax, py - ay);
        }
        cx = bx;
        cy = by;
        u = 1.0f;
        return Length(px - bx, py - by);
    }

    // Off the line: the foot of the perpendicular on the infinite line, with
    // u left unclamped so that callers can tell the interior from beyond an end.
    if (dy == 0.0f) {
        cx = px;
        cy = by;
        u = (px - ax) / dx;
    } else if (dx == 0.0f) {
        cx = bx;
        cy = py;
        u = (py - ay) / dy;
    } else {
        const float k = dx / dy;
        u = (((-k * ax + k * px) + py) - ay) / (dy + dx * k);
        cx = ax + u * dx;
        cy = ay + dy * u;
    }
    return Length(px - cx, py - cy);
}

int TarvikGame::Compute_LineToLine(float x1, float y1, float x2, float y2, float x3, float y3,
                                   float x4, float y4, float& ix, float& iy) {
    const float s1x = x2 - x1;
    const float s1y = y2 - y1;
    const float s2x = x4 - x3;
    const float s2y = y4 - y3;
    const float d = -s2x * s1y + s1x * s2y;
    // Parallel, collinear or zero-length: no single crossing. Dividing would
    // give an infinity or NaN that fails the range tests anyway.
    if (d == 0.0f) return 0;

    const float s = (-s1y * (x1 - x3) + s1x * (y1 - y3)) / d;
    if (!(s >= 0.0f && s <= 1.0f)) return 0;
    const float t = (s2x * (y1 - y3) - s2y * (x1 - x3)) / d;
    if (!(t >= 0.0f && t <= 1.0f)) return 0;

    ix = x1 + t * s1x;
    iy = y1 + t * s1y;
    return 1;
}

int TarvikGame::Compute_Collisions3(BOB* ball, float x1, float y1, float x2, float y2) {
    const float p0x = ball->userFloat[BALL_PREV_X];
    const float p0y = ball->userFloat[BALL_PREV_Y];
    float ix;
    float iy;
    if (Compute_LineToLine(ball->x, ball->y, p0x, p0y, x1, y1, x2, y2, ix, iy)) {
        // Tunnelled through the obstacle this frame: put the centre back on
        // its path, a radius short of the crossing, on the side it came from.
        float ex = p0x - ix;
        float ey = p0y - iy;
        float len = Length(ex, ey);
        if (len == 0.0f) {
            // The path started on the obstacle (P0 == I): P0 - I gives no
            // direction, but it always points back along the path, P0 - P,
            // which a crossing guarantees is not zero. Backing off along it is
            // what the general case tends to as P0 nears the obstacle.
            ex = p0x - ball->x;
            ey = p0y - ball->y;
            len = Length(ex, ey);
        }
        if (len != 0.0f) {
            const float s = static_cast<float>(static_cast<double>(Radius(ball)) / static_cast<double>(len));
            ball->x = ix + s * ex;
            ball->y = iy + s * ey;
        }
    }
    return Compute_Collisions22(ball, x1, y1, x2, y2);
}

int TarvikGame::Compute_Collisions22(BOB* ball, float x1, float y1, float x2, float y2) {
    const float r = Radius(ball);
    float cx;
    float cy;
    float u;
    Compute_PointToLine(ball->x, ball->y, x1, y1, x2, y2, cx, cy, u);
    const bool isPoint = (x1 == x2 && y1 == y2);
    if (u >= 0.0f && u <= 1.0f && !isPoint) return Compute_Collisions(ball, ball->x, ball->y, cx, cy);

    // Beyond an end, or a point obstacle: did this frame's path from P0 to P
    // sweep the circle over an endpoint?
    const float p0x = ball->userFloat[BALL_PREV_X];
    const float p0y = ball->userFloat[BALL_PREV_Y];
    // Deliberately the truncated width*width/4, not r*r: odd widths reach a
    // little further in this test than in the response.
    const float r2 = static_cast<float>(ball->width * ball->width / 4);
    const float ends[2][2] = {{x1, y1}, {x2, y2}};
    for (const auto& end : ends) {
        const float ex = end[0];
        const float ey = end[1];
        float qx;
        float qy;
        float w;
        const float d = Compute_PointToLine(ex, ey, p0x, p0y, ball->x, ball->y, qx, qy, w);
        if (!(d <= r && w >= 0.0f && w <= 1.0f)) continue;

        const float eqx = ex - qx;
        const float eqy = ey - qy;
        const float h = static_cast<float>(std::sqrt(static_cast<double>(r2 - (eqx * eqx + eqy * eqy))));
        const float q = Length(qx - p0x, qy - p0y);
        float kx = p0x;
        float ky = p0y;
        if (h <= q) {
            const float pathX = p0x - ball->x;
            const float pathY = p0y - ball->y;
            const float len = Length(pathX, pathY);
            // A path of zero length has no direction; the ball is then taken
            // where it started, which is also where it is.
            if (len != 0.0f) {
                const float scale = static_cast<float>((static_cast<double>(h) - static_cast<double>(kOverlapStep)) /
                                                       static_cast<double>(len));
                kx = qx + scale * pathX;
                ky = qy + scale * pathY;
            }
        }
        const int hit = Compute_Collisions(ball, kx, ky, ex, ey);
        if (hit) return hit;
    }
    return 0;
}

int TarvikGame::Compute_Collisions(BOB* ball, float px, float py, float cx, float cy) {
    const float r = Radius(ball);
    if (cx == px && cy == py) {
        // The centre sits on the contact point: step back against the motion
        // to get a normal. A ball at rest has no motion to step back along.
        const float speed = Length(ball->vx, ball->vy);
        if (speed == 0.0f) return 0;
        px = px - ball->vx / speed;
        py = py - ball->vy / speed;
    }

    const float distance = Length(cx - px, cy - py);
    if (distance > r) return 0;
    // Only reachable for coordinates so large that a 1-pixel step vanishes.
    if (distance == 0.0f) return 0;

    const float nx = (cx - px) / distance;
    const float ny = (cy - py) / distance;
    const float vn = ball->vx * nx + ball->vy * ny;
    const float vt = ball->vx * (-ny) + ball->vy * nx;
    // No test that the ball approaches: a ball still within reach while
    // leaving is reflected all the same.
    const float vnAfter = static_cast<float>(static_cast<double>(-vn) * kRestitution);
    ball->vx = vnAfter * nx + vt * (-ny);
    ball->vy = vnAfter * ny + vt * nx;

    const float ex = px - cx;
    const float ey = py - cy;
    const float k = static_cast<float>(static_cast<double>(r + kClearance) / static_cast<double>(Length(ex, ey)));
    ball->x = cx + k * ex;
    ball->y = cy + k * ey;
    return 1;
}

int TarvikGame::Compute_Collisions(BOB* a, BOB* b) {
    float dx = b->x - a->x;
    float dy = b->y - a->y;
    float distance = Length(dx, dy);
    const float reach = static_cast<float>(a->width / 2 + b->width / 2);
    if (distance > reach) return 0;

    // Coincident centres give no line of centres; take b as lying straight
    // below a, so that a is lifted clear above it.
    const bool coincident = (distance == 0.0f);
    if (coincident) {
        dx = 0.0f;
        dy = 1.0f;
        distance = 1.0f;
    }
    const float nx = dx / distance;
    const float ny = dy / distance;

    const float vnA = a->vx * nx + a->vy * ny;
    const float vtA = a->vx * (-ny) + a->vy * nx;
    const float vnB = b->vx * nx + b->vy * ny;
    const float vtB = b->vx * (-ny) + b->vy * nx;

    const float ma = a->userFloat[BALL_MASS];
    const float mb = b->userFloat[BALL_MASS];
    const float vnAAfter = static_cast<float>(
        (kOnePlusRestitution * (mb * vnB) + vnA * (ma - kRestitution * mb)) / (ma + mb));
    const float vnBAfter = static_cast<float>(
        (kOnePlusRestitution * (ma * vnA) + vnB * (mb - kRestitution * ma)) / (ma + mb));

    a->vx = vnAAfter * nx + vtA * (-ny);
    a->vy = vnAAfter * ny + vtA * nx;
    b->vx = vnBAfter * nx + vtB * (-ny);
    b->vy = vnBAfter * ny + vtB * nx;

    // Only a is moved: out along the line of centres to its own full width
    // plus the clearance from b's centre.
    float ex = a->x - b->x;
    float ey = a->y - b->y;
    if (coincident) {
        ex = 0.0f;
        ey = -1.0f;
    }
    const float k = (static_cast<float>(a->width) + kClearance) / Length(ex, ey);
    a->x = b->x + k * ex;
    a->y = b->y + k * ey;
    return 1;
}
