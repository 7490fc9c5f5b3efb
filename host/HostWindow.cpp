// SPDX-License-Identifier: Zlib
// HostWindow.cpp: the window host on SDL2 video, a thin shell around the
// pieces a second host shares. It opens the window, waits for SDL's events
// or for the frame the pacer (HostPacer.h) says is due next, hands every
// event to a reader (HostInput.h for the mouse, fingers and keys,
// HostGamepad.h for gamepads) and what they read to the one input route
// (HostInputMap.h), and shows the last frame through the presenter
// (HostPresenter.h) with the overlay (HostOverlay.h) and the gamepad's
// pointer drawn over the rows they cover. On X it sleeps on the display's
// socket (HostXConnection.h); fullscreen is HostFullscreen.h's.
// One job in under 500 lines: the loop, its waits and the window's own
// events (size, exposure, focus, text entry) share the window's state and
// read best as one piece; what can stand apart already lives in the files
// named above.
#include <SDL.h>
#include <SDL_image.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/HostFullscreen.h"
#include "host/HostGamepad.h"
#include "host/HostInput.h"
#include "host/HostInputMap.h"
#include "host/HostLoop.h"
#include "host/HostOverlay.h"
#include "host/HostPacer.h"
#include "host/HostPicture.h"
#include "host/HostPresenter.h"
#include "host/HostRunner.h"
#include "host/HostXConnection.h"
#include "platform/OspHost.h"
#include "platform/OspIoFile.h"
#include "platform/OspLog.h"
#include "platform/SdlHandles.h"

namespace Osp {
namespace Host {
namespace {

// Upper bound on one wait, so that a loop with nothing pending still notices
// the end of the run.
constexpr int kMaxWaitMs = 250;
// The last stretch before a deadline is slept on the clock, which wakes
// within tens of microseconds; the event queue's wait counts whole ms.
constexpr double kPreciseWaitMs = 2.0;
constexpr int kMinWindowWidth = kPictureWidth / 2;
constexpr int kMinWindowHeight = kPictureHeight / 2;

// The monotonic clock in ms, fraction included.
double RealMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void SleepUntil(double ms) {
    if (ms <= 0) return;
    timespec t{};
    t.tv_sec = time_t(ms / 1e3);
    t.tv_nsec = long((ms - double(t.tv_sec) * 1e3) * 1e6);
    if (t.tv_nsec >= 1000000000L) t.tv_nsec = 999999999L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

bool NonEmpty(const char* text) { return text && *text; }

bool NoDisplay(const std::string& why) {
    Osp::Log::Say("video", "no display to open a window on (%s); run with --headless to play without one",
                  why.c_str());
    return false;
}

class WindowHost : public HostLoop, public IDisplay, public IRouteShell {
public:
    explicit WindowHost(const RunConfig& config)
        : m_config(config),
          m_pacer(config.realMsPerTick, config.idleStepMs, config.script),
          m_route(!config.script.empty(), m_overlay, *this, config.soundVolume) {
        m_frame.assign(std::size_t(kPictureWidth) * kPictureHeight, 0xFF000000u);
    }

    bool Open() override {
        // Without either variable no desktop can be reached, and probing the
        // drivers would only add their own complaints to ours.
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        const bool x11 = NonEmpty(std::getenv("DISPLAY"));
        const bool wayland = NonEmpty(std::getenv("WAYLAND_DISPLAY"));
        if (!NonEmpty(wanted)) {
            if (!x11 && !wayland) return NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
            // Only the desktop that was named is tried, for the same reason.
            if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError());
        // Without a display SDL falls back to drivers that show nothing; they
        // count only when asked for by name (as the tests do).
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") && !(wanted && driver == wanted)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return NoDisplay("only the " + driver + " video driver is available");
        }
        // While the window opens and the game starts: the device can take
        // longer than the first frame may.
        OpenAudioDeviceInBackground();
        // The window surface, not a renderer behind it: no GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The frame clock starts here: the first period runs from the
        // window's opening, whatever the game's start-up takes.
        UseVirtualClock(0);
        m_pacer.Start(RealMs());
        int width = 0, height = 0;
        ScaleMode scale = ScaleMode::Integer;
        InitialSize(width, height, scale);
        m_window.reset(SDL_CreateWindow(m_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_RESIZABLE));
        if (!m_window) return Fail("cannot open a window");
        SDL_SetWindowMinimumSize(m_window.get(), kMinWindowWidth, kMinWindowHeight);
        SetIcon();
        if (!SDL_GetWindowSurface(m_window.get())) return Fail("cannot draw in the window");
        m_presenter.SetWindow(m_window.get());
        m_presenter.SetScale(scale);
        m_xConnection = XConnectionOf(m_window.get());
        m_fullscreen.Opened(m_window.get(), width, height, m_xConnection >= 0);
        SetDisplay(this);
        m_gamepad.Open();
        m_opened = true;
        Redraw();
        return true;
    }

    // The frame is not copied here: the presenter compares it with the
    // picture shown last and keeps what changed.
    void Present(const std::uint32_t* pixels, int width, int height) override {
        if (width != kPictureWidth || height != kPictureHeight) return;
        m_incoming = pixels;
        Redraw();
        m_incoming = nullptr;
    }

    // The blocking side of the pacer. On X11: the event queue emptied once
    // after each frame, then one sleep on the X connection until the frame
    // is due or an event comes; SDL's own wait reads the queue several times
    // around each wait, each read a few system calls on the socket. On other
    // drivers: most of a wait on SDL's event queue, the rest on the clock.
    void Loop(Runner& runner) override {
        if (m_pacer.Replaying()) m_pacer.Start(RealMs());
        while (!runner.QuitRequested() && !runner.PastLastFrame()) {
            const double now = RealMs();
            double wait = 0;
            const bool timed = m_pacer.UntilDue(now, wait);
            SDL_Event event;
            if (timed && wait <= 0) {
                // What came before the deadline goes before the frame, even
                // when frames run late.
                if (EventsMayWait() && SDL_PollEvent(&event)) {
                    HandleQueued(runner, event);
                    continue;
                }
                m_pacer.RunDue(runner, now);
                m_queueEmpty = false;
                continue;
            }
            if (m_xConnection >= 0) {
                WaitOnConnection(runner, timed ? now + wait : now + kMaxWaitMs);
                continue;
            }
            const int coarse = timed ? int(wait - kPreciseWaitMs) : kMaxWaitMs;
            if (coarse > 0) {
                const int waitMs = ComfortWait(Now(), std::min(coarse, kMaxWaitMs));
                if (SDL_WaitEventTimeout(&event, waitMs)) HandleQueued(runner, event);
                ComfortTick(runner, Now());
                continue;
            }
            if (SDL_PollEvent(&event)) {
                HandleQueued(runner, event);
                continue;
            }
            ComfortTick(runner, Now());
            SleepUntil(now + wait);
        }
    }

    void Close() override {
        SetDisplay(nullptr);
        m_gamepad.Close();
        const std::string file = WindowSizeFile();
        if (m_opened && !file.empty() &&
            !WriteWindowSize(file, m_fullscreen.WindowedWidth(), m_fullscreen.WindowedHeight(), m_presenter.Scale()))
            Osp::Log::Say("host", "cannot keep the window size in %s", file.c_str());
        m_presenter.SetWindow(nullptr);
        m_presenter.Release();
        m_xConnection = -1;
        m_window.reset();
        m_opened = false;
        WaitForAudioDevice();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        UseRealClock();
    }

    // ---- What the route asks of the shell --------------------------------

    void ToggleFullscreen() override { m_fullscreen.Toggle(); }

    void SwitchScale() override {
        m_presenter.SetScale(m_presenter.Scale() == ScaleMode::Integer ? ScaleMode::Fill : ScaleMode::Integer);
        Redraw();
    }

    void ToggleReplayPause() override {
        if (m_pacer.Held()) {
            m_pacer.Release(RealMs());
        } else {
            m_pacer.Hold(RealMs());
            MakePausedPicture(LastFrame(), PauseCause::Replay, m_paused);
        }
        Redraw();
    }

    // Shows the picture of the moment: the last frame, or the paused one.
    void Redraw() override {
        if (!m_window) return;
        // Showing waits for the X server's reply, and Xlib queues the events
        // that come with it.
        m_queueEmpty = false;
        const long long now = Now();
        const bool paused = m_route.InBackground() || (m_pacer.Replaying() && m_pacer.Held());
        const bool muted = GetSilentMode();
        m_overlay.SetButtonsShown(!m_pacer.Replaying() && !m_route.InBackground() && ScreenButtonsWanted());
        // Nothing over the picture but the on-screen buttons: the presenter's
        // copy of what it shows is the frame, no other copy is made, and the
        // presenter draws the buttons in their rows (which show the sound
        // switch, so the mute sign is not drawn with them).
        const bool over = paused || m_overlay.Menu().IsOpen() || m_overlay.VolumeShown(now) ||
                          m_gamepad.PointerShown(now);
        if (!over && (m_overlay.ButtonsShown() || !muted)) {
            if (m_overlay.ButtonsShown()) {
                const Presenter::Decoration buttons{
                    RowSpan{Overlay::ButtonsTop(), Overlay::ButtonsBottom()}, muted ? 2 : 1,
                    [this, muted](std::uint32_t* picture) { m_overlay.DrawButtonsOver(picture, muted); }};
                m_presenter.Show(LastFrame(), &buttons);
            } else {
                m_presenter.Show(LastFrame());
            }
            m_frameIsShown = true;
            return;
        }
        // Something goes over the frame or in its place: the frame is kept
        // apart from the picture shown.
        const std::uint32_t* frame = LastFrame();
        if (frame != m_frame.data()) std::copy(frame, frame + m_frame.size(), m_frame.begin());
        m_frameIsShown = false;
        const std::uint32_t* shown = paused ? m_paused.data() : m_frame.data();
        std::uint32_t* picture = m_overlay.Compose(m_frame.data(), shown, muted, now);
        m_gamepad.DrawPointer(picture, now);
        m_presenter.Show(picture);
    }

    void BackgroundChanged(bool away, PauseCause cause) override {
        if (away) {
            if (m_route.TakeDroppedTouch()) m_input.DropTouch();
            MakePausedPicture(LastFrame(), cause, m_paused);
        }
        Redraw();
    }

private:
    // The game's last frame: the one being presented, else the presenter's
    // copy while it shows the bare frame, else the frame kept apart.
    const std::uint32_t* LastFrame() const {
        if (m_incoming) return m_incoming;
        return m_frameIsShown ? m_presenter.Shown() : m_frame.data();
    }

    // The real clock in whole ms, for the overlay and the gamepad: the
    // game's clock stands still between frames and in the pause menu, where
    // the bar and the pointer must still move.
    static long long Now() { return (long long)RealMs(); }

    bool Fail(const char* what) {
        Osp::Log::Say("video", "%s (%s)", what, SDL_GetError());
        Close();
        return false;
    }

    void InitialSize(int& width, int& height, ScaleMode& scale) {
        SDL_Rect usable{0, 0, kPictureWidth * 2, kPictureHeight * 2};
        SDL_GetDisplayUsableBounds(0, &usable);
        const int factor = DefaultWindowScale(usable.w, usable.h);
        width = kPictureWidth * factor;
        height = kPictureHeight * factor;
        const std::string file = WindowSizeFile();
        int w = 0, h = 0;
        ScaleMode kept = ScaleMode::Integer;
        if (!file.empty() && ReadWindowSize(file, w, h, kept)) {
            width = std::min(w, std::max(usable.w, kMinWindowWidth));
            height = std::min(h, std::max(usable.h, kMinWindowHeight));
        }
        scale = m_config.scaleGiven ? m_config.scale : kept;
    }

    void SetIcon() {
        std::string path;
        if (m_config.iconPath.empty() || !ResolvePath(Osp::Base::String(m_config.iconPath.c_str()), path)) return;
        // The icon is a nicety: without the file the window keeps the default one.
        // Opened only as a regular file, so that a pipe in its place cannot hold the start.
        std::string reason;
        std::FILE* file = Osp::Io::OpenRegularFileN(path, reason);
        SDL_RWops* stream = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
        if (file && !stream) std::fclose(file);
        if (!stream) return;
        if (Osp::Sdl::Surface icon{IMG_Load_RW(stream, 1)}) SDL_SetWindowIcon(m_window.get(), icon.get());
    }

    void HandleWindow(Runner& runner, const SDL_WindowEvent& w) {
        bool minimized = m_minimized, unfocused = m_unfocused;
        switch (w.event) {
            case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimized = false; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: unfocused = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused = false; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                m_fullscreen.Resized(w.data1, w.data2);
                m_presenter.BarsStale();
                Redraw();
                return;
            case SDL_WINDOWEVENT_EXPOSED:
                m_presenter.BarsStale();
                Redraw();
                return;
            default: return;
        }
        m_minimized = minimized;
        m_unfocused = unfocused;
        m_route.SetAway(runner, minimized, unfocused);
    }

    // Whether SDL's queue may hold an event: always, unless it was emptied
    // and the X connection has had nothing to read since.
    bool EventsMayWait() const {
        if (m_xConnection < 0 || !m_queueEmpty) return true;
        pollfd p{m_xConnection, POLLIN, 0};
        return poll(&p, 1, 0) != 0;
    }

    // Empties the queue, then sleeps on the X connection until untilMs, the
    // overlay's or the gamepad's next look, or an event.
    void WaitOnConnection(Runner& runner, double untilMs) {
        SDL_Event event;
        if (!m_queueEmpty && SDL_PollEvent(&event)) {
            HandleQueued(runner, event);
            return;
        }
        m_queueEmpty = true;
        ComfortTick(runner, Now());
        if (!m_queueEmpty) return;  // it drew: read the queue again first
        const double comfort = RealMs() + ComfortWait(Now(), kMaxWaitMs);
        if (XConnectionReadableBefore(m_xConnection, std::min(untilMs, comfort))) m_queueEmpty = false;
    }

    // The event just taken from the queue, then every one queued behind it.
    void HandleQueued(Runner& runner, const SDL_Event& first) {
        Handle(runner, first);
        SDL_Event event;
        while (!runner.QuitRequested() && SDL_PollEvent(&event)) Handle(runner, event);
    }

    // Routes what the devices read, touches placed on the picture.
    void Route(Runner& runner, const std::vector<HostInput>& inputs) {
        for (const HostInput& in : inputs) m_route.Act(runner, in, Now());
    }

    void Handle(Runner& runner, const SDL_Event& event) {
        m_pacer.BeforeEvent(RealMs());
        if (event.type == SDL_WINDOWEVENT) {
            HandleWindow(runner, event.window);
        } else {
            std::vector<HostInput> pad;
            if (m_gamepad.Read(event, Now(), pad)) {
                Route(runner, pad);
                Redraw();
            } else {
                ReadPointerOrKey(runner, event);
            }
        }
        // Whatever the event asked to be drawn is drawn before the next one.
        runner.ServeFrame();
    }

    void ReadPointerOrKey(Runner& runner, const SDL_Event& event) {
        const bool pointer = event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                             event.type == SDL_FINGERDOWN || event.type == SDL_FINGERMOTION;
        if (pointer && m_gamepad.PointerShown(Now())) {
            m_gamepad.HidePointer();
            Redraw();
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window.get(), &w, &h);
        // SDL follows a key's press with the text it types. The text of a
        // key that acted as a binding or on the menu is that key's: B (or
        // the menu's Space) opening the name field must not type into it.
        if (event.type == SDL_TEXTINPUT) {
            const bool keysOwn = m_textIsTheKeys;
            m_textIsTheKeys = false;
            if (keysOwn) return;
        }
        if (event.type == SDL_KEYDOWN) m_textIsTheKeys = true;
        if (m_route.MenuOpen() && !m_pacer.Replaying()) {
            // The open menu reads the desktop's events itself: hovering
            // selects, as a touch would not.
            const int before = m_overlay.Menu().SelectedIndex();
            const MenuChoice choice = ReadMenuEvent(m_overlay.Menu(), event, m_presenter.Placed(), w, h);
            if (choice != MenuChoice::None || before != m_overlay.Menu().SelectedIndex())
                m_route.Choose(runner, choice);
            return;
        }
        if (m_config.textWanted && m_config.textTyped && m_config.textWanted()) {
            if (event.type == SDL_TEXTINPUT) {
                m_config.textTyped(event.text.text);
                return;
            }
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym != SDLK_ESCAPE) {
                m_textIsTheKeys = false;
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_BACKSPACE) m_config.textTyped("\b");
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER) m_config.textTyped("\n");
                return;
            }
        }
        HostInput in = m_input.Read(event, m_route.AcceptsTouch(), w, h);
        if (in.action == InputAction::Touch) in.at = m_presenter.ToPicture(in.at.x, in.at.y);
        m_route.Act(runner, in, Now());
    }

    int ComfortWait(long long now, int timeout) const {
        long long at = 0;
        if (m_overlay.NextChange(now, at)) timeout = int(std::clamp<long long>(at - now, 0, timeout));
        const int pad = m_gamepad.WaitMs(now);
        return pad >= 0 ? std::min(timeout, pad) : timeout;
    }

    void ComfortTick(Runner& runner, long long now) {
        std::vector<HostInput> pad;
        const bool pointerChanged = m_gamepad.Tick(now, pad);
        // The pad's touches are events like the mouse's: they read the time
        // of the frame they come before.
        if (!pad.empty()) m_pacer.BeforeEvent(RealMs());
        Route(runner, pad);
        const bool volumeShown = m_overlay.VolumeShown(now);
        if (pointerChanged || volumeShown != m_volumeWasShown) Redraw();
        m_volumeWasShown = volumeShown;
    }

    const RunConfig& m_config;
    bool m_opened = false;
    Osp::Sdl::Window m_window;
    int m_xConnection = -1;    // the window's X socket; -1 off X11
    bool m_queueEmpty = false;  // SDL's queue emptied, the socket not read since
    bool m_textIsTheKeys = false;  // the last key pressed acted as a binding; its text is not typed
    Presenter m_presenter;
    Pacer m_pacer;
    Overlay m_overlay;
    InputRoute m_route;
    InputReader m_input;
    Gamepad m_gamepad;
    std::vector<std::uint32_t> m_frame;   // the last frame, while something is over it
    const std::uint32_t* m_incoming = nullptr;  // the frame being presented, during Present
    bool m_frameIsShown = false;  // the presenter's copy is the last frame
    std::vector<std::uint32_t> m_paused;  // m_frame dimmed, with PAUSED
    FullscreenSwitch m_fullscreen;
    bool m_minimized = false;
    bool m_unfocused = false;
    bool m_volumeWasShown = false;
};

}  // namespace

std::unique_ptr<HostLoop> MakeWindowHost(const RunConfig& config) { return std::make_unique<WindowHost>(config); }

}  // namespace Host
}  // namespace Osp
