// SPDX-License-Identifier: Zlib
// HostWindow.cpp: the window host on SDL2 video. It shows the frame's
// current form scaled up in a resizable window, turns the mouse, fingers and
// keys into the phone's touches and side keys, and turns minimising, leaving
// the window and the pause key into background and foreground.
//
// Presenting: the picture is scaled by our own scalers straight into SDL's
// window surface (shared memory on X11), with SDL's framebuffer acceleration
// off, so no GL library is ever loaded.
//
// Time: the game's clock is a frame clock. It stands still between frames
// and reads, during a frame, the frame timer's due time; events read the
// due time of the frame they come before. Real deadlines are the due times
// (times RunConfig::realMsPerTick) plus an offset fixed at the start, so a
// late frame never moves the next one; the offset moves only when the clock
// stops (in the background) and after a stall. A window game thus reads the same ticks at the same frames
// as its headless replay on the virtual clock.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostGamepad.h"
#include "HostInput.h"
#include "HostOverlay.h"
#include "HostRunner.h"
#include "HostPicture.h"
#include "OspHost.h"
#include "OspLog.h"
#include "OspSystem.h"
#include "SdlHandles.h"

namespace Osp {
namespace Host {
namespace {

// Upper bound on one wait, so that a loop with nothing pending still notices
// the end of the run.
constexpr int kMaxWaitMs = 250;
// The last stretch before a deadline is slept on the clock, which wakes
// within tens of microseconds; the event queue's wait counts whole ms.
constexpr double kPreciseWaitMs = 2.0;
// A frame this late is not caught up with a burst of frames: the deadlines
// move on by the delay (a stall, a suspended process). Less than this is
// caught up, so a busy moment costs no game time.
constexpr double kMaxLateMs = 200.0;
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

// alsa-lib prints lines of its own on stderr for every failed open (eight on
// a machine without a sound card), while the mixer already says in one line,
// with the reason, that the game plays silently. SDL loads the same library
// later and finds the handler set; the library is kept loaded for that.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&IgnoreAlsaMessage);
}

class WindowHost : public HostLoop, public IDisplay {
public:
    explicit WindowHost(const RunConfig& config) : m_config(config) {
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
        QuietAlsa();
        // While the window opens and the game starts: the device can take
        // longer than the first frame may.
        OpenAudioDeviceInBackground();
        // The window surface, not a renderer behind it: no GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The frame clock starts here: the first period runs from the
        // window's opening, whatever the game's start-up takes.
        UseVirtualClock(0);
        m_offsetMs = RealMs();
        int width = 0, height = 0;
        InitialSize(width, height);
        m_windowedWidth = width;
        m_windowedHeight = height;
        m_window.reset(SDL_CreateWindow(m_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_RESIZABLE));
        if (!m_window) return Fail("cannot open a window");
        SDL_SetWindowMinimumSize(m_window.get(), kMinWindowWidth, kMinWindowHeight);
        SetIcon();
        if (!SDL_GetWindowSurface(m_window.get())) return Fail("cannot draw in the window");
        SetDisplay(this);
        m_gamepad.Open();
        m_opened = true;
        Render();
        return true;
    }

    void Present(const std::uint32_t* pixels, int width, int height) override {
        if (width != kPictureWidth || height != kPictureHeight) return;
        std::copy(pixels, pixels + m_frame.size(), m_frame.begin());
        Render();
    }

    void Loop(Runner& runner) override {
        if (Replaying()) {
            Replay(runner);
            return;
        }
        while (!runner.QuitRequested() && !runner.PastLastFrame()) {
            long long due = 0;
            const bool timed = GetNextTimerDue(due);
            const double deadline = RealDeadline(due);
            const double now = RealMs();
            SDL_Event event;
            if (timed && now >= deadline) {
                // What came before the deadline goes before the frame, even
                // when frames run late.
                if (SDL_PollEvent(&event)) {
                    HandleQueued(runner, event);
                    continue;
                }
                Expire(runner, due, now - deadline);
                continue;
            }
            // Most of the wait on the event queue (or until the pause menu, the
            // volume bar or the gamepad next want a look); the rest on the clock.
            const int coarse = timed ? int(deadline - now - kPreciseWaitMs) : kMaxWaitMs;
            if (coarse > 0) {
                const int wait = ComfortWait(Now(), std::min(coarse, kMaxWaitMs));
                if (SDL_WaitEventTimeout(&event, wait)) HandleQueued(runner, event);
                ComfortTick(runner, Now());
                continue;
            }
            if (SDL_PollEvent(&event)) {
                HandleQueued(runner, event);
                continue;
            }
            ComfortTick(runner, Now());
            SleepUntil(deadline);
        }
    }

    void Close() override {
        SetDisplay(nullptr);
        m_gamepad.Close();
        const std::string file = WindowSizeFile();
        if (m_opened && !file.empty() && !WriteWindowSize(file, m_windowedWidth, m_windowedHeight, m_scale))
            Osp::Log::Say("host", "cannot keep the window size in %s", file.c_str());
        m_scratch.reset();
        m_window.reset();
        m_opened = false;
        WaitForAudioDevice();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        UseRealClock();
    }

private:
    using Clock = std::chrono::steady_clock;

    bool Replaying() const { return !m_config.script.empty(); }

    // The script's frames at the pace of the virtual clock: each frame waits
    // until as much real time has passed since the start (less the time
    // spent paused) as virtual time has.
    void Replay(Runner& runner) {
        std::size_t next = 0;
        long long start = 0;
        Osp::System::SystemTime::GetTicks(start);
        Clock::time_point realStart = Clock::now();
        while (!runner.QuitRequested() && !runner.PastLastFrame()) {
            long long now = 0, due = 0;
            Osp::System::SystemTime::GetTicks(now);
            const long long target = (GetNextTimerDue(due) ? std::max(due, now) : now + m_config.idleStepMs) - start;
            for (;;) {
                const long long realMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - realStart).count();
                const long long wait = m_replayPaused ? kMaxWaitMs : target - realMs;
                if (wait <= 0 || runner.QuitRequested()) break;
                SDL_Event event;
                if (SDL_WaitEventTimeout(&event, int(std::min<long long>(wait, kMaxWaitMs)))) Handle(runner, event);
            }
            // A pause moves the real start on by its length.
            if (m_replayPausedFor > Clock::duration::zero()) {
                realStart += m_replayPausedFor;
                m_replayPausedFor = Clock::duration::zero();
            }
            if (runner.QuitRequested()) break;
            StepScriptedFrame(runner, m_config.script, next, m_config.idleStepMs);
        }
    }

    void ToggleReplayPause() {
        m_replayPaused = !m_replayPaused;
        if (m_replayPaused) m_replayPauseStart = Clock::now();
        else m_replayPausedFor += Clock::now() - m_replayPauseStart;
    }

    static bool NonEmpty(const char* text) { return text && *text; }

    static bool NoDisplay(const std::string& why) {
        Osp::Log::Say("video", "no display to open a window on (%s); run with --headless to play without one",
                     why.c_str());
        return false;
    }

    bool Fail(const char* what) {
        Osp::Log::Say("video", "%s (%s)", what, SDL_GetError());
        Close();
        return false;
    }

    void InitialSize(int& width, int& height) {
        SDL_Rect usable{0, 0, kPictureWidth * 2, kPictureHeight * 2};
        SDL_GetDisplayUsableBounds(0, &usable);
        const int scale = DefaultWindowScale(usable.w, usable.h);
        width = kPictureWidth * scale;
        height = kPictureHeight * scale;
        const std::string file = WindowSizeFile();
        int w = 0, h = 0;
        ScaleMode kept = ScaleMode::Integer;
        if (!file.empty() && ReadWindowSize(file, w, h, kept)) {
            width = std::min(w, std::max(usable.w, kMinWindowWidth));
            height = std::min(h, std::max(usable.h, kMinWindowHeight));
        }
        m_scale = m_config.scaleGiven ? m_config.scale : kept;
    }

    void SetIcon() {
        std::string path;
        if (m_config.iconPath.empty() || !ResolvePath(Osp::Base::String(m_config.iconPath.c_str()), path)) return;
        // The icon is a nicety: without the file the window keeps the default one.
        if (Osp::Sdl::Surface icon{IMG_Load(path.c_str())}) SDL_SetWindowIcon(m_window.get(), icon.get());
    }

    // Shows the picture of the moment: the last frame, or the paused one.
    void Render() {
        if (!m_window) return;
        Show(ComposeShown(m_background ? m_paused.data() : m_frame.data()));
    }

    // Scales a 400 x 240 picture into the window surface and presents it.
    // Only the picture's rectangle goes to the screen unless the bars around
    // it have changed.
    void Show(const std::uint32_t* picture) {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window.get());
        if (!surface) {
            Osp::Log::SayOnce("window surface", "video", "cannot draw in the window (%s)", SDL_GetError());
            return;
        }
        const SDL_PixelFormat* f = surface->format;
        const bool direct =
            f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0x00FF00u && f->Bmask == 0x0000FFu;
        SDL_Surface* target = direct ? surface : Scratch(surface->w, surface->h);
        if (!target) return;
        const Viewport v = PlacePicture(m_scale, target->w, target->h);
        if (v.x < 0 || v.y < 0 || v.x + v.width > target->w || v.y + v.height > target->h) return;
        const bool bars = m_barsStale || surface != m_lastSurface || v.x != m_lastViewport.x ||
                          v.y != m_lastViewport.y || v.width != m_lastViewport.width ||
                          v.height != m_lastViewport.height;
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        auto* pixels = static_cast<std::uint32_t*>(target->pixels);
        const int pitch = target->pitch / 4;
        if (bars || !direct) ClearOutside(pixels, target->w, target->h, pitch, v);
        m_scaler.Draw(m_scale, picture, pixels, pitch, v);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (!direct) SDL_BlitSurface(target, nullptr, surface, nullptr);
        const SDL_Rect rect{v.x, v.y, v.width, v.height};
        if (bars ? SDL_UpdateWindowSurface(m_window.get()) : SDL_UpdateWindowSurfaceRects(m_window.get(), &rect, 1))
            return;  // failed: the bars are drawn again next time
        m_barsStale = false;
        m_lastSurface = surface;
        m_lastViewport = v;
    }

    // An XRGB surface of the window's size, for window surfaces of other formats.
    SDL_Surface* Scratch(int width, int height) {
        if (!m_scratch || m_scratch->w != width || m_scratch->h != height)
            m_scratch.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
        return m_scratch.get();
    }

    Osp::Graphics::Point ToPicture(int windowX, int windowY) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window.get(), &w, &h);
        return WindowToPicture(PlacePicture(m_scale, w, h), windowX, windowY);
    }

    // The frame timer is due: the clock reads its due time for the frame.
    void Expire(Runner& runner, long long due, double lateMs) {
        if (lateMs > kMaxLateMs) m_offsetMs += lateMs;
        ClockTo(due);
        if (FireNextDueTimer(due)) runner.ServeFrame();
        // Between frames, where its clips' decoding delays none.
        PollAudioDevice();
    }

    static void ClockTo(long long due) {
        long long now = 0;
        Osp::System::SystemTime::GetTicks(now);
        if (due > now) AdvanceVirtualClock(due - now);
    }

    // An event belongs to the frame it comes before, and reads that frame's
    // time. While no timer runs the clock stands still, and a timer started
    // now (the return to the foreground) counts its period from now.
    void ClockForEvent() {
        long long due = 0;
        if (GetNextTimerDue(due)) {
            ClockTo(due);
            return;
        }
        long long now = 0;
        Osp::System::SystemTime::GetTicks(now);
        m_offsetMs = RealMs() - double(now) * m_config.realMsPerTick;
    }

    double RealDeadline(long long due) const { return double(due) * m_config.realMsPerTick + m_offsetMs; }

    // Moves the application to the background while any reason holds, and
    // back when none does; it hears of a change only once.
    void UpdateBackground(Runner& runner) {
        // A replay is paused only by its own key: leaving the window would
        // add a background the game did not have.
        if (Replaying()) return;
        const bool away = m_pausedByKey || m_minimized || m_unfocused || m_overlay.Menu().IsOpen();
        if (away == m_background) return;
        m_background = away;
        InputEvent e;
        e.kind = away ? InputKind::Background : InputKind::Foreground;
        runner.Deliver(e);
        if (away) {
            // A touch held across the pause ends without a release: a release
            // on return would shoot where the player no longer is.
            m_input.DropTouch();
            MakePausedPicture(m_frame.data(), m_pausedByKey ? PauseCause::Key : PauseCause::Focus, m_paused);
        } else {
            // The frame timer starts again with its long first period; the
            // headless host spends one frame number on that wait, and so do we.
            runner.SkipFrame();
        }
        Render();
    }

    void Touched(Runner& runner, InputKind kind, int windowX, int windowY) {
        const Osp::Graphics::Point p = ToPicture(windowX, windowY);
        if (kind == InputKind::Move && p.x == m_lastTouch.x && p.y == m_lastTouch.y) return;
        m_lastTouch = p;
        InputEvent e;
        e.kind = kind;
        e.x = p.x;
        e.y = p.y;
        runner.Deliver(e);
    }

    void ToggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(m_window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!full) {
            SDL_SetWindowFullscreen(m_window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        // Without a window manager (or with some) the window keeps the
        // screen's size on leaving fullscreen; give it its own size back.
        const int width = m_windowedWidth, height = m_windowedHeight;
        SDL_SetWindowFullscreen(m_window.get(), 0);
        if (width > 0 && height > 0) SDL_SetWindowSize(m_window.get(), width, height);
    }

    void SwitchScale() {
        m_scale = m_scale == ScaleMode::Integer ? ScaleMode::Fill : ScaleMode::Integer;
        m_barsStale = true;
        Render();
    }

    void Act(Runner& runner, const HostInput& in) {
        InputEvent e;
        e.kind = in.input;
        if (Replaying()) {
            // The replay's own events are the only input; the player may
            // only watch, pause, go fullscreen and leave.
            if (in.action == InputAction::Quit || in.action == InputAction::Escape) runner.RequestQuit();
            if (in.action == InputAction::Fullscreen) ToggleFullscreen();
            if (in.action == InputAction::Pause) ToggleReplayPause();
            if (in.action == InputAction::Scale) SwitchScale();
            return;
        }
        switch (in.action) {
            case InputAction::None: return;
            case InputAction::Touch: Touched(runner, in.input, in.windowX, in.windowY); return;
            case InputAction::SideKey:
                if (!m_background) runner.Deliver(e);
                if (in.input != InputKind::KeyOk) ShowVolume();
                return;
            case InputAction::Quit: runner.RequestQuit(); return;
            case InputAction::Fullscreen: ToggleFullscreen(); return;
            case InputAction::Scale: SwitchScale(); return;
            case InputAction::Silent:
                e.kind = GetSilentMode() ? InputKind::SilentOff : InputKind::SilentOn;
                runner.Deliver(e);
                ShowVolume();
                return;
            case InputAction::Pause:
                m_pausedByKey = !m_pausedByKey;
                UpdateBackground(runner);
                return;
            case InputAction::Escape:
                if (!m_background && EscapeIsOkKey()) {
                    e.kind = InputKind::KeyOk;
                    runner.Deliver(e);
                    return;
                }
                [[fallthrough]];
            case InputAction::Menu:
                m_overlay.Menu().Open();
                UpdateBackground(runner);
                Render();
                return;
        }
    }

    void HandleWindow(Runner& runner, const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_MINIMIZED: m_minimized = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: m_minimized = false; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: m_unfocused = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: m_unfocused = false; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (!(SDL_GetWindowFlags(m_window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
                    m_windowedWidth = w.data1;
                    m_windowedHeight = w.data2;
                }
                m_barsStale = true;
                Render();
                return;
            case SDL_WINDOWEVENT_EXPOSED:
                m_barsStale = true;
                Render();
                return;
            default: return;
        }
        UpdateBackground(runner);
    }

    // The event just taken from the queue, then every one queued behind it.
    void HandleQueued(Runner& runner, const SDL_Event& first) {
        Handle(runner, first);
        SDL_Event event;
        while (!runner.QuitRequested() && SDL_PollEvent(&event)) Handle(runner, event);
    }

    void Handle(Runner& runner, const SDL_Event& event) {
        // A replay's clock is the script's, moved by the replay alone.
        if (!Replaying()) ClockForEvent();
        switch (event.type) {
            case SDL_WINDOWEVENT: HandleWindow(runner, event.window); break;
            default: {
                if (ComfortEvent(runner, event)) break;
                int w = 0, h = 0;
                SDL_GetWindowSize(m_window.get(), &w, &h);
                Act(runner, m_input.Read(event, !m_background, w, h));
                break;
            }
        }
        // Whatever the event asked to be drawn is drawn before the next one.
        runner.ServeFrame();
    }

    // ---- The pause menu, the volume display and the gamepad -----------------

    // The real clock in ms: the game's clock stands still between frames
    // and in the pause menu, where the bar and the pointer must still move.
    static long long Now() { return (long long)RealMs(); }

    const std::uint32_t* ComposeShown(const std::uint32_t* shown) {
        const long long now = Now();
        std::uint32_t* picture = m_overlay.Compose(m_frame.data(), shown, GetSilentMode(), now);
        m_gamepad.DrawPointer(picture, now);
        return picture;
    }

    void ShowVolume() {
        if (m_config.soundVolume) m_overlay.ShowVolume(m_config.soundVolume(), Now());
        Render();
    }

    void Choose(Runner& runner, MenuChoice choice) {
        if (choice == MenuChoice::Quit) {
            runner.RequestQuit();
        } else if (choice == MenuChoice::Resume) {
            m_overlay.Menu().Close();
            UpdateBackground(runner);
        }
        Render();
    }

    void ActPad(Runner& runner, const std::vector<PadAction>& actions) {
        for (const PadAction& a : actions) {
            HostInput in;
            switch (a.kind) {
                case PadAction::Kind::Touch:
                    if (m_overlay.Menu().IsOpen()) {
                        Choose(runner, m_overlay.Menu().Pointer(a.touch, a.at));
                    } else if (!m_background || a.touch != InputKind::Press) {
                        InputEvent e;
                        e.kind = a.touch;
                        e.x = a.at.x;
                        e.y = a.at.y;
                        m_lastTouch = a.at;
                        runner.Deliver(e);
                    }
                    break;
                case PadAction::Kind::VolumeUp:
                case PadAction::Kind::VolumeDown:
                    in.action = InputAction::SideKey;
                    in.input = a.kind == PadAction::Kind::VolumeUp ? InputKind::KeyUp : InputKind::KeyDown;
                    Act(runner, in);
                    break;
                case PadAction::Kind::OkKey:
                    in.action = InputAction::SideKey;
                    in.input = InputKind::KeyOk;
                    Act(runner, in);
                    break;
                case PadAction::Kind::Menu:
                    if (m_overlay.Menu().IsOpen()) {
                        Choose(runner, MenuChoice::Resume);
                    } else {
                        in.action = InputAction::Menu;
                        Act(runner, in);
                    }
                    break;
            }
        }
    }

    // Gamepad events, and every input while the menu is open; false for
    // what the ordinary input reader should see.
    bool ComfortEvent(Runner& runner, const SDL_Event& event) {
        std::vector<PadAction> actions;
        if (m_gamepad.Read(event, Now(), actions)) {
            ActPad(runner, actions);
            Render();
            return true;
        }
        const bool pointer = event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                             event.type == SDL_FINGERDOWN || event.type == SDL_FINGERMOTION;
        if (pointer && m_gamepad.PointerShown(Now())) {
            m_gamepad.HidePointer();
            Render();
        }
        if (!m_overlay.Menu().IsOpen()) return false;
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window.get(), &w, &h);
        const int before = m_overlay.Menu().SelectedIndex();
        const MenuChoice choice = ReadMenuEvent(m_overlay.Menu(), event, PlacePicture(m_scale, w, h), w, h);
        if (choice != MenuChoice::None || before != m_overlay.Menu().SelectedIndex()) Choose(runner, choice);
        return true;
    }

    int ComfortWait(long long now, int timeout) const {
        long long at = 0;
        if (m_overlay.NextChange(now, at)) timeout = int(std::clamp<long long>(at - now, 0, timeout));
        const int pad = m_gamepad.WaitMs(now);
        return pad >= 0 ? std::min(timeout, pad) : timeout;
    }

    void ComfortTick(Runner& runner, long long now) {
        std::vector<PadAction> actions;
        const bool pointerChanged = m_gamepad.Tick(now, actions);
        // The pad's touches are events like the mouse's: they read the time
        // of the frame they come before.
        if (!actions.empty() && !Replaying()) ClockForEvent();
        ActPad(runner, actions);
        const bool volumeShown = m_overlay.VolumeShown(now);
        if (pointerChanged || volumeShown != m_volumeWasShown) Render();
        m_volumeWasShown = volumeShown;
    }

    const RunConfig& m_config;
    bool m_opened = false;
    Osp::Sdl::Window m_window;
    Osp::Sdl::Surface m_scratch;  // only for window surfaces not in XRGB
    PictureScaler m_scaler;
    ScaleMode m_scale = ScaleMode::Integer;
    // What the window surface showed last: the bars need drawing again when
    // the surface, the picture's place or the screen (exposed) changed.
    const SDL_Surface* m_lastSurface = nullptr;
    Viewport m_lastViewport;
    bool m_barsStale = true;
    // Real ms at the frame clock's 0: a due time (scaled by realMsPerTick)
    // plus this is its deadline.
    double m_offsetMs = 0.0;
    std::vector<std::uint32_t> m_frame;   // the last frame shown
    std::vector<std::uint32_t> m_paused;  // m_frame dimmed, with PAUSED
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;
    bool m_background = false;
    bool m_pausedByKey = false;
    bool m_minimized = false;
    bool m_unfocused = false;
    bool m_replayPaused = false;
    Clock::time_point m_replayPauseStart;
    Clock::duration m_replayPausedFor = Clock::duration::zero();
    InputReader m_input;
    Osp::Graphics::Point m_lastTouch;
    Overlay m_overlay;
    Gamepad m_gamepad;
    bool m_volumeWasShown = false;
};

}  // namespace

std::unique_ptr<HostLoop> MakeWindowHost(const RunConfig& config) { return std::make_unique<WindowHost>(config); }

}  // namespace Host
}  // namespace Osp
