// SPDX-License-Identifier: Zlib
// floor-sdl.c: the second yardstick of `make bench-web`, an empty SDL2
// program built with the game's SDL: it opens SDL's video on the page's
// canvas, fills its 400 x 240 window surface once and presents it, as the
// game presents its frames. Loaded from the same server as the game.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <emscripten.h>
#include <stdint.h>

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 400, 240, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : NULL;
    if (!surface) return 1;
    SDL_LockSurface(surface);
    for (int y = 0; y < 240; ++y) {
        uint32_t* row = (uint32_t*)((uint8_t*)surface->pixels + y * surface->pitch);
        for (int x = 0; x < 400; ++x) row[x] = SDL_MapRGB(surface->format, 0, (Uint8)((x ^ y) & 0xFF), 0);
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
    EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    return 0;
}
