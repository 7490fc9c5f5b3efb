// SPDX-License-Identifier: Zlib
// The runner behind Execute, with a probe application that logs what
// reaches it: lifecycle order, frame numbering and the virtual clock of a
// headless run, scripted input, the window host's input mapping and record,
// and the failures of a run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Tarvik2Entry.h"
#include "host/HostPicture.h"
#include "host/HostRunner.h"
#include "host/HostXConnection.h"
#include "platform/OspApp.h"
#include "platform/OspHost.h"
#include "platform/OspRuntime.h"
#include "platform/OspSystem.h"
#include "platform/OspUi.h"
#include "tests/TestSupport.h"
#include "tests/XvfbDisplay.h"
#include "tests/test_app_events.h"

namespace {

using namespace Osp;
using Host::InputEvent;
using Host::InputKind;

std::vector<std::string> g_log;

long long Now() {
    long long t = 0;
    System::SystemTime::GetTicks(t);
    return t;
}

void Log(const std::string& what) { g_log.push_back(what + " @" + std::to_string(Now())); }

// Set by a test: touches at x >= 200 are taken by a screen of the probe's own.
bool g_leaveOutRightHalf = false;

// Paced like the game's form: 100 ms first, 34 ms after every expiry.
class ProbeForm : public Ui::Controls::Form,
                  public Base::Runtime::ITimerEventListener,
                  public Ui::ITouchEventListener,
                  public Ui::IKeyEventListener {
public:
    Base::result OnInitializing() override {
        Log("form init");
        AddTouchEventListener(*this);
        AddKeyEventListener(*this);
        m_timer.Construct(*this);
        m_timer.Start(100);
        return Base::E_SUCCESS;
    }
    Base::result OnTerminating() override {
        Log("form end");
        return Base::E_SUCCESS;
    }
    // Each frame fills the picture with a blue as bright as its number.
    Base::result OnDraw() override {
        Log("draw");
        Graphics::Canvas* canvas = GetCanvasN();
        canvas->Clear(Graphics::Color(0, 0, std::uint8_t(++m_draws * 10)));
        delete canvas;
        return Base::E_SUCCESS;
    }
    void OnTimerExpired(Base::Runtime::Timer& timer) override {
        timer.Start(34);
        RequestRedraw(true);
    }
    void OnTouchPressed(const Ui::Control&, const Graphics::Point& p, const Ui::TouchEventInfo&) override {
        Touch("press", p);
    }
    void OnTouchReleased(const Ui::Control&, const Graphics::Point& p, const Ui::TouchEventInfo&) override {
        Touch("release", p);
    }
    void OnTouchMoved(const Ui::Control&, const Graphics::Point& p, const Ui::TouchEventInfo&) override {
        Touch("move", p);
    }
    void OnTouchLongPressed(const Ui::Control&, const Graphics::Point&, const Ui::TouchEventInfo&) override {}
    void OnTouchDoublePressed(const Ui::Control&, const Graphics::Point&, const Ui::TouchEventInfo&) override {}
    void OnTouchFocusIn(const Ui::Control&, const Graphics::Point&, const Ui::TouchEventInfo&) override {}
    void OnTouchFocusOut(const Ui::Control&, const Graphics::Point&, const Ui::TouchEventInfo&) override {}
    void OnKeyPressed(const Ui::Control&, Ui::KeyCode code) override { Log("key " + std::to_string(code)); }
    void OnKeyReleased(const Ui::Control&, Ui::KeyCode) override {}
    void OnKeyLongPressed(const Ui::Control&, Ui::KeyCode) override {}

    Base::Runtime::Timer m_timer;
    int m_draws = 0;

private:
    void Touch(const char* what, const Graphics::Point& p) {
        Log(std::string(what) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
        if (g_leaveOutRightHalf && p.x >= 200) Host::LeaveInputOutOfRecord();
    }
};

// Set by a test before the run: what the probe does as it starts.
bool g_initSucceeds = true;
void (*g_onInit)() = nullptr;
int g_quitAtFrame = 0;
ProbeForm* g_form = nullptr;

class ProbeApp : public App::Application {
public:
    ~ProbeApp() override { Log("app deleted"); }
    bool OnAppInitializing(App::AppRegistry&) override {
        Log("app init");
        if (!g_initSucceeds) return false;
        g_form = new ProbeForm();
        g_form->Construct(Base::String(L"IDF_FORM1"));
        Ui::Controls::Frame* frame = GetAppFrame()->GetFrame();
        frame->AddControl(*g_form);
        frame->SetCurrentForm(*g_form);
        if (g_onInit) g_onInit();
        return true;
    }
    bool OnAppTerminating(App::AppRegistry&, bool) override {
        Log("app end");
        return true;
    }
    void OnForeground() override {
        Log("foreground");
        g_form->m_timer.Start(100);
    }
    void OnBackground() override {
        Log("background");
        g_form->m_timer.Cancel();
    }
    static App::Application* Create() { return new ProbeApp(); }
};

class FrameLog : public Host::IFrameObserver {
public:
    void OnFrameStarting(int frame) override { Log("frame " + std::to_string(frame)); }
    void OnFrameDrawn(int frame) override {
        if (frame == g_quitAtFrame) App::Application::GetInstance()->Terminate();
    }
};

InputEvent Event(int frame, InputKind kind, int x = 0, int y = 0) {
    InputEvent e;
    e.frame = frame;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_initSucceeds = true;
        g_onInit = nullptr;
        g_quitAtFrame = 0;
        g_form = nullptr;
        g_leaveOutRightHalf = false;
        Host::SetFrameObserver(&m_frames);
        Host::SetSilentMode(false);
    }
    void TearDown() override {
        Host::SetFrameObserver(nullptr);
        Host::ConfigureRun(Host::RunConfig());
        Host::SetSilentMode(false);
    }

    Base::result Run(const Host::RunConfig& config) {
        Host::ConfigureRun(config);
        return App::Application::Execute(&ProbeApp::Create, nullptr, 1);
    }

    FrameLog m_frames;
    tarvik_test::ScopedHome m_home;
};

TEST_F(RunnerTest, HeadlessFramesComeAtTheTimerPeriodsWithScriptedEventsBeforeTheirFrame) {
    Host::RunConfig config;
    config.headless = true;
    config.frames = 4;
    config.script = {Event(2, InputKind::Press, 10, 20), Event(2, InputKind::Move, 11, 21),
                     Event(3, InputKind::KeyUp), Event(3, InputKind::Release, 11, 21),
                     Event(4, InputKind::KeyDown)};
    ASSERT_EQ(Run(config), Base::E_SUCCESS);
    const std::vector<std::string> expected = {
        "app init @0",   "form init @0",     "frame 1 @100",    "draw @100",     "press 10 20 @134",
        "move 11 21 @134", "frame 2 @134",   "draw @134",       "key 1 @168",    "release 11 21 @168",
        "frame 3 @168",  "draw @168",        "key 2 @202",      "frame 4 @202",  "draw @202",
        "app end @202",  "form end @202",    "app deleted @202",
    };
    EXPECT_EQ(g_log, expected);
    EXPECT_FALSE(Host::IsVirtualClock()) << "the real clock is back after the run";
}

// The clock goes on by the idle step per frame number while away; the frame
// of the return is not drawn, and the next one comes 100 ms after it.
TEST_F(RunnerTest, HeadlessBackgroundSkipsFramesButNotTime) {
    Host::RunConfig config;
    config.headless = true;
    config.idleStepMs = 34;
    config.frames = 7;
    config.script = {Event(2, InputKind::Background), Event(2, InputKind::Press, 1, 1),
                     Event(4, InputKind::SilentOn), Event(5, InputKind::Foreground)};
    ASSERT_EQ(Run(config), Base::E_SUCCESS);
    const std::vector<std::string> expected = {
        "app init @0",   "form init @0",  "frame 1 @100", "draw @100",     "background @134",
        "foreground @236", "frame 6 @336", "draw @336",   "frame 7 @370",  "draw @370",
        "app end @370",  "form end @370", "app deleted @370",
    };
    EXPECT_EQ(g_log, expected) << "no touch reaches an application in the background";
    EXPECT_TRUE(Host::GetSilentMode());
}

TEST_F(RunnerTest, WithoutFramesAHeadlessRunEndsAfterTheLastScriptedFrame) {
    const struct {
        const char* name;
        std::vector<InputEvent> script;
        int lastFrame;
    } cases[] = {
        {"no script: one frame", {}, 1},
        {"script up to frame 5", {Event(3, InputKind::KeyUp), Event(5, InputKind::KeyDown)}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        Host::RunConfig config;
        config.headless = true;
        config.script = c.script;
        ASSERT_EQ(Run(config), Base::E_SUCCESS);
        int frames = 0;
        for (const std::string& line : g_log) frames += line.rfind("frame ", 0) == 0;
        EXPECT_EQ(frames, c.lastFrame);
        EXPECT_EQ(g_log[g_log.size() - 5], "frame " + std::to_string(c.lastFrame) + " @" +
                                               std::to_string(100 + 34 * (c.lastFrame - 1)));
    }
}

// Input that a screen of the application's own took (it said so while
// handling it) reached the application but stays out of the record and of
// the observer, from which the history keeps its games; the rest stays in,
// in its order.
TEST_F(RunnerTest, InputTakenByTheApplicationsOwnScreenStaysOutOfTheRecord) {
    class Heard : public FrameLog {
    public:
        void OnInputDelivered(const InputEvent& e) override { events.push_back(Host::FormatInputEvent(e)); }
        std::vector<std::string> events;
    } heard;
    Host::SetFrameObserver(&heard);
    g_leaveOutRightHalf = true;
    Host::RunConfig config;
    config.headless = true;
    config.frames = 3;
    config.script = {Event(2, InputKind::Press, 300, 20), Event(2, InputKind::Release, 300, 20),
                     Event(2, InputKind::Press, 10, 20), Event(3, InputKind::Move, 250, 21),
                     Event(3, InputKind::Release, 11, 21), Event(3, InputKind::KeyUp)};
    ASSERT_EQ(Run(config), Base::E_SUCCESS);
    const std::vector<std::string> expected = {"2 press 10 20", "3 release 11 21", "3 key up"};
    EXPECT_EQ(heard.events, expected);
    int touches = 0;
    for (const std::string& line : g_log) touches += line.rfind("press ", 0) == 0 || line.rfind("release ", 0) == 0;
    EXPECT_EQ(touches, 4) << "every touch still reaches the application";
}

TEST_F(RunnerTest, TheApplicationCanEndTheRunItself) {
    Host::RunConfig config;
    config.headless = true;
    config.frames = 50;
    g_quitAtFrame = 3;
    ASSERT_EQ(Run(config), Base::E_SUCCESS);
    EXPECT_EQ(g_log[g_log.size() - 4], "draw @168");
    EXPECT_EQ(g_log[g_log.size() - 3], "app end @168");
}

TEST_F(RunnerTest, FailuresOfARunAreReportedAsFailures) {
    Host::RunConfig headless;
    headless.headless = true;
    tarvik_test::TempDir dir;

    g_initSucceeds = false;
    EXPECT_NE(Run(headless), Base::E_SUCCESS) << "initialisation refused";
    EXPECT_EQ(g_log, (std::vector<std::string>{"app init @0", "app deleted @0"}));
    g_initSucceeds = true;

    Host::ConfigureRun(headless);
    EXPECT_NE(App::Application::Execute(nullptr, nullptr, 1), Base::E_SUCCESS) << "no factory";
    EXPECT_NE(App::Application::Execute([]() -> App::Application* { return nullptr; }, nullptr, 1),
              Base::E_SUCCESS)
        << "a factory that makes nothing";

    Host::RunConfig unwritableShot = headless;
    unwritableShot.screenshotPath = dir.File("no/such/folder/shot.png");
    EXPECT_NE(Run(unwritableShot), Base::E_SUCCESS);

    g_log.clear();
    Host::RunConfig unwritableRecord;
    unwritableRecord.recordPath = dir.File("no/such/folder/record.txt");
    EXPECT_NE(Run(unwritableRecord), Base::E_SUCCESS);
    EXPECT_TRUE(g_log.empty()) << "refused before the application starts";
}

TEST_F(RunnerTest, OspMainReturnsTheLowHalfOfAFailure) {
    // The failure comes before the game is made, so the game itself plays no part.
    Host::RunConfig config;
    tarvik_test::TempDir dir;
    config.recordPath = dir.File("missing/record.txt");
    Host::ConfigureRun(config);
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(OspMain(1, argv), int(Base::E_FAILURE & 0xFFFF));
}

TEST_F(RunnerTest, TheScreenshotIsTheLastFrame) {
    Host::RunConfig config;
    config.headless = true;
    config.frames = 3;
    tarvik_test::TempDir dir;
    config.screenshotPath = dir.File("shot.png");
    ASSERT_EQ(Run(config), Base::E_SUCCESS);
    SDL_Surface* loaded = IMG_Load(config.screenshotPath.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 400);
    EXPECT_EQ(shot->h, 240);
    const auto* pixels = static_cast<const std::uint32_t*>(shot->pixels);
    EXPECT_EQ(pixels[0], 0xFF00001Eu) << "the third frame's blue";
    EXPECT_EQ(pixels[239 * (shot->pitch / 4) + 399], 0xFF00001Eu);
    SDL_FreeSurface(shot);
}

// The window host on SDL's dummy video driver: pushed SDL events stand in
// for the player. The window is 900 x 600 (remembered size), so the picture
// sits at (50, 60) at scale 2.
TEST_F(RunnerTest, AWindowRunMapsTheMouseAndRecordsWhatThePlayerDid) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(Host::WriteWindowSize(m_home.Dir().File("window-size.txt"), 900, 600));
    g_onInit = []() {
        auto mouse = tarvik_test::PushMouse;
        auto key = tarvik_test::PushKey;
        mouse(SDL_MOUSEBUTTONDOWN, 290, 220);
        mouse(SDL_MOUSEMOTION, 291, 221);  // the same picture point: no move
        mouse(SDL_MOUSEMOTION, 2000, -40);  // outside: clamped to the edge
        mouse(SDL_MOUSEBUTTONUP, 2000, -40);
        key(SDLK_p);  // pause
        key(SDLK_UP);                          // ignored while paused
        key(SDLK_m);                           // the silent switch still works
        mouse(SDL_MOUSEBUTTONDOWN, 290, 220);  // a click resumes ...
        mouse(SDL_MOUSEBUTTONUP, 290, 220);    // ... and its release goes nowhere
        key(SDLK_KP_PLUS);
        key(SDLK_MINUS);
    };
    Host::RunConfig config;
    tarvik_test::TempDir dir;
    config.frames = 3;
    config.recordPath = dir.File("record.txt");
    config.recordComments = {"seed 5"};
    ASSERT_EQ(Run(config), Base::E_SUCCESS);

    EXPECT_EQ(ReadFile(config.recordPath),
              "# seed 5\n"
              "1 press 120 80\n"
              "1 move 399 0\n"
              "1 release 399 0\n"
              "1 background\n"
              "1 silent on\n"
              "1 foreground\n"
              "2 key up\n"
              "2 key down\n");
    std::vector<std::string> frames;
    for (const std::string& line : g_log)
        if (line.rfind("frame ", 0) == 0) frames.push_back(line.substr(0, line.find(' ', 6)));
    EXPECT_EQ(frames, (std::vector<std::string>{"frame 2", "frame 3"})) << "the return spends frame 1";
    EXPECT_TRUE(Host::GetSilentMode());
}

SDL_Event WindowChange(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event KeyPress(SDL_Keycode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    return e;
}

SDL_Event Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

std::vector<SDL_Event> g_startEvents;

// Minimising, leaving the window, the pause key and the pause menu each hold
// the application in the background; it hears of the change only when the
// first reason starts and when the last one ends. Closing the window, or Quit
// in the menu, ends it.
TEST_F(RunnerTest, WindowChangesBecomeOneBackgroundAndOneForegroundAndClosingEnds) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const struct {
        const char* name;
        std::vector<SDL_Event> events;  // then Escape, unless it ends by itself
        const char* record;
    } cases[] = {
        {"focus lost and regained",
         {WindowChange(SDL_WINDOWEVENT_FOCUS_LOST), WindowChange(SDL_WINDOWEVENT_FOCUS_GAINED)},
         "1 background\n1 foreground\n"},
        {"minimised and restored",
         {WindowChange(SDL_WINDOWEVENT_MINIMIZED), WindowChange(SDL_WINDOWEVENT_RESTORED)},
         "1 background\n1 foreground\n"},
        {"minimised and left, then restored: still away",
         {WindowChange(SDL_WINDOWEVENT_MINIMIZED), WindowChange(SDL_WINDOWEVENT_FOCUS_LOST),
          WindowChange(SDL_WINDOWEVENT_RESTORED)},
         "1 background\n"},
        {"paused, then left and back: still paused",
         {KeyPress(SDLK_p), WindowChange(SDL_WINDOWEVENT_FOCUS_LOST), WindowChange(SDL_WINDOWEVENT_FOCUS_GAINED)},
         "1 background\n"},
        {"paused and resumed", {KeyPress(SDLK_p), KeyPress(SDLK_p)}, "1 background\n1 foreground\n"},
        {"the menu opened and resumed with Escape", {KeyPress(SDLK_ESCAPE), KeyPress(SDLK_ESCAPE)},
         "1 background\n1 foreground\n"},
        {"the menu resumed with Enter on Resume", {KeyPress(SDLK_ESCAPE), KeyPress(SDLK_RETURN)},
         "1 background\n1 foreground\n"},
        {"the menu's Quit chosen with Up (round to the last row) and Enter",
         {KeyPress(SDLK_ESCAPE), KeyPress(SDLK_UP), KeyPress(SDLK_RETURN)}, "1 background\n"},
        {"How to play, a key back to the rows, then Escape resumes",
         {KeyPress(SDLK_ESCAPE), KeyPress(SDLK_DOWN), KeyPress(SDLK_RETURN), KeyPress(SDLK_SPACE), KeyPress(SDLK_ESCAPE)},
         "1 background\n1 foreground\n"},
        {"Q in the menu quits", {KeyPress(SDLK_ESCAPE), KeyPress(SDLK_q)}, "1 background\n"},
        {"Q outside the menu does nothing", {KeyPress(SDLK_q)}, ""},
        {"the menu over the paused game: closing it keeps the pause",
         {KeyPress(SDLK_p), KeyPress(SDLK_ESCAPE), KeyPress(SDLK_ESCAPE)}, "1 background\n"},
        {"the menu takes the keys: no volume step, no pause", {KeyPress(SDLK_ESCAPE), KeyPress(SDLK_UP),
         KeyPress(SDLK_p), KeyPress(SDLK_ESCAPE), KeyPress(SDLK_UP)}, "1 background\n1 foreground\n2 key up\n"},
        {"the window closed", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        g_startEvents = c.events;
        g_startEvents.push_back(Quit());
        g_onInit = []() {
            for (SDL_Event e : g_startEvents) SDL_PushEvent(&e);
        };
        Host::RunConfig config;
        tarvik_test::TempDir dir;
        config.frames = 1000;  // far more than the run may last
        config.recordPath = dir.File("record.txt");
        ASSERT_EQ(Run(config), Base::E_SUCCESS);
        EXPECT_EQ(ReadFile(config.recordPath), c.record);
        ASSERT_GE(g_log.size(), 3u);
        EXPECT_EQ(g_log[g_log.size() - 3].substr(0, 7), "app end") << "ended through the lifecycle";
        for (const std::string& line : g_log)
            EXPECT_NE(line.rfind("frame ", 0), 0u) << "nothing drawn after the end was asked for: " << line;
    }
    g_onInit = nullptr;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, int windowX, int windowY) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // Fingers come in window fractions; the +0.5 keeps them inside their pixel.
    e.tfinger.x = (windowX + 0.5f) / 900.0f;
    e.tfinger.y = (windowY + 0.5f) / 600.0f;
    return e;
}

// One finger plays, the first one down; SDL's mouse copies of fingers are
// dropped, so no touch arrives twice. The picture sits at (50, 60) at scale 2.
TEST_F(RunnerTest, TheFirstFingerDownPlaysAndMouseCopiesOfFingersAreDropped) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(Host::WriteWindowSize(m_home.Dir().File("window-size.txt"), 900, 600));
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    copy.button.x = 700;
    copy.button.y = 500;
    g_startEvents = {Finger(SDL_FINGERDOWN, 1, 290, 220),   Finger(SDL_FINGERDOWN, 2, 700, 500),
                     Finger(SDL_FINGERMOTION, 2, 710, 510), copy,
                     Finger(SDL_FINGERMOTION, 1, 250, 200), Finger(SDL_FINGERUP, 2, 710, 510),
                     Finger(SDL_FINGERUP, 1, 250, 200),     Quit()};
    g_onInit = []() {
        for (SDL_Event e : g_startEvents) SDL_PushEvent(&e);
    };
    Host::RunConfig config;
    tarvik_test::TempDir dir;
    config.frames = 1000;
    config.recordPath = dir.File("record.txt");
    ASSERT_EQ(Run(config), Base::E_SUCCESS);
    g_onInit = nullptr;
    EXPECT_EQ(ReadFile(config.recordPath), "1 press 120 80\n1 move 100 70\n1 release 100 70\n");
}

}  // namespace

// Fullscreen and back leaves the window the size it had: the size remembered
// for the next run is the windowed one, even where no window manager gives
// the old size back on leaving fullscreen (SDL's dummy video has none).
TEST_F(RunnerTest, FullscreenAndBackKeepsTheWindowedSizeForTheNextRun) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string sizeFile = m_home.Dir().File("window-size.txt");
    const struct {
        const char* name;
        SDL_Keycode leave;
        bool switchScale;  // F10 while fullscreen
        Host::ScaleMode kept;
    } cases[] = {
        {"F11 twice", SDLK_F11, false, Host::ScaleMode::Integer},
        {"F11, then Alt+Enter", SDLK_RETURN, false, Host::ScaleMode::Integer},
        {"F11, F10, F11: the mode is kept with the size", SDLK_F11, true, Host::ScaleMode::Fill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Host::WriteWindowSize(sizeFile, 900, 600));
        g_startEvents = {KeyPress(SDLK_F11)};
        if (c.switchScale) g_startEvents.push_back(KeyPress(SDLK_F10));
        g_startEvents.push_back(KeyPress(c.leave));
        g_startEvents.back().key.keysym.mod = (c.leave == SDLK_RETURN) ? KMOD_LALT : KMOD_NONE;
        g_startEvents.push_back(Quit());
        g_onInit = []() {
            for (SDL_Event e : g_startEvents) SDL_PushEvent(&e);
        };
        Host::RunConfig config;
        config.frames = 1000;
        ASSERT_EQ(Run(config), Base::E_SUCCESS);
        int w = 0, h = 0;
        Host::ScaleMode mode = Host::ScaleMode::Integer;
        ASSERT_TRUE(Host::ReadWindowSize(sizeFile, w, h, mode));
        EXPECT_EQ(w, 900);
        EXPECT_EQ(h, 600);
        EXPECT_EQ(mode, c.kept);
    }
    g_onInit = nullptr;
}

namespace {

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

// An environment variable set (or, with null, unset) for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1);
        else unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// A program run for the scope, ended with SIGTERM.
class ScopedChild {
public:
    ~ScopedChild() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    bool Start(std::vector<std::string> command) {
        std::vector<char*> argv;
        for (std::string& c : command) argv.push_back(c.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const bool ok = posix_spawnp(&m_pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&quiet);
        if (!ok) m_pid = 0;
        // A program that is not there ends at once with 127.
        int status = 0;
        if (ok && waitpid(m_pid, &status, WNOHANG) == m_pid) m_pid = 0;
        SDL_Delay(100);
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) m_pid = 0;
        return m_pid > 0;
    }

private:
    pid_t m_pid = 0;
};

// The window's size three ways: as the X server has it, as SDL has it, and
// the surface the picture is drawn into.
struct WindowSizes {
    int xWidth = 0, xHeight = 0, sdlWidth = 0, sdlHeight = 0, surfaceWidth = 0, surfaceHeight = 0;
};

WindowSizes MeasureTheWindow() {
    WindowSizes s;
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    if (!window) return s;
    Host::XWindowSize(window, s.xWidth, s.xHeight);
    SDL_GetWindowSize(window, &s.sdlWidth, &s.sdlHeight);
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        s.surfaceWidth = surface->w;
        s.surfaceHeight = surface->h;
    }
    return s;
}

// F11 at the start, measured at frame 8; F11 again, measured at frame 16.
WindowSizes g_full, g_back;
class FullscreenProbe : public Host::IFrameObserver {
public:
    void OnFrameStarting(int) override {}
    void OnFrameDrawn(int frame) override {
        if (frame == 8) {
            g_full = MeasureTheWindow();
            SDL_Event e = KeyPress(SDLK_F11);
            SDL_PushEvent(&e);
        } else if (frame == 16) {
            g_back = MeasureTheWindow();
            App::Application::GetInstance()->Terminate();
        }
    }
};

// Whether a window manager that takes fullscreen requests has come up on
// the display, asked through a window of its own.
bool ManagerUp() {
    const bool quietLeaks = __lsan_disable && __lsan_enable;
    if (quietLeaks) __lsan_disable();
    struct Enable {
        bool on;
        ~Enable() {
            if (on) __lsan_enable();
        }
    } enable{quietLeaks};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
    const bool up = w && Host::XWindowManagerMakesFullscreen(w);
    if (w) SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return up;
}

}  // namespace

// Fullscreen on a real X display, with and without a window manager: the
// window takes the screen's size (the manager's doing, or the host's when
// there is none), the picture is drawn into a surface of the window's real
// size, and leaving gives the window its own size back.
TEST_F(RunnerTest, FullscreenTakesTheScreenWithOrWithoutAWindowManager) {
    tarvik_test::ScopedXvfb xvfb;
    std::string why;
    const std::string display = xvfb.Start(why, "1280x1024x24");
    if (display.empty()) GTEST_SKIP() << "no Xvfb: " << why;
    ScopedEnv displayEnv("DISPLAY", display.c_str());
    ScopedEnv videoEnv("SDL_VIDEODRIVER", nullptr);
    const std::string sizeFile = m_home.Dir().File("window-size.txt");
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "with a window manager (openbox)" : "without a window manager");
        ScopedChild openbox;
        if (manager) {
            if (!openbox.Start({"openbox"})) GTEST_SKIP() << "no openbox (tools/install-deps.sh installs it)";
            for (int i = 0; i < 100 && !ManagerUp(); ++i) SDL_Delay(50);
            ASSERT_TRUE(ManagerUp()) << "openbox did not come up";
        } else {
            ASSERT_FALSE(ManagerUp());
        }
        ASSERT_TRUE(Host::WriteWindowSize(sizeFile, 900, 600));
        g_full = g_back = WindowSizes();
        g_startEvents = {KeyPress(SDLK_F11)};
        g_onInit = []() {
            for (SDL_Event e : g_startEvents) SDL_PushEvent(&e);
        };
        FullscreenProbe probe;
        Host::SetFrameObserver(&probe);
        Host::RunConfig config;
        config.frames = 100;
        // The X libraries and the D-Bus connection SDL opens beside them
        // keep allocations until the process ends; not ours to free (the
        // same run on the dummy driver, above, still reports every leak).
        const bool quietLeaks = __lsan_disable && __lsan_enable;
        if (quietLeaks) __lsan_disable();
        const Base::result ran = Run(config);
        if (quietLeaks) __lsan_enable();
        ASSERT_EQ(ran, Base::E_SUCCESS);
        Host::SetFrameObserver(&m_frames);
        g_onInit = nullptr;
        EXPECT_EQ(g_full.xWidth, 1280);
        EXPECT_EQ(g_full.xHeight, 1024);
        EXPECT_EQ(g_full.surfaceWidth, g_full.xWidth) << "a picture as wide as the window";
        EXPECT_EQ(g_full.surfaceHeight, g_full.xHeight);
        EXPECT_EQ(g_full.sdlWidth, g_full.xWidth);
        EXPECT_EQ(g_back.xWidth, 900);
        EXPECT_EQ(g_back.xHeight, 600);
        EXPECT_EQ(g_back.surfaceWidth, 900);
        EXPECT_EQ(g_back.surfaceHeight, 600);
    }
}
