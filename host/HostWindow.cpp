// SPDX-License-Identifier: Zlib
// HostWindow.cpp: the window host on SDL2 video. It shows the frame's
// current form scaled up in a resizable window, turns the mouse, fingers and
// keys into the phone's touches and side keys, and turns minimising, leaving
// the window and the pause key into background and foreground.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostGamepad.h"
#include "HostInput.h"
#include "HostOverlay.h"
#include "HostRunner.h"
#include "HostWindow.h"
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
constexpr int kMinWindowWidth = kPictureWidth / 2;
constexpr int kMinWindowHeight = kPictureHeight / 2;
constexpr int kPicturePitchBytes = kPictureWidth * 4;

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
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        int width = 0, height = 0;
        InitialSize(width, height);
        m_windowedWidth = width;
        m_windowedHeight = height;
        m_window.reset(SDL_CreateWindow(m_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_RESIZABLE));
        if (!m_window) return Fail("cannot open a window");
        SDL_SetWindowMinimumSize(m_window.get(), kMinWindowWidth, kMinWindowHeight);
        SetIcon();
        m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, 0));
        if (!m_renderer) m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!m_renderer) return Fail("cannot draw in the window");
        m_texture.reset(SDL_CreateTexture(m_renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          kPictureWidth, kPictureHeight));
        if (!m_texture) return Fail("cannot make the window's picture");
        // A replay runs on the virtual clock like a headless run, so that it
        // reaches every frame exactly as it was played.
        if (Replaying()) UseVirtualClock(0);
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
            long long now = 0;
            Osp::System::SystemTime::GetTicks(now);
            long long due = 0;
            int timeout = kMaxWaitMs;
            if (GetNextTimerDue(due)) timeout = int(std::clamp<long long>(due - now, 0, kMaxWaitMs));
            timeout = ComfortWait(now, timeout);
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, timeout)) {
                Handle(runner, event);
                while (!runner.QuitRequested() && SDL_PollEvent(&event)) Handle(runner, event);
            }
            Osp::System::SystemTime::GetTicks(now);
            ComfortTick(runner, now);
            while (!runner.QuitRequested() && !runner.PastLastFrame() && FireNextDueTimer(now)) runner.ServeFrame();
        }
    }

    void Close() override {
        if (Replaying() && IsVirtualClock()) UseRealClock();
        SetDisplay(nullptr);
        m_gamepad.Close();
        const std::string file = WindowSizeFile();
        if (m_opened && !file.empty() && !WriteWindowSize(file, m_windowedWidth, m_windowedHeight))
            Osp::Log::Say("host", "cannot keep the window size in %s", file.c_str());
        m_texture.reset();
        m_renderer.reset();
        m_window.reset();
        m_opened = false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
        if (!file.empty() && ReadWindowSize(file, w, h)) {
            width = std::min(w, std::max(usable.w, kMinWindowWidth));
            height = std::min(h, std::max(usable.h, kMinWindowHeight));
        }
    }

    void SetIcon() {
        std::string path;
        if (m_config.iconPath.empty() || !ResolvePath(Osp::Base::String(m_config.iconPath.c_str()), path)) return;
        // The icon is a nicety: without the file the window keeps the default one.
        if (Osp::Sdl::Surface icon{IMG_Load(path.c_str())}) SDL_SetWindowIcon(m_window.get(), icon.get());
    }

    void Render() {
        if (!m_renderer || !m_texture) return;
        const std::uint32_t* picture = ComposeShown(m_background ? m_paused.data() : m_frame.data());
        SDL_UpdateTexture(m_texture.get(), nullptr, picture, kPicturePitchBytes);
        SDL_SetRenderDrawColor(m_renderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(m_renderer.get());
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(m_renderer.get(), &outW, &outH);
        const Viewport v = FitPicture(outW, outH);
        const SDL_Rect dest{v.x, v.y, v.width, v.height};
        SDL_RenderCopy(m_renderer.get(), m_texture.get(), nullptr, &dest);
        SDL_RenderPresent(m_renderer.get());
    }

    Osp::Graphics::Point ToPicture(int windowX, int windowY) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window.get(), &w, &h);
        return WindowToPicture(FitPicture(w, h), windowX, windowY);
    }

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

    void Act(Runner& runner, const HostInput& in) {
        InputEvent e;
        e.kind = in.input;
        if (Replaying()) {
            // The replay's own events are the only input; the player may
            // only watch, pause, go fullscreen and leave.
            if (in.action == InputAction::Quit || in.action == InputAction::Escape) runner.RequestQuit();
            if (in.action == InputAction::Fullscreen) ToggleFullscreen();
            if (in.action == InputAction::Pause) ToggleReplayPause();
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
                Render();
                return;
            case SDL_WINDOWEVENT_EXPOSED: Render(); return;
            default: return;
        }
        UpdateBackground(runner);
    }

    void Handle(Runner& runner, const SDL_Event& event) {
        switch (event.type) {
            case SDL_WINDOWEVENT: HandleWindow(runner, event.window); break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: Render(); break;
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

    static long long Now() {
        long long now = 0;
        Osp::System::SystemTime::GetTicks(now);
        return now;
    }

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
        const MenuChoice choice = ReadMenuEvent(m_overlay.Menu(), event, FitPicture(w, h), w, h);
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
        ActPad(runner, actions);
        const bool volumeShown = m_overlay.VolumeShown(now);
        if (pointerChanged || volumeShown != m_volumeWasShown) Render();
        m_volumeWasShown = volumeShown;
    }

    const RunConfig& m_config;
    bool m_opened = false;
    // Declared in the order they are made: each goes before what it was made from.
    Osp::Sdl::Window m_window;
    Osp::Sdl::Renderer m_renderer;
    Osp::Sdl::Texture m_texture;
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
