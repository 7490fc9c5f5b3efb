// SPDX-License-Identifier: Zlib
// HostInput.cpp: SDL events to touches, side keys and the desktop's keys.
#include "HostInput.h"

namespace Osp {
namespace Host {
namespace {

bool VolumeKey(SDL_Keycode key, InputKind& kind) {
    switch (key) {
        case SDLK_VOLUMEUP:
        case SDLK_PLUS:
        case SDLK_EQUALS:  // the '+' key without shift on most layouts
        case SDLK_KP_PLUS:
        case SDLK_UP:
            kind = InputKind::KeyUp;
            return true;
        case SDLK_VOLUMEDOWN:
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
        case SDLK_DOWN:
            kind = InputKind::KeyDown;
            return true;
        default:
            return false;
    }
}

HostInput Action(InputAction action) {
    HostInput in;
    in.action = action;
    return in;
}

HostInput TouchAt(InputKind kind, int x, int y) {
    HostInput in;
    in.action = InputAction::Touch;
    in.input = kind;
    in.windowX = x;
    in.windowY = y;
    return in;
}

}  // namespace

HostInput InputReader::ReadKey(const SDL_KeyboardEvent& key) {
    if (key.repeat) return {};
    const SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_ESCAPE) return Action(InputAction::Escape);
    if (code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT)))
        return Action(InputAction::Fullscreen);
    if (code == SDLK_m) return Action(InputAction::Silent);
    if (code == SDLK_p || code == SDLK_SPACE) return Action(InputAction::Pause);
    if (code == SDLK_F10) return Action(InputAction::Scale);
    HostInput in;
    // Tab is the phone's OK key (the gamepad's Back and Y join it).
    if (code == SDLK_TAB) {
        in.action = InputAction::SideKey;
        in.input = InputKind::KeyOk;
        return in;
    }
    if (VolumeKey(code, in.input)) in.action = InputAction::SideKey;
    return in;
}

// One finger plays: the first one down, until it lifts.
HostInput InputReader::ReadFinger(const SDL_TouchFingerEvent& f, bool acceptTouch, int windowWidth,
                                  int windowHeight) {
    const int x = int(f.x * windowWidth);
    const int y = int(f.y * windowHeight);
    if (f.type == SDL_FINGERDOWN) {
        if (!acceptTouch || m_touch != Touch::None) return {};
        m_touch = Touch::Finger;
        m_finger = f.fingerId;
        return TouchAt(InputKind::Press, x, y);
    }
    if (m_touch != Touch::Finger || f.fingerId != m_finger) return {};
    if (f.type == SDL_FINGERUP) m_touch = Touch::None;
    return TouchAt(f.type == SDL_FINGERUP ? InputKind::Release : InputKind::Move, x, y);
}

HostInput InputReader::Read(const SDL_Event& event, bool acceptTouch, int windowWidth, int windowHeight) {
    switch (event.type) {
        case SDL_QUIT: return Action(InputAction::Quit);
        case SDL_KEYDOWN: return ReadKey(event.key);
        case SDL_MOUSEBUTTONDOWN:
            // Fingers arrive on their own; SDL's mouse copies of them are dropped.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return {};
            if (!acceptTouch || m_touch != Touch::None) return {};
            m_touch = Touch::Mouse;
            return TouchAt(InputKind::Press, event.button.x, event.button.y);
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || m_touch != Touch::Mouse) return {};
            return TouchAt(InputKind::Move, event.motion.x, event.motion.y);
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return {};
            if (m_touch != Touch::Mouse) return {};
            m_touch = Touch::None;
            return TouchAt(InputKind::Release, event.button.x, event.button.y);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return ReadFinger(event.tfinger, acceptTouch, windowWidth, windowHeight);
        default: return {};
    }
}

}  // namespace Host
}  // namespace Osp
