// SPDX-License-Identifier: Zlib
// HostFullscreen.h: the window's fullscreen switch and the windowed size it
// gives back. SDL's fullscreen asks the window manager; on X with none that
// takes the request, the window is made the screen's size by the host.
// The windowed size is what the next run opens with, so a resize while
// fullscreen never replaces it.
#pragma once

struct SDL_Window;

namespace Osp {
namespace Host {

class FullscreenSwitch {
public:
    // The window's size as it opens; onX: it lives on an X display.
    void Opened(SDL_Window* window, int width, int height, bool onX);
    void Toggle();
    // The window's new size: the windowed one unless fullscreen.
    void Resized(int width, int height);
    int WindowedWidth() const { return m_width; }
    int WindowedHeight() const { return m_height; }

private:
    void EnterOwn();
    void LeaveOwn();

    SDL_Window* m_window = nullptr;
    bool m_onX = false;
    int m_width = 0, m_height = 0;  // windowed
    int m_x = 0, m_y = 0;           // windowed, while our own fullscreen lasts
    bool m_own = false;             // the screen's size by the host's hand
};

}  // namespace Host
}  // namespace Osp
