// SPDX-License-Identifier: Zlib
// bob.cpp: the sprite record's set-up, frames, release and the
// point-in-rectangle test. Drawing on the canvas is in bob_canvas.cpp.
#include "spritelib.h"

#include <cassert>
#include <cstdlib>

// Sets up a sprite record, attaches frame bitmaps to it, releases it, and tests a point against a
// rectangle. Create_BOB must run first on a non-null record: it overwrites the fields without
// reading or freeing what they held, and the null pointers it stores mark the empty slots that
// Destroy_BOB skips.
int Create_BOB(BOB* bob, int x, int y, int width, int height, int frameCount, int flags,
               int /*unused1*/, unsigned short /*unused2*/, int bitsPerPixel) {
    bob->state = 1;
    bob->animState = 0;
    bob->flags = flags;
    for (int& c : bob->counter) c = 0;
    bob->frameIndex = 0;
    bob->frameCount = frameCount;
    bob->animIndex = 0;
    bob->animTick = 0;
    bob->animStep = 0;
    // With 0 here each tick counted by Animate_BOB is a step, as the incremented animTick, 1, is
    // not below it.
    bob->animTicksPerStep = 0;
    bob->bitsPerPixel = bitsPerPixel;
    bob->x = static_cast<float>(x);
    bob->y = static_cast<float>(y);
    bob->vx = 0.0f;
    bob->vy = 0.0f;
    bob->width = width;
    bob->height = height;
    for (auto& f : bob->frames) f = nullptr;
    for (auto& s : bob->animSequences) s = nullptr;
    for (int& u : bob->userInt) u = 0;
    for (float& u : bob->userFloat) u = 0.0f;
    return 1;
}

int Load_Frame_BOB(BOB* bob, Osp::Graphics::Bitmap* image, int frame) {
    if (!bob) return 0;
    assert(frame >= 0 && frame < BOB_MAX_FRAMES);
    // Stores the pointer, not a copy of the bitmap; frameCount stays as Create_BOB set it.
    bob->frames[frame] = image;
    bob->flags |= BOB_FLAG_FRAMES_LOADED;
    return 1;
}

int Destroy_BOB(BOB* bob) {
    if (!bob) return 0;
    if (bob->flags != 0) {
        for (auto& f : bob->frames) f = nullptr;
        for (auto& s : bob->animSequences) s = nullptr;
        return 1;
    }
    for (Osp::Graphics::Bitmap* f : bob->frames)
        if (f) delete f;
    for (int* s : bob->animSequences)
        if (s) std::free(s);
    return 1;
}

int PtInRect(int px, int py, int left, int top, int width, int height) {
    // Sums in 64 bits so that no int argument can overflow them.
    const long long right = static_cast<long long>(left) + width;
    const long long bottom = static_cast<long long>(top) + height;
    // The far edges count as inside: left 10 with width 5 accepts px 10 to 15, and a negative
    // width accepts nothing.
    return (left <= px && px <= right && top <= py && py <= bottom) ? 1 : 0;
}
