// SPDX-License-Identifier: Zlib
// HostXConnection.h: the socket of the X display a window lives on, so that
// the window host can sleep on it between frames. Apart from the window
// host because Xlib's header defines names (None, Bool, Status) that clash
// with ordinary C++ ones.
#pragma once

struct SDL_Window;

namespace Osp {
namespace Host {

// The file descriptor of the window's X connection; -1 for a window on any
// other video driver (Wayland), or when SDL cannot say.
int XConnectionOf(SDL_Window* window);

}  // namespace Host
}  // namespace Osp
