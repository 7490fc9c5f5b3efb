// SPDX-License-Identifier: Zlib
// HostInput.h: SDL's input events read as the host's (HostInputMap.h). The
// left mouse button or one finger is the touch (the first one down owns it
// until it lifts); keys are looked up in the key table. The reader keeps
// only which pointer holds the touch; its points are window points, which
// the window host maps to the picture before routing them.
#pragma once

#include <SDL.h>

#include "host/HostInputMap.h"

namespace Osp {
namespace Host {

// The host's name of an SDL key; HostKey::None for one the hosts do not know.
HostKey SdlKey(const SDL_Keysym& key);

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

    HostInput ReadFinger(const SDL_TouchFingerEvent& finger, bool acceptTouch, int windowWidth, int windowHeight);

    Touch m_touch = Touch::None;
    SDL_FingerID m_finger = 0;
};

// What a desktop event means to the open menu: keys as PauseMenu::Key, the
// left mouse button and fingers as its pointer (window points placed by the
// viewport; fingers come as fractions of the window size), closing the
// window as Quit.
MenuChoice ReadMenuEvent(PauseMenu& menu, const SDL_Event& event, const Viewport& viewport, int windowWidth,
                         int windowHeight);

}  // namespace Host
}  // namespace Osp
