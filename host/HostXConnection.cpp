// SPDX-License-Identifier: Zlib
// HostXConnection.cpp: the window's X connection, through SDL's window
// manager information; Xlib's ConnectionNumber is a macro over the display,
// so nothing of Xlib is linked.
#include "HostXConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace Osp {
namespace Host {

int XConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

}  // namespace Host
}  // namespace Osp
