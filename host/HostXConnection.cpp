// SPDX-License-Identifier: Zlib
// HostXConnection.cpp: the window's X display, through SDL's window manager
// information, and the few questions the window host asks it with Xlib
// (the same libX11 SDL uses for the window).
#include "host/HostXConnection.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace Osp {
namespace Host {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Answers a few questions about the X connection beneath an SDL window, and waits on that
// connection's socket. X11Info is the gate: functions that take a window pass through it first and
// give -1 or false when the window is null, SDL has no information or the driver is not X11. The
// display it yields is borrowed from SDL, so nothing here closes it. The descriptor from
// XConnectionOf is what XConnectionReadableBefore sleeps on.
bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL reads this version to learn which structure layout the caller was built with, so it has
    // to be filled in before the query.
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display;
}

// The root window's property of the given name as 32-bit items.
std::vector<unsigned long> RootItems(Display* display, const char* name, Atom type) {
    std::vector<unsigned long> items;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True asks only for an existing atom: a name no client has interned gives None, and then no
    // window can carry the property.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return items;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && actualType == type && format == 32) {
        // Xlib delivers format 32 items as longs, even where a long has 64 bits, so reading them
        // as 32-bit integers would split each value. The request stops after 4096 items.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}
#endif

}  // namespace

int XConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (X11Info(window, info)) return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

bool XConnectionReadableBefore(int fd, double untilMs) {
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Worked out again on each pass, so a wait interrupted by a signal resumes with only the
        // time that remains. At or past the deadline t stays zero and ppoll just looks without
        // sleeping.
        const double left = untilMs - (double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
        timespec t{};
        if (left > 0) {
            t.tv_sec = time_t(left / 1e3);
            // With left = 1002.5 this gives 1 s and 2500000 ns. The cap keeps rounding from
            // reaching a full second, which ppoll rejects as invalid.
            t.tv_nsec = std::min(999999999L, long((left - double(t.tv_sec) * 1e3) * 1e6));
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ppoll(&p, 1, &t, nullptr);
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return true;
    }
}

bool XWindowManagerMakesFullscreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) return false;
    Display* display = info.info.x11.display;
    // A manager that has left can leave its property behind; the window it
    // names must still exist. Its errors are not SDL's to report.
    const std::vector<unsigned long> check = RootItems(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return false;
    XWindowAttributes attributes;
    // Xlib's default handler ends the process on an error such as BadWindow, so it is replaced
    // while a possibly stale window is queried. The handler is process-wide; XSync brings in
    // outstanding errors before the old one returns.
    int (*before)(Display*, XErrorEvent*) = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool alive = XGetWindowAttributes(display, Window(check[0]), &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(before);
    if (!alive) return false;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (fullscreen == None) return false;
    for (unsigned long atom : RootItems(display, "_NET_SUPPORTED", XA_ATOM))
        if (Atom(atom) == fullscreen) return true;
#else
    (void)window;
#endif
    return false;
}

bool XWindowSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (!X11Info(window, info) || !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
#else
    (void)window, (void)width, (void)height;
    return false;
#endif
}

}  // namespace Host
}  // namespace Osp
