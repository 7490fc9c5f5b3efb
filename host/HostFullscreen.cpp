// SPDX-License-Identifier: Zlib
// HostFullscreen.cpp: fullscreen by the window manager, or by the host.
#include "host/HostFullscreen.h"

#include <SDL.h>

#include "host/HostXConnection.h"

namespace Osp {
namespace Host {

void FullscreenSwitch::Opened(SDL_Window* window, int width, int height, bool onX) {
    m_window = window;
    m_width = width;
    m_height = height;
    m_onX = onX;
    m_own = false;
}

void FullscreenSwitch::Toggle() {
    if (!m_window) return;
    if (m_own) {
        LeaveOwn();
        return;
    }
    const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) {
        // On X without a window manager that takes the request, SDL would
        // only assume the screen's size and draw a picture of that size into
        // the unchanged window, cropped: the window is made the screen's
        // size here instead, as no manager will object.
        if (m_onX && !XWindowManagerMakesFullscreen(m_window)) {
            EnterOwn();
            return;
        }
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Without a window manager (or with some) the window keeps the screen's
    // size on leaving fullscreen; give it its own size back.
    SDL_SetWindowFullscreen(m_window, 0);
    if (m_width > 0 && m_height > 0) SDL_SetWindowSize(m_window, m_width, m_height);
}

void FullscreenSwitch::Resized(int width, int height) {
    if (!m_window || m_own || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    m_width = width;
    m_height = height;
}

// A borderless window over the whole screen the window is on.
void FullscreenSwitch::EnterOwn() {
    SDL_Rect screen{};
    const int index = SDL_GetWindowDisplayIndex(m_window);
    if (index < 0 || SDL_GetDisplayBounds(index, &screen) != 0) return;
    SDL_GetWindowPosition(m_window, &m_x, &m_y);
    m_own = true;
    SDL_SetWindowBordered(m_window, SDL_FALSE);
    SDL_SetWindowPosition(m_window, screen.x, screen.y);
    SDL_SetWindowSize(m_window, screen.w, screen.h);
}

void FullscreenSwitch::LeaveOwn() {
    m_own = false;
    SDL_SetWindowBordered(m_window, SDL_TRUE);
    if (m_width > 0 && m_height > 0) SDL_SetWindowSize(m_window, m_width, m_height);
    SDL_SetWindowPosition(m_window, m_x, m_y);
}

}  // namespace Host
}  // namespace Osp
