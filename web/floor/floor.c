// SPDX-License-Identifier: Zlib
// floor.c: the yardstick of `make bench-web`, an emscripten program that
// does nothing but present one 400 x 240 frame on a canvas the way the
// game's page shows its pictures (32-bit pixels put on a 2D canvas that the
// page scales). The game's first frame and transfer are read against this
// floor, loaded from the same server in the same run.
#include <emscripten.h>
#include <stdint.h>

static uint32_t pixels[400 * 240];

int main(void) {
    // A pattern, so that the frame is seen to arrive (RGBA bytes in memory).
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 400; ++x) pixels[y * 400 + x] = 0xFF000000u | (uint32_t)((x ^ y) & 0xFF) << 8;
    EM_ASM(
        {
            var canvas = document.getElementById('canvas');
            var ctx = canvas.getContext('2d');
            var image = ctx.createImageData(400, 240);
            image.data.set(HEAPU8.subarray($0, $0 + 400 * 240 * 4));
            ctx.putImageData(image, 0, 0);
            if (Module.onFirstFrame) Module.onFirstFrame();
        },
        pixels);
    return 0;
}
