// SPDX-License-Identifier: Zlib
// test_app_events.h: the SDL events a player's mouse and keyboard would
// make, pushed onto SDL's queue for the window host to read.
#pragma once

#include <SDL.h>

namespace tarvik_test {

// A left-button press or release, or a motion, at window point (x, y).
inline void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

inline void PushKey(SDL_Keycode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    SDL_PushEvent(&e);
}

}  // namespace tarvik_test
