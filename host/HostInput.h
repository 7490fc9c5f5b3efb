// SPDX-License-Identifier: Zlib
// HostInput.h: SDL's input events read as the phone's. The left mouse button
// or one finger is the touch (the first one down owns it until it lifts);
// the volume keys and their stand-ins are the side keys; a few keys and
// window events are the desktop's own (quit, fullscreen, silent switch,
// pause, the pause menu). The reader keeps only which pointer holds the touch; mapping window
// points to picture points and delivery are the window host's.
#pragma once

#include <SDL.h>

#include "HostScript.h"

namespace Osp {
namespace Host {

enum class InputAction {
    None,
    Touch,       // input: Press, Move or Release at windowX, windowY
    SideKey,     // input: KeyUp, KeyDown or KeyOk
    Quit,
    Escape,      // opens the pause menu, or is the OK key (SetEscapeAsOkKey)
    Fullscreen,  // toggle
    Silent,      // toggle the silent switch
    Pause,       // toggle the pause
    Menu,        // open the pause menu (the gamepad's B or Start)
    Scale,       // the next scaling mode
};

struct HostInput {
    InputAction action = InputAction::None;
    InputKind input = InputKind::Press;
    int windowX = 0;
    int windowY = 0;
};

class InputReader {
public:
    // What event means. A new touch starts only while touches are accepted
    // (the application is in the foreground); one that is held goes on to
    // its release. windowWidth and windowHeight place fingers, whose
    // positions SDL gives as fractions of the window.
    HostInput Read(const SDL_Event& event, bool acceptTouch, int windowWidth, int windowHeight);
    // Lets go of the held touch without a release (a pause ends it).
    void DropTouch() { m_touch = Touch::None; }

private:
    enum class Touch { None, Mouse, Finger };

    HostInput ReadKey(const SDL_KeyboardEvent& key);
    HostInput ReadFinger(const SDL_TouchFingerEvent& finger, bool acceptTouch, int windowWidth, int windowHeight);

    Touch m_touch = Touch::None;
    SDL_FingerID m_finger = 0;
};

}  // namespace Host
}  // namespace Osp
