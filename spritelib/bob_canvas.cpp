// SPDX-License-Identifier: Zlib
// bob_canvas.cpp: sprite drawing on the framework's canvas, centred
// (Draw_BOB2, the game's) and at the top-left corner (Draw_BOB), and the
// canvas they draw on. The one unit of the library that needs the
// framework: it makes the spritelib_canvas target, built only beside it.
#include "spritelib.h"

#include <cassert>

#include "spritelib_internal.h"

using spritelib_detail::Trunc_Int;

Osp::Graphics::Canvas* pDestCanvas = nullptr;

namespace spritelib_detail {

int Draw_Frame_At(BOB* bob, int left, int top) {
    assert(pDestCanvas && "sprites are drawn only during a frame");
    assert(bob->frameIndex >= 0 && bob->frameIndex < BOB_MAX_FRAMES && bob->frames[bob->frameIndex]);
    const Osp::Base::result r =
        pDestCanvas->DrawBitmap(Osp::Graphics::Point(left, top), *bob->frames[bob->frameIndex]);
    return Osp::Base::IsFailed(r) ? 0 : 1;
}

}  // namespace spritelib_detail

int Draw_BOB(BOB* bob, Osp::Graphics::Bitmap* /*dest*/) {
    if (!bob) return 0;
    if (!(bob->flags & BOB_FLAG_VISIBLE)) return 1;
    return spritelib_detail::Draw_Frame_At(bob, Trunc_Int(bob->x), Trunc_Int(bob->y));
}

// The canvas holds 32-bit pixels whatever the sprite's depth.
int Draw_BOB16(BOB* bob, Osp::Graphics::Bitmap* dest) { return Draw_BOB(bob, dest); }

int Draw_BOB2(BOB* bob, Osp::Graphics::Bitmap* /*dest*/) {
    if (!bob) return 0;
    if (!(bob->flags & BOB_FLAG_VISIBLE)) return 1;
    const int halfW = bob->width / 2;
    const int halfH = bob->height / 2;
    return spritelib_detail::Draw_Frame_At(bob, Trunc_Int(bob->x - static_cast<float>(halfW)),
                                           Trunc_Int(bob->y - static_cast<float>(halfH)));
}
