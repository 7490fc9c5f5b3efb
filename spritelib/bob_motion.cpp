// SPDX-License-Identifier: Zlib
// bob_motion.cpp: sprite motion with wrap or bounce at the clip rectangle,
// the position and velocity setters, visibility, cloning and the overlap
// test.
#include "spritelib.h"
#include "spritelib_internal.h"

using spritelib_detail::Shrunk_Half;
using spritelib_detail::Trunc_Int;

namespace {

// An integer clip value or difference as the float the motion compares with;
// the difference is formed exactly first.
float Edge(long long v) { return static_cast<float>(v); }

// A sprite that has left the range [low - size, high] entirely reappears just
// outside the opposite edge.
void Wrap(float& pos, int low, int high, int size) {
    if (pos > Edge(high)) {
        pos = Edge(static_cast<long long>(low) - size);
    } else if (pos < Edge(static_cast<long long>(low) - size)) {
        pos = Edge(high);
    }
}

// A sprite reaching beyond [low, high - size] turns round; it is not pulled
// back, so it may turn again on the next move.
void Bounce(float pos, float& velocity, int low, int high, int size) {
    if (pos > Edge(static_cast<long long>(high) - size) || pos < Edge(low)) velocity = -velocity;
}

}  // namespace

int Move_BOB(BOB* bob) {
    if (!bob) return 0;
    bob->x += bob->vx;
    bob->y += bob->vy;
    if (bob->flags & BOB_FLAG_WRAP) {
        Wrap(bob->x, min_clip_x, max_clip_x, bob->width);
        Wrap(bob->y, min_clip_y, max_clip_y, bob->height);
    } else if (bob->flags & BOB_FLAG_BOUNCE) {
        Bounce(bob->x, bob->vx, min_clip_x, max_clip_x, bob->width);
        Bounce(bob->y, bob->vy, min_clip_y, max_clip_y, bob->height);
    }
    return 1;
}

int Set_Pos_BOB(BOB* bob, int x, int y) {
    if (!bob) return 0;
    bob->x = static_cast<float>(x);
    bob->y = static_cast<float>(y);
    return 1;
}

int Set_Vel_BOB(BOB* bob, int vx, int vy) {
    if (!bob) return 0;
    bob->vx = static_cast<float>(vx);
    bob->vy = static_cast<float>(vy);
    return 1;
}

int Hide_BOB(BOB* bob) {
    if (!bob) return 0;
    bob->flags &= ~BOB_FLAG_VISIBLE;
    return 1;
}

int Show_BOB(BOB* bob) {
    if (!bob) return 0;
    bob->flags |= BOB_FLAG_VISIBLE;
    return 1;
}

int Clone_BOB(BOB* source, BOB* dest) {
    if (!source || !dest || source == dest) return 0;
    *dest = *source;
    dest->flags |= BOB_FLAG_CLONE;
    return 1;
}

int Collision_BOBS(BOB* a, BOB* b) {
    if (!a || !b) return 0;
    const int hwA = Shrunk_Half(a->width);
    const int hhA = Shrunk_Half(a->height);
    const int hwB = Shrunk_Half(b->width);
    const int hhB = Shrunk_Half(b->height);
    return spritelib_detail::Boxes_Overlap(
        Trunc_Int(a->x + static_cast<float>(hwA)), Trunc_Int(a->y + static_cast<float>(hhA)), hwA,
        hhA, Trunc_Int(b->x + static_cast<float>(hwB)), Trunc_Int(b->y + static_cast<float>(hhB)),
        hwB, hhB);
}
