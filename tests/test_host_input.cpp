// SPDX-License-Identifier: Zlib
// The window host's reading of SDL's events: keys through the key table,
// and the one touch the mouse and the fingers share.
#include <gtest/gtest.h>

#include "host/HostInput.h"

namespace {

using Osp::Host::HostInput;
using Osp::Host::InputAction;
using Osp::Host::InputKind;

// Builds a key press by hand, so the reader can be tested without a window or event queue. SDL
// sets repeat to non-zero on the presses it generates while a key is held down.
SDL_Event Key(SDL_Keycode code, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// Motion and button events use different members of the SDL_Event union, so the position has to go
// into the one that the type selects. The default which of 0 stands for a real mouse;
// SDL_TOUCH_MOUSEID marks the copies SDL makes from fingers.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

// Unlike the mouse's pixels, SDL gives finger positions as fractions of the window, from 0 to 1.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(SdlInput, KeysMeanWhatTheKeyTableSays) {
    const struct {
        const char* name;
        SDL_Event event;
        InputAction action;
        // Compared only in the SideKey rows; the Press in the other rows is a filler.
        InputKind input;
    } cases[] = {
        {"= is + without shift", Key(SDLK_EQUALS), InputAction::SideKey, InputKind::KeyUp},
        {"keypad minus", Key(SDLK_KP_MINUS), InputAction::SideKey, InputKind::KeyDown},
        {"the volume key", Key(SDLK_VOLUMEUP), InputAction::SideKey, InputKind::KeyUp},
        {"Tab is the OK key", Key(SDLK_TAB), InputAction::SideKey, InputKind::KeyOk},
        {"Alt+Enter", Key(SDLK_RETURN, KMOD_LALT), InputAction::Fullscreen, InputKind::Press},
        {"Enter alone does nothing", Key(SDLK_RETURN), InputAction::None, InputKind::Press},
        {"space pauses", Key(SDLK_SPACE), InputAction::Pause, InputKind::Press},
        {"M", Key(SDLK_m), InputAction::Silent, InputKind::Press},
        {"F10", Key(SDLK_F10), InputAction::Scale, InputKind::Press},
        {"Esc", Key(SDLK_ESCAPE), InputAction::Escape, InputKind::Press},
        {"a held key's repeats are dropped", Key(SDLK_UP, 0, 1), InputAction::None, InputKind::Press},
        {"an unknown key", Key(SDLK_z), InputAction::None, InputKind::Press},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each row, so no state left by an earlier key can affect the result.
        Osp::Host::InputReader reader;
        const HostInput in = reader.Read(c.event, true, 800, 480);
        EXPECT_EQ(in.action, c.action);
        if (c.action == InputAction::SideKey) {
            EXPECT_EQ(in.input, c.input);
        }
    }
}

// The first pointer down owns the touch until it lifts: a second finger,
// the mouse meanwhile, and SDL's mouse copies of fingers reach nothing.
TEST(SdlInput, OnePointerOwnsTheTouchUntilItLifts) {
    // The same reader takes every event below, because it remembers the touch's owner between
    // calls; the order of the steps matters.
    Osp::Host::InputReader reader;
    HostInput in = reader.Read(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), true, 800, 480);
    EXPECT_EQ(in.action, InputAction::Touch);
    EXPECT_EQ(in.input, InputKind::Press);
    // The fractions scale by the size passed to Read: 0.5 of 800 is 400, and 0.25 of 480 is 120.
    EXPECT_EQ(in.at.x, 400);
    EXPECT_EQ(in.at.y, 120);
    EXPECT_EQ(reader.Read(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), true, 800, 480).action, InputAction::None);
    EXPECT_EQ(reader.Read(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), true, 800, 480).action, InputAction::None);
    EXPECT_EQ(reader.Read(Mouse(SDL_MOUSEMOTION, 5, 5, SDL_TOUCH_MOUSEID), true, 800, 480).action,
              InputAction::None);
    // Finger 8's press was refused, so its motion must be ignored too.
    EXPECT_EQ(reader.Read(Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), true, 800, 480).action, InputAction::None);
    in = reader.Read(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f), true, 800, 480);
    // Finger 7 still owns the touch after all the refused events, and its release reports where it
    // lifted, not where it pressed.
    EXPECT_EQ(in.input, InputKind::Release);
    EXPECT_EQ(in.at.x, 200);
    EXPECT_EQ(in.at.y, 240);

    // In the background no touch starts; a dropped touch has no release.
    EXPECT_EQ(reader.Read(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), false, 800, 480).action, InputAction::None);
    // Succeeds only if finger 7's lift freed the touch and the background press did not claim it.
    EXPECT_EQ(reader.Read(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), true, 800, 480).input, InputKind::Press);
    reader.DropTouch();
    EXPECT_EQ(reader.Read(Mouse(SDL_MOUSEBUTTONUP, 5, 5), true, 800, 480).action, InputAction::None);
}

}  // namespace
