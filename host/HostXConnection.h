// SPDX-License-Identifier: Zlib
// HostXConnection.h: what the window host asks of the X display its window
// lives on: the socket, so that it can sleep on it between frames; whether a
// window manager there makes windows fullscreen; the window's real size,
// which SDL only assumes after a fullscreen request. Apart from the window
// host because Xlib's header defines names (None, Bool, Status) that clash
// with ordinary C++ ones.
#pragma once

struct SDL_Window;

namespace Osp {
namespace Host {

// The file descriptor of the window's X connection; -1 for a window on any
// other video driver (Wayland), or when SDL cannot say.
int XConnectionOf(SDL_Window* window);

// Sleeps until the connection fd has something to read or CLOCK_MONOTONIC
// reaches untilMs; true when it has (or the wait failed, for SDL's next read
// to find out). One system call a wait, to the microsecond.
bool XConnectionReadableBefore(int fd, double untilMs);

// Whether a window manager runs on the window's X display that takes
// fullscreen requests (it names itself in _NET_SUPPORTING_WM_CHECK and lists
// _NET_WM_STATE_FULLSCREEN in _NET_SUPPORTED). False off X11.
bool XWindowManagerMakesFullscreen(SDL_Window* window);

// The window's size as the X server has it; false off X11.
bool XWindowSize(SDL_Window* window, int& width, int& height);

}  // namespace Host
}  // namespace Osp
