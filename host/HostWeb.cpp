// SPDX-License-Identifier: Zlib
// HostWeb.cpp: the host in a browser tab (emscripten), a thin shell around
// what every host shares: the pacer says when the next frame is due and the
// input route turns input into touches, keys and pauses. The page's frame
// callback drives the loop: each call reads the queued input and, when the
// pacer says a frame is due, runs it. Nothing blocks and nothing sleeps, since
// a page that does freezes. The picture is 400 x 240 on the canvas, which the
// page scales (tarvik-page.js), so SDL's window points are picture points.
// A hidden page is the background, held there as the pause key holds it
// until the player clicks or presses P; the browser starts the sound on the
// first gesture. Headless runs take the headless host, as on the desktop;
// with TARVIK_PRESENT_CHECK set (the page's ?presentcheck) they also put every
// frame on the canvas the way the page's host does, and the page compares the
// canvas with the whole frame after each one (web/test/exact.test.cjs).
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/HostInput.h"
#include "host/HostInputMap.h"
#include "host/HostLoop.h"
#include "host/HostOverlay.h"
#include "host/HostPacer.h"
#include "host/HostPicture.h"
#include "host/HostRunner.h"
#include "platform/OspHost.h"
#include "platform/OspLog.h"
#include "platform/SdlHandles.h"

// web/tarvik-lib.js: keeps the helpers SDL's audio needs in the build.
extern "C" void tarvik_keep_sdl_helpers();
// web/tarvik-lib.js: rows from..to-1 of a picture of 0xAARRGGBB words onto the
// page's canvas; and, for the test, the canvas compared with a whole picture.
extern "C" void tarvik_put_rows(const void* pixels, int width, int height, int from, int to);
extern "C" void tarvik_check_canvas(const void* pixels, int width, int height);
// web/tarvik-lib.js: the page's audio told, after each call of the loop,
// whether SDL's device has anything to play.
extern "C" void tarvik_audio_idle(int idle);

namespace Osp {
namespace Host {
namespace {

double RealMs() { return emscripten_get_now(); }
long long Now() { return (long long)RealMs(); }

// The canvas as the page shows it: only the rows that changed since the
// picture put last go to it, each run of them with one putImageData (which
// turns the words into the canvas's R, G, B, A bytes on the way); nothing at
// all when the picture is the same.
class CanvasRows {
public:
    // Puts `picture` (with its decoration, or none); gives the picture shown.
    const std::uint32_t* Show(const std::uint32_t* picture, const ShownPicture::Decoration* decoration) {
        const std::uint32_t* shown = m_shown.Take(picture, decoration, m_changed);
        for (const RowSpan& rows : m_changed) tarvik_put_rows(shown, kPictureWidth, kPictureHeight, rows.from, rows.to);
        return shown;
    }
    // The last picture put, without its decoration.
    const std::uint32_t* Bare() const { return m_shown.Bare(); }

private:
    ShownPicture m_shown;
    std::vector<RowSpan> m_changed;
};

class WebHost : public HostLoop, public IDisplay, public IRouteShell {
public:
    explicit WebHost(const RunConfig& config)
        : m_pacer(config.realMsPerTick, config.idleStepMs, config.script),
          m_route(!config.script.empty(), m_overlay, *this, config.soundVolume),
          m_title(config.title) {
        m_frame.assign(std::size_t(kPictureWidth) * kPictureHeight, 0xFF000000u);
    }

    bool Open() override {
        tarvik_keep_sdl_helpers();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Osp::Log::Say("video", "cannot start the canvas (%s)", SDL_GetError());
            return false;
        }
        // The frame clock starts here, as in the window: the game reads the
        // frame timer's due times, not the page's clock.
        UseVirtualClock(0);
        m_pacer.Start(RealMs());
        m_window.reset(SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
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
        // Not copied: the redraw keeps the rows that changed.
        m_incoming = pixels;
        Redraw();
        m_incoming = nullptr;
        if (!m_firstShown) {
            m_firstShown = true;
            EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
        }
    }

    // Never returns: the browser calls Tick from here on, and the run's
    // state (the runner, main's locals) stays where it is on the stack.
    void Loop(Runner& runner) override {
        m_runner = &runner;
        if (m_pacer.Replaying()) m_pacer.Start(RealMs());
        Redraw();
        emscripten_set_main_loop_arg(&WebHost::TickOf, this, 0, 1);
    }

    void Close() override {
        SetDisplay(nullptr);
        m_window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        UseRealClock();
    }

    // ---- What the route asks of the shell --------------------------------

    // The page's own buttons do these (tarvik-page.js); the keys ask the page.
    void ToggleFullscreen() override { EM_ASM({ if (Module.toggleFullscreen) Module.toggleFullscreen(); }); }
    void SwitchScale() override { EM_ASM({ if (Module.switchScale) Module.switchScale(); }); }

    void ToggleReplayPause() override {
        if (m_pacer.Held()) m_pacer.Release(RealMs());
        else m_pacer.Hold(RealMs());
    }

    // Only the rows that changed since the picture shown last go to the
    // canvas, each run of them with one putImageData; nothing at all when
    // the picture is the same.
    void Redraw() override {
        if (!m_window) return;
        m_overlay.SetButtonsShown(!m_pacer.Replaying() && !m_route.InBackground() && ScreenButtonsWanted());
        const bool muted = GetSilentMode();
        // Nothing over the frame but the on-screen buttons (which show the
        // sound switch): drawn in their rows over the shown copy, as the
        // window does, with no copy of the whole frame.
        const bool over = m_route.InBackground() || m_overlay.Menu().IsOpen() || m_overlay.VolumeShown(Now());
        const bool plain = !over && (m_overlay.ButtonsShown() || !muted);
        const std::uint32_t* frame = LastFrame();
        if (plain) {
            const ShownPicture::Decoration buttons{
                RowSpan{Overlay::ButtonsTop(), Overlay::ButtonsBottom()}, muted ? 2 : 1,
                [this, muted](std::uint32_t* p) { m_overlay.DrawButtonsOver(p, muted); }};
            m_canvas.Show(frame, m_overlay.ButtonsShown() ? &buttons : nullptr);
        } else {
            // Something goes over the frame or in its place: the frame is
            // kept apart from the picture shown.
            if (frame != m_frame.data()) std::copy(frame, frame + m_frame.size(), m_frame.begin());
            const std::uint32_t* shown = m_route.InBackground() ? m_paused.data() : m_frame.data();
            m_canvas.Show(m_overlay.Compose(m_frame.data(), shown, muted, Now()), nullptr);
        }
        m_frameIsShown = plain;
    }

    void BackgroundChanged(bool away, PauseCause cause) override {
        if (away) {
            if (m_route.TakeDroppedTouch()) m_input.DropTouch();
            MakePausedPicture(LastFrame(), cause, m_paused);
        }
        Redraw();
    }

private:
    // The game's last frame: the one being presented, else the copy of what
    // the canvas shows while that is the bare frame, else the frame kept apart.
    const std::uint32_t* LastFrame() const {
        if (m_incoming) return m_incoming;
        return m_frameIsShown ? m_canvas.Bare() : m_frame.data();
    }

    static void TickOf(void* self) { static_cast<WebHost*>(self)->Tick(); }

    // An audio device is open and none plays: the mixer pauses its device
    // while no clip plays (and the mixer's is the only one this opens).
    static bool AudioIdle() {
        bool open = false;
        for (SDL_AudioDeviceID id = 1; id <= 16; ++id) {
            const SDL_AudioStatus status = SDL_GetAudioDeviceStatus(id);
            if (status == SDL_AUDIO_PLAYING) return false;
            if (status == SDL_AUDIO_PAUSED) open = true;
        }
        return open;
    }

    // One call of the page's loop: what came first goes first, then the
    // frame, if one is due; then the next call is timed for the next frame's
    // deadline. The browser's frame callback would come at 60 Hz, twice a
    // game frame, each time with a page update of its own; a timer wakes the
    // page once a frame, and the canvas put shows at the screen's next
    // refresh all the same. Input waits for the call before its frame, where
    // the game would have read it anyway.
    void Tick() {
        const double tickStart = RealMs();
        Runner& runner = *m_runner;
        SDL_Event event;
        while (!runner.QuitRequested() && SDL_PollEvent(&event)) Handle(runner, event);
        // A frame within a millisecond of its deadline runs now: the
        // browser's timers count whole milliseconds, rounded down, and waking
        // again for the rest would cost a second call.
        double wait = 0;
        if (!runner.QuitRequested() && m_pacer.UntilDue(RealMs(), wait) && wait <= kEarlyMs) {
            const double start = RealMs();
            m_pacer.RunDue(runner, start);
            // What a frame costs, for the page's benchmark (make bench-web).
            EM_ASM({ if (Module.onFrameTimed) Module.onFrameTimed($0); }, RealMs() - start);
        }
        const bool volumeShown = m_overlay.VolumeShown(Now());
        if (volumeShown != m_volumeWasShown) Redraw();
        m_volumeWasShown = volumeShown;
        tarvik_audio_idle(AudioIdle() ? 1 : 0);
        if (runner.QuitRequested() || runner.PastLastFrame()) {
            End();
            return;
        }
        // Nothing due until an event comes (the background, a held replay):
        // a look at the queue at the browser's usual pace.
        double next = kIdlePollMs;
        if (m_pacer.UntilDue(RealMs(), wait)) next = std::min(std::max(wait, 0.0), kIdlePollMs * 4);
        // The delay counts from the start of this call.
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, int(std::ceil(RealMs() - tickStart + next)));
    }
    static constexpr double kIdlePollMs = 16.0;
    static constexpr double kEarlyMs = 1.0;

    // A page cannot close itself: the loop stops and the page says so.
    void End() {
        emscripten_cancel_main_loop();
        EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
    }

    void Handle(Runner& runner, const SDL_Event& event) {
        m_pacer.BeforeEvent(RealMs());
        if (event.type == SDL_WINDOWEVENT) {
            // The page hidden or shown. Losing the focus alone (the address
            // bar, a window beside the browser) leaves the game running.
            if (event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                m_route.HoldPause(runner);
                m_route.SetAway(runner, true, false);
            }
            if (event.window.event == SDL_WINDOWEVENT_SHOWN) m_route.SetAway(runner, false, false);
        } else if (m_route.MenuOpen() && !m_pacer.Replaying()) {
            const int before = m_overlay.Menu().SelectedIndex();
            const MenuChoice choice = ReadMenuEvent(m_overlay.Menu(), event, Viewport{}, kPictureWidth, kPictureHeight);
            if (choice != MenuChoice::None || before != m_overlay.Menu().SelectedIndex()) m_route.Choose(runner, choice);
        } else {
            const HostInput in = m_input.Read(event, m_route.AcceptsTouch(), kPictureWidth, kPictureHeight);
            m_route.Act(runner, in, Now());
        }
        runner.ServeFrame();
    }

    Pacer m_pacer;
    Overlay m_overlay;
    InputRoute m_route;
    std::string m_title;
    Runner* m_runner = nullptr;
    Osp::Sdl::Window m_window;
    InputReader m_input;
    std::vector<std::uint32_t> m_frame;
    std::vector<std::uint32_t> m_paused;
    CanvasRows m_canvas;  // what the canvas shows
    const std::uint32_t* m_incoming = nullptr;  // the frame being presented, during Present
    bool m_frameIsShown = false;  // the canvas shows the last frame, bare
    bool m_volumeWasShown = false;
    bool m_firstShown = false;
};

}  // namespace

// The headless run that also puts each frame on the canvas as the page's
// host does, and has the page compare the canvas with that whole frame.
class PresentCheckHost : public HostLoop, public IDisplay {
public:
    explicit PresentCheckHost(std::unique_ptr<HostLoop> headless) : m_headless(std::move(headless)) {}

    bool Open() override {
        if (!m_headless->Open()) return false;
        SetDisplay(this);
        return true;
    }
    void Loop(Runner& runner) override { m_headless->Loop(runner); }
    void Close() override {
        SetDisplay(nullptr);
        m_headless->Close();
    }
    void Present(const std::uint32_t* pixels, int width, int height) override {
        if (width != kPictureWidth || height != kPictureHeight) return;
        m_canvas.Show(pixels, nullptr);
        tarvik_check_canvas(pixels, width, height);
    }

private:
    std::unique_ptr<HostLoop> m_headless;
    CanvasRows m_canvas;
};

std::unique_ptr<HostLoop> MakeHost(const RunConfig& config) {
    if (config.headless && std::getenv("TARVIK_PRESENT_CHECK"))
        return std::make_unique<PresentCheckHost>(MakeHeadlessHost(config));
    if (config.headless) return MakeHeadlessHost(config);
    return std::make_unique<WebHost>(config);
}

}  // namespace Host
}  // namespace Osp

// The page covers the game with something of its own (a board's replay
// playing over it): the game goes to the background as when the page is
// hidden, paused and silent, and comes back when it is uncovered.
extern "C" EMSCRIPTEN_KEEPALIVE void tarvik_page_covered(int covered) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = covered ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN;
    SDL_PushEvent(&event);
}
