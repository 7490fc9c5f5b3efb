// SPDX-License-Identifier: Zlib
// HostRunner.h: the runner behind Osp::App::Application::Execute and the two
// hosts it can run on (a window, or headless on a virtual clock).
//
// Setup (before Execute): ConfigureRun picks the host and its inputs and
// outputs; SetFrameObserver gets a call around every frame the runner draws.
//
// Frames: the runner draws a frame whenever a redraw request is pending after
// an event or a timer expiry. Frames are numbered from 1; the picture the
// application draws itself while it starts is not one of them. Headless, the
// frame number is a step of the virtual clock (the next timer's due time, or
// the idle step while none is pending); in a window it counts the frames drawn, skipping one number
// at every return to the foreground, so that the two agree.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/HostPicture.h"  // ScaleMode
#include "host/HostScript.h"
#include "platform/OspApp.h"
#include "platform/OspHost.h"
#include "platform/OspIoFile.h"

namespace Osp {
namespace Host {

class HostLoop;
struct RunConfig;
// The host a run takes, made for its configuration.
using HostMaker = std::unique_ptr<HostLoop> (*)(const RunConfig& config);
// Writes width x height 0xAARRGGBB pixels (pitch = width) to a file; false
// with a reason when it cannot.
using PictureWriter = bool (*)(const std::string& path, const std::uint32_t* pixels, int width, int height,
                               std::string& reason);

struct RunConfig {
    bool headless = false;
    // Who runs the loop and who writes the screenshot. ConfigureRun fills
    // in the program's own where they are unset; ConfigureRunOn takes them
    // as they are (a run without a host fails, a screenshot without a
    // writer is not written).
    HostMaker host = nullptr;
    PictureWriter savePicture = nullptr;
    std::string title;     // the window's title
    std::string iconPath;  // the window's icon, a framework path ("/Res/..."); empty: the desktop's default
    // Headless: how far the virtual clock moves per frame number while no
    // timer is pending (in the background), so that frame numbers keep
    // measuring time there. The application's own frame period fits best.
    long long idleStepMs = 0;
    // Stop after this frame number. 0: a window runs until it is closed; a
    // headless run stops after the last frame of its script (at least frame 1).
    int frames = 0;
    // Input in delivery order. Headless, the run's input; in a window, a
    // replay: played on the virtual clock at the pace of its timers, with the
    // player's touches and side keys ignored (Esc ends it, space or P
    // pauses it).
    std::vector<InputEvent> script;
    std::string recordPath;                   // window: the player's input goes here
    std::vector<std::string> recordComments;  // written first, each as "# text"
    std::string screenshotPath;               // the last frame, as PNG, when the run ends
    // Window: the application's sound volume now (0..100, negative when it
    // has none), shown on the screen after every volume key. Unset: no display.
    std::function<int()> soundVolume;
    // Called after every change of the silent switch by an input event
    // (window or script), with the switch's new state.
    std::function<void(bool silent)> silentChanged;
    // Window: while textWanted() says so, a text field of the application
    // takes what is typed (textTyped gets it as UTF-8, Backspace as "\b",
    // Enter as "\n") in place of the keys' bindings; Esc still goes through.
    // Nothing typed reaches the game or a record.
    std::function<bool()> textWanted;
    std::function<void(const std::string& text)> textTyped;
    // One line "FRAME TIME" per frame drawn (in a window: presented), TIME
    // the monotonic clock in ms with three decimals, taken right after it.
    std::string frameLogPath;
    // Window: real milliseconds per millisecond of the frame clock. Below 1
    // the game runs faster than real time, frame for frame as it would at 1
    // (tests that play a whole game in a window).
    double realMsPerTick = 1.0;
    // Window: how the picture fills it; unset, the mode kept with the window size.
    bool scaleGiven = false;
    ScaleMode scale = ScaleMode::Integer;
};

// Applies to the next Execute, and makes Execute run on this runner; the
// default is a plain window run. ConfigureRun is the program's own (the
// desktop's or the browser's hosts and PNG writer, each where the config
// names none: HostConfigure.cpp); ConfigureRunOn is what every host shares,
// for a program that brings its own host (one that only checks games).
void ConfigureRun(const RunConfig& config);
void ConfigureRunOn(const RunConfig& config);
const RunConfig& GetRunConfig();

// Called around every frame the runner draws, on the UI thread.
class IFrameObserver {
public:
    virtual ~IFrameObserver() = default;
    virtual void OnFrameStarting(int frame) = 0;
    // The frame's picture is the current form's surface (Runner::CurrentForm).
    virtual void OnFrameDrawn(int frame) = 0;
    // Every event that reached the application, numbered as the record
    // numbers it, after the application has handled it.
    virtual void OnInputDelivered(const InputEvent& event) { (void)event; }
};
// Null switches it off. The observer must outlive the run.
void SetFrameObserver(IFrameObserver* observer);

// While wanted() returns true, the window's Esc key reaches the application
// as the OK key (the application shows something that Esc closes) instead of
// ending the run. Null (the default): Esc always ends the run.
void SetEscapeAsOkKey(bool (*wanted)());
// What the window host asks on Esc.
bool EscapeIsOkKey();

// What the application shows, asked by the hosts: whether the on-screen
// pause and sound buttons belong on the picture now (a play or time-up
// screen with nothing of the application's own over it), and whether the
// OK key would open the statistics now. Null (the default): no buttons, no
// statistics.
void SetScreenQueries(bool (*buttonsWanted)(), bool (*statisticsReady)());
bool ScreenButtonsWanted();
bool StatisticsReady();
// Whether the online board's screen can open now: no board is known (None),
// not while a game runs (NotNow), or Ready (the CLEAR key opens it, turning
// the board on). Null query (the default): None.
enum class BoardState { None, NotNow, Ready };
void SetBoardQuery(BoardState (*boardState)());
BoardState BoardStateNow();

// The state of one Execute, shared by the two hosts.
class Runner : public IAppRun {
public:
    explicit Runner(const RunConfig& config);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Touches and keys go to the current form (not while in the background);
    // background and foreground reach the application only when they change
    // its state; silent on / off set the silent switch. Each delivered event is
    // written to the record, numbered NextFrame().
    void Deliver(const InputEvent& event);
    bool InBackground() const { return m_background; }

    // Serves the pending redraws as frame NextFrame(); false when none was pending.
    bool ServeFrame();
    int NextFrame() const { return m_nextFrame; }
    // Gives up the number NextFrame() without drawing it.
    void SkipFrame() { ++m_nextFrame; }
    // The run has drawn its last frame (--frames).
    bool PastLastFrame() const;

    void RequestQuit() override { m_quit = true; }
    bool QuitRequested() const { return m_quit; }

    Osp::Ui::Controls::Form* CurrentForm() const;
    const RunConfig& Config() const { return m_config; }

    // The whole run: the factory's application from initialisation to its end
    // inside the host's loop, then the outputs and the teardown.
    Osp::Base::result Run(Osp::App::ApplicationFactory factory);

    // The runner of the Execute in progress, null outside one.
    static Runner* Current();
    Osp::App::AppFrame* GetAppFrame() const override { return m_appFrame.get(); }
    Osp::App::Application* GetApplication() const override { return m_app.get(); }

private:
    bool OpenRecord();
    bool OpenFrameLog();
    bool CloseRecord();
    bool CloseFrameLog();
    bool WriteScreenshot();

    RunConfig m_config;
    // The frame is declared after the application: its forms go before the
    // application that made them.
    std::unique_ptr<Osp::App::Application> m_app;
    std::unique_ptr<Osp::App::AppFrame> m_appFrame;
    std::unique_ptr<Osp::App::AppRegistry> m_registry;
    Osp::Io::OutputFile m_record;
    Osp::Io::OutputFile m_frameLog;
    bool m_background = false;
    bool m_quit = false;
    int m_nextFrame = 1;
};

// One step of a scripted run on the virtual clock: moves the clock to the next
// timer's due time (or by idleStepMs while none is pending), delivers the
// script's events of frame NextFrame() from next on, expires the due timers
// and serves the frame, or gives up its number when nothing was drawn.
void StepScriptedFrame(Runner& runner, const std::vector<InputEvent>& script, std::size_t& next,
                       long long idleStepMs);
// The signal (SIGINT or SIGTERM) that ended the last headless run early, or 0.
int StopSignal();

}  // namespace Host
}  // namespace Osp
