// SPDX-License-Identifier: Zlib
// bob_draw.cpp: sprite drawing at the top-left corner, and the interface's
// operations that have no work to do on this platform (scaled drawing,
// sprite scrolling, display set-up and flip).
#include "spritelib.h"
#include "spritelib_internal.h"

using spritelib_detail::Trunc_Int;

int Draw_BOB(BOB* bob, Osp::Graphics::Bitmap* /*dest*/) {
    if (!bob) return 0;
    if (!(bob->flags & BOB_FLAG_VISIBLE)) return 1;
    return spritelib_detail::Draw_Frame_At(bob, Trunc_Int(bob->x), Trunc_Int(bob->y));
}

// The canvas holds 32-bit pixels whatever the sprite's depth.
int Draw_BOB16(BOB* bob, Osp::Graphics::Bitmap* dest) { return Draw_BOB(bob, dest); }

int Draw_Scaled_BOB(BOB* bob, int /*width*/, int /*height*/, Osp::Graphics::Bitmap* /*dest*/) {
    if (!bob) return 0;
    return (bob->flags & BOB_FLAG_VISIBLE) ? 0 : 1;
}

int Draw_Scaled_BOB16(BOB* bob, int width, int height, Osp::Graphics::Bitmap* dest) {
    return Draw_Scaled_BOB(bob, width, height, dest);
}

int Scroll_BOB() { return 1; }

int DDraw_Init(int /*width*/, int /*height*/, int /*bpp*/, int /*windowed*/) { return 0; }

int DDraw_Shutdown() { return 0; }

int DDraw_Flip() { return 1; }
