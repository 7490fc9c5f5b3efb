// SPDX-License-Identifier: Zlib
// HostInput.cpp: SDL events to the host's touches and keys, and to the open
// pause menu.
#include "host/HostInput.h"

namespace Osp {
namespace Host {
namespace {

HostInput Action(InputAction action) {
    HostInput in;
    in.action = action;
    return in;
}

// The point is left in window pixels. InputReader does not know the viewport, so its caller has to
// map the point to the picture before InputRoute compares it with buttons and menu rows.
HostInput TouchAt(InputKind kind, int x, int y) {
    HostInput in;
    in.action = InputAction::Touch;
    in.input = kind;
    in.at = Osp::Graphics::Point(x, y);
    return in;
}

}  // namespace

// Matches the layout's key symbol, not the physical position. A key missing here becomes None,
// which KeyInput turns into an input without action and PauseMenu::Key ignores, even on the how-to
// page that other keys close.
HostKey SdlKey(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_ESCAPE: return HostKey::Escape;
        case SDLK_TAB: return HostKey::Tab;
        case SDLK_F10: return HostKey::F10;
        case SDLK_F11: return HostKey::F11;
        case SDLK_RETURN:
        // Either Alt key counts. The two results must stay apart: AltEnter is bound to fullscreen
        // and picks nothing in the menu, while plain Enter picks the selected row and has no
        // binding in the key table.
        case SDLK_KP_ENTER: return (key.mod & KMOD_ALT) ? HostKey::AltEnter : HostKey::Enter;
        case SDLK_m: return HostKey::M;
        case SDLK_b: return HostKey::B;
        case SDLK_p: return HostKey::P;
        case SDLK_q: return HostKey::Q;
        case SDLK_SPACE: return HostKey::Space;
        case SDLK_UP: return HostKey::Up;
        case SDLK_DOWN: return HostKey::Down;
        case SDLK_PLUS: return HostKey::Plus;
        case SDLK_EQUALS: return HostKey::Equals;  // the '+' key without shift on most layouts
        case SDLK_KP_PLUS: return HostKey::KeypadPlus;
        case SDLK_MINUS: return HostKey::Minus;
        case SDLK_KP_MINUS: return HostKey::KeypadMinus;
        case SDLK_VOLUMEUP: return HostKey::VolumeUp;
        case SDLK_VOLUMEDOWN: return HostKey::VolumeDown;
        default: return HostKey::None;
    }
}

// One finger plays: the first one down, until it lifts.
HostInput InputReader::ReadFinger(const SDL_TouchFingerEvent& f, bool acceptTouch, int windowWidth,
                                  int windowHeight) {
    // Fractions become window pixels, rounded toward zero: 0.5 of a window 801 wide gives 400.
    const int x = int(f.x * windowWidth);
    const int y = int(f.y * windowHeight);
    if (f.type == SDL_FINGERDOWN) {
        // A second finger, or a finger while the mouse button holds the touch, is ignored here.
        // acceptTouch is tested only at the press, so a touch already held still reports its moves
        // and release after it turns false.
        if (!acceptTouch || m_touch != Touch::None) return {};
        m_touch = Touch::Finger;
        m_finger = f.fingerId;
        return TouchAt(InputKind::Press, x, y);
    }
    // Matching the id keeps other fingers from moving or ending the touch. After DropTouch the
    // finger may still be down, but its moves and lift yield nothing until a new press; m_finger
    // is then stale, which is why m_touch is tested first.
    if (m_touch != Touch::Finger || f.fingerId != m_finger) return {};
    if (f.type == SDL_FINGERUP) m_touch = Touch::None;
    return TouchAt(f.type == SDL_FINGERUP ? InputKind::Release : InputKind::Move, x, y);
}

HostInput InputReader::Read(const SDL_Event& event, bool acceptTouch, int windowWidth, int windowHeight) {
    switch (event.type) {
        case SDL_QUIT: return Action(InputAction::Quit);
        // Repeats are dropped because several bindings are toggles: holding P would otherwise flip
        // the pause again and again.
        case SDL_KEYDOWN: return event.key.repeat ? HostInput{} : KeyInput(SdlKey(event.key.keysym));
        case SDL_MOUSEBUTTONDOWN:
            // Fingers arrive on their own; SDL's mouse copies of them are dropped.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return {};
            if (!acceptTouch || m_touch != Touch::None) return {};
            m_touch = Touch::Mouse;
            return TouchAt(InputKind::Press, event.button.x, event.button.y);
        case SDL_MOUSEMOTION:
            // Motion counts only while the left button holds the touch, so plain hovering sends
            // nothing to the game.
            if (event.motion.which == SDL_TOUCH_MOUSEID || m_touch != Touch::Mouse) return {};
            return TouchAt(InputKind::Move, event.motion.x, event.motion.y);
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return {};
            // A button that goes up without owning the touch, because its press was refused or
            // DropTouch came in between, must not produce a release, since a release can shoot.
            if (m_touch != Touch::Mouse) return {};
            m_touch = Touch::None;
            return TouchAt(InputKind::Release, event.button.x, event.button.y);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return ReadFinger(event.tfinger, acceptTouch, windowWidth, windowHeight);
        default: return {};
    }
}

// Keeps no touch state of its own: PauseMenu remembers the pressed row and chooses it only if the
// release lands on the same one. Unlike InputReader::Read, it passes on mouse motion with no
// button down, so hovering selects a row.
MenuChoice ReadMenuEvent(PauseMenu& menu, const SDL_Event& event, const Viewport& viewport, int windowWidth,
                         int windowHeight) {
    switch (event.type) {
        case SDL_QUIT: return MenuChoice::Quit;
        case SDL_KEYDOWN: return event.key.repeat ? MenuChoice::None : menu.Key(SdlKey(event.key.keysym));
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return MenuChoice::None;
            return menu.Pointer(InputKind::Move, WindowToPicture(viewport, event.motion.x, event.motion.y));
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Letting SDL's mouse copy of a finger through would deliver a tap twice: the first
            // release would open the how-to page and the second would close it.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return MenuChoice::None;
            return menu.Pointer(event.type == SDL_MOUSEBUTTONDOWN ? InputKind::Press : InputKind::Release,
                                WindowToPicture(viewport, event.button.x, event.button.y));
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const InputKind kind = event.type == SDL_FINGERDOWN ? InputKind::Press
                                   : event.type == SDL_FINGERUP ? InputKind::Release
                                                                : InputKind::Move;
            return menu.Pointer(kind, WindowToPicture(viewport, int(event.tfinger.x * windowWidth),
                                                      int(event.tfinger.y * windowHeight)));
        }
        default: return MenuChoice::None;
    }
}

}  // namespace Host
}  // namespace Osp
