// SPDX-License-Identifier: Zlib
// bob.cpp: the sprite record's set-up, frames, centred drawing and the
// point-in-rectangle test, plus the library globals they share.
#include "spritelib.h"

#include <cassert>
#include <cstdlib>

#include "spritelib_internal.h"

using spritelib_detail::Trunc_Int;

int screen_width = Osp::Graphics::SCREEN_WIDTH;
int screen_height = Osp::Graphics::SCREEN_HEIGHT;
int min_clip_x = 0;
int min_clip_y = 0;
int max_clip_x = Osp::Graphics::SCREEN_WIDTH - 1;
int max_clip_y = Osp::Graphics::SCREEN_HEIGHT - 1;
int screen_bpp = 8;
int dd_pixel_format = 16;
Osp::Graphics::Canvas* pDestCanvas = nullptr;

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
    bob->frames[frame] = image;
    bob->flags |= BOB_FLAG_FRAMES_LOADED;
    return 1;
}

namespace spritelib_detail {

int Draw_Frame_At(BOB* bob, int left, int top) {
    assert(pDestCanvas && "sprites are drawn only during a frame");
    assert(bob->frameIndex >= 0 && bob->frameIndex < BOB_MAX_FRAMES && bob->frames[bob->frameIndex]);
    const Osp::Base::result r =
        pDestCanvas->DrawBitmap(Osp::Graphics::Point(left, top), *bob->frames[bob->frameIndex]);
    return Osp::Base::IsFailed(r) ? 0 : 1;
}

}  // namespace spritelib_detail

int Draw_BOB2(BOB* bob, Osp::Graphics::Bitmap* /*dest*/) {
    if (!bob) return 0;
    if (!(bob->flags & BOB_FLAG_VISIBLE)) return 1;
    const int halfW = bob->width / 2;
    const int halfH = bob->height / 2;
    return spritelib_detail::Draw_Frame_At(bob, Trunc_Int(bob->x - static_cast<float>(halfW)),
                                           Trunc_Int(bob->y - static_cast<float>(halfH)));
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
    return (left <= px && px <= right && top <= py && py <= bottom) ? 1 : 0;
}
