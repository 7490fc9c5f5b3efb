// SPDX-License-Identifier: Zlib
// HostWeb.cpp: the host in a browser tab (emscripten). The page's frame
// callback drives the loop: each call reads the queued input, and when the
// frame timer is due, fires it and serves the frame. Nothing blocks and
// nothing sleeps, since a page that does freezes. The picture is 400 x 240 on
// the canvas; the page scales the canvas (tarvik.js), so window points are
// picture points. Page visibility is the background; the browser starts the
// sound on the first gesture.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "HostInput.h"
#include "HostOverlay.h"
#include "HostRunner.h"
#include "HostWindow.h"
#include "OspHost.h"
#include "OspLog.h"
#include "OspSystem.h"
#include "SdlHandles.h"

// web/tarvik-lib.js: keeps the helpers SDL's audio needs in the build.
extern "C" void tarvik_keep_sdl_helpers();

namespace Osp {
namespace Host {
namespace {

// A frame more than this late moves the frame clock on rather than running
// frames back to back to catch up (a tab that was busy, a slow phone).
constexpr double kMaxLateMs = 100.0;

double RealMs() { return emscripten_get_now(); }

class WebHost : public HostLoop, public IDisplay {
public:
    explicit WebHost(const RunConfig& config) : m_config(config) {
        m_frame.assign(std::size_t(kPictureWidth) * kPictureHeight, 0xFF000000u);
    }

    bool Open() override {
        tarvik_keep_sdl_helpers();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Osp::Log::Say("video", "cannot start the canvas (%s)", SDL_GetError());
            return false;
        }
        UseVirtualClock(0);
        m_offsetMs = RealMs();
        m_window.reset(SDL_CreateWindow(m_config.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        kPictureWidth, kPictureHeight, 0));
        if (!m_window || !SDL_GetWindowSurface(m_window.get())) {
            Osp::Log::Say("video", "cannot draw on the canvas (%s)", SDL_GetError());
            return false;
        }
        SetDisplay(this);
        return true;
    }

    void Present(const std::uint32_t* pixels, int width, int height) override {
        if (width != kPictureWidth || height != kPictureHeight) return;
        std::copy(pixels, pixels + m_frame.size(), m_frame.begin());
        Render();
    }

    // Never returns: the browser calls Tick from here on, and the run's
    // state (the runner, main's locals) stays where it is on the stack.
    void Loop(Runner& runner) override {
        m_runner = &runner;
        Render();
        emscripten_set_main_loop_arg(&WebHost::TickOf, this, 0, 1);
    }

    void Close() override {
        SetDisplay(nullptr);
        m_window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        UseRealClock();
    }

private:
    static void TickOf(void* self) { static_cast<WebHost*>(self)->Tick(); }

    void Tick() {
        Runner& runner = *m_runner;
        SDL_Event event;
        while (!runner.QuitRequested() && SDL_PollEvent(&event)) Handle(runner, event);
        long long due = 0;
        // One frame per call at most: the game's period (34 ms) is longer
        // than the page's (16.7 ms at 60 Hz), so a due frame never waits
        // more than one callback.
        if (!runner.QuitRequested() && GetNextTimerDue(due)) {
            const double late = RealMs() - RealDeadline(due);
            if (late >= 0) Expire(runner, due, late);
        }
        const long long now = Now();
        const bool volumeShown = m_overlay.VolumeShown(now);
        if (volumeShown != m_volumeWasShown) Render();
        m_volumeWasShown = volumeShown;
        if (runner.QuitRequested() || runner.PastLastFrame()) End();
    }

    // The page cannot close itself: the loop stops and the page says so.
    void End() {
        emscripten_cancel_main_loop();
        EM_ASM({
            if (Module.onGameEnded) Module.onGameEnded();
        });
    }

    static long long Now() { return (long long)RealMs(); }
    double RealDeadline(long long due) const { return double(due) * m_config.realMsPerTick + m_offsetMs; }

    static void ClockTo(long long due) {
        long long now = 0;
        Osp::System::SystemTime::GetTicks(now);
        if (due > now) AdvanceVirtualClock(due - now);
    }

    void Expire(Runner& runner, long long due, double lateMs) {
        if (lateMs > kMaxLateMs) m_offsetMs += lateMs;
        ClockTo(due);
        if (FireNextDueTimer(due)) runner.ServeFrame();
    }

    // As in the window: an event reads the time of the frame it comes
    // before; with no timer running the clock stands still.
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

    void Render() {
        if (!m_window) return;
        SDL_Surface* surface = SDL_GetWindowSurface(m_window.get());
        if (!surface || surface->w != kPictureWidth || surface->h != kPictureHeight) return;
        const std::uint32_t* shown = m_background ? m_paused.data() : m_frame.data();
        const std::uint32_t* picture = m_overlay.Compose(m_frame.data(), shown, GetSilentMode(), Now());
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        // The canvas surface is 32-bit XRGB, as the picture's words are.
        for (int y = 0; y < kPictureHeight; ++y)
            std::memcpy(static_cast<char*>(surface->pixels) + std::size_t(y) * surface->pitch,
                        picture + std::size_t(y) * kPictureWidth, std::size_t(kPictureWidth) * 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(m_window.get());
    }

    void UpdateBackground(Runner& runner) {
        const bool away = m_hidden || m_pausedByKey || m_overlay.Menu().IsOpen();
        if (away == m_background) return;
        m_background = away;
        InputEvent e;
        e.kind = away ? InputKind::Background : InputKind::Foreground;
        runner.Deliver(e);
        if (away) {
            m_input.DropTouch();
            MakePausedPicture(m_frame.data(), m_pausedByKey ? PauseCause::Key : PauseCause::Focus, m_paused);
        } else {
            // The same frame number the window and headless hosts spend on
            // the long first period after a return.
            runner.SkipFrame();
        }
        Render();
    }

    void Touched(Runner& runner, InputKind kind, int x, int y) {
        const Osp::Graphics::Point p = WindowToPicture(Viewport{}, x, y);
        if (kind == InputKind::Move && p.x == m_lastTouch.x && p.y == m_lastTouch.y) return;
        m_lastTouch = p;
        InputEvent e;
        e.kind = kind;
        e.x = p.x;
        e.y = p.y;
        runner.Deliver(e);
    }

    void ShowVolume() {
        if (m_config.soundVolume) m_overlay.ShowVolume(m_config.soundVolume(), Now());
        Render();
    }

    void Act(Runner& runner, const HostInput& in) {
        InputEvent e;
        e.kind = in.input;
        switch (in.action) {
            case InputAction::None:
            case InputAction::Quit:  // a tab is closed by the browser, not by the game
            case InputAction::Scale:  // the page's own button (tarvik.js)
            case InputAction::Fullscreen: return;
            case InputAction::Touch: Touched(runner, in.input, in.windowX, in.windowY); return;
            case InputAction::SideKey:
                if (!m_background) runner.Deliver(e);
                if (in.input != InputKind::KeyOk) ShowVolume();
                return;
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
                return;
        }
    }

    void Handle(Runner& runner, const SDL_Event& event) {
        ClockForEvent();
        if (m_overlay.Menu().IsOpen()) {
            const MenuChoice choice = ReadMenuEvent(m_overlay.Menu(), event, Viewport{}, kPictureWidth, kPictureHeight);
            if (choice == MenuChoice::Quit) {
                runner.RequestQuit();
            } else if (choice == MenuChoice::Resume) {
                m_overlay.Menu().Close();
                UpdateBackground(runner);
            }
            Render();
        } else if (event.type == SDL_WINDOWEVENT) {
            // The tab hidden or shown; losing the focus alone (the address
            // bar, another window beside it) leaves the game running.
            if (event.window.event == SDL_WINDOWEVENT_HIDDEN) m_hidden = true;
            if (event.window.event == SDL_WINDOWEVENT_SHOWN) m_hidden = false;
            UpdateBackground(runner);
        } else {
            Act(runner, m_input.Read(event, !m_background, kPictureWidth, kPictureHeight));
        }
        runner.ServeFrame();
    }

    const RunConfig& m_config;
    Runner* m_runner = nullptr;
    Osp::Sdl::Window m_window;
    InputReader m_input;
    Overlay m_overlay;
    std::vector<std::uint32_t> m_frame;
    std::vector<std::uint32_t> m_paused;
    Osp::Graphics::Point m_lastTouch{-1, -1};
    double m_offsetMs = 0;
    bool m_hidden = false;
    bool m_pausedByKey = false;
    bool m_background = false;
    bool m_volumeWasShown = false;
};

}  // namespace

std::unique_ptr<HostLoop> MakeWindowHost(const RunConfig& config) { return std::make_unique<WebHost>(config); }

}  // namespace Host
}  // namespace Osp
