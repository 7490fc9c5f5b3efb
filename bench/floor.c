// SPDX-License-Identifier: Zlib
/* floor.c: the least a window showing Tarvik's picture can cost, the
   yardstick of the window benchmark. It opens a 1200 x 720 window, waits the
   game's first 100 ms timer, then every 34 ms reads the event queue, changes
   a 400 x 240 picture a little, scales it x3 into SDL's window surface (no GL:
   framebuffer acceleration off, as the game sets it) and presents it.

   Usage: tarvik_bench_floor FRAMES LOG. LOG gets "FRAME TIME" per frame, the
   monotonic clock in ms right after the present, the same lines as the
   game's --frame-log, so both are read by one reader. */
#define _POSIX_C_SOURCE 200809L /* clock_nanosleep */
#include <SDL.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kWidth = 400, kHeight = 240, kScale = 3, kFirstMs = 100, kPeriodMs = 34 };

static double NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void SleepUntilMs(double ms) {
    struct timespec t;
    t.tv_sec = (time_t)(ms / 1e3);
    t.tv_nsec = (long)((ms - (double)t.tv_sec * 1e3) * 1e6);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) == EINTR) {
    }
}

/* Each picture pixel becomes a 3 x 3 block: one row widened, then copied. */
static void Present(const uint32_t* picture, SDL_Surface* surface) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int y = 0; y < kHeight && y * kScale < surface->h; ++y) {
        uint32_t* row = (uint32_t*)((uint8_t*)surface->pixels + (size_t)(y * kScale) * (size_t)surface->pitch);
        const uint32_t* src = picture + (size_t)y * kWidth;
        for (int x = 0; x < kWidth; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = src[x];
        for (int k = 1; k < kScale && y * kScale + k < surface->h; ++k)
            memcpy((uint8_t*)row + (size_t)k * (size_t)surface->pitch, row, (size_t)(kWidth * kScale) * 4);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s FRAMES LOG\n", argv[0]);
        return 2;
    }
    const int frames = atoi(argv[1]);
    FILE* log = fopen(argv[2], "w");
    if (frames < 1 || !log) return 2;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * kScale,
                                          kHeight * kScale, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : NULL;
    if (!surface || surface->format->BytesPerPixel != 4) {
        fprintf(stderr, "floor: no 32-bit window surface (%s)\n", SDL_GetError());
        return 1;
    }
    static uint32_t picture[kWidth * kHeight];
    for (int i = 0; i < kWidth * kHeight; ++i) picture[i] = 0xFF204060u + (uint32_t)(i % kWidth);

    double deadline = NowMs() + kFirstMs;
    for (int frame = 0; frame < frames; ++frame) {
        SleepUntilMs(deadline);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                surface = SDL_GetWindowSurface(window);
        }
        picture[(size_t)(frame % kHeight) * kWidth + (size_t)(frame % kWidth)] ^= 0x00FFFFFFu;
        if (surface) Present(picture, surface);
        SDL_UpdateWindowSurface(window);
        fprintf(log, "%d %.3f\n", frame, NowMs());
        deadline += kPeriodMs;
    }
    fclose(log);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
