// SPDX-License-Identifier: Zlib
// bob_draw.cpp: the interface's sprite and display operations that have no
// work to do on this platform (scaled drawing, sprite scrolling, display
// set-up and flip).
#include "spritelib.h"
#include "spritelib_internal.h"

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
