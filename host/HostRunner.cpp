// SPDX-License-Identifier: Zlib
// HostRunner.cpp: one run of an application, from its factory to its end,
// the delivery of input events, the frame numbering and the outputs.
#include "host/HostRunner.h"


#include <time.h>

#include <cstdio>

#include "host/HostLoop.h"
#include "platform/OspHost.h"
#include "platform/OspLog.h"
#include "platform/OspSystem.h"

namespace Osp {
namespace Host {
namespace {

// Runs one application and numbers the frames it draws. Execute reaches RunConfigured, which
// builds a Runner on a copy of the stored configuration; Run then opens the outputs, makes the
// host and the application, and gives control to the host's loop. Input comes back in through
// Deliver and drawing through ServeFrame. Both use the same frame counter, so a recorded event
// carries the number of the frame drawn next. The hooks below are plain pointers shared by the
// whole program, and a null one stands for a default answer.
RunConfig g_config;
IFrameObserver* g_observer = nullptr;
Runner* g_current = nullptr;
bool (*g_escapeAsOk)() = nullptr;
bool (*g_buttonsWanted)() = nullptr;
bool (*g_statisticsReady)() = nullptr;
BoardState (*g_boardState)() = nullptr;

// A timer restarted with period 0 would expire again at once; a frame step
// serves at most this many expiries so such a run still ends.
constexpr int kMaxExpiriesPerFrame = 64;

// Any kind other than KeyOk, KeyClear and KeyUp comes out as the side-down key, so only the four
// key kinds may be passed in, as Deliver does.
Osp::Ui::KeyCode KeyOf(InputKind kind) {
    if (kind == InputKind::KeyOk) return Osp::Ui::KEY_OK;
    if (kind == InputKind::KeyClear) return Osp::Ui::KEY_CLEAR;
    return kind == InputKind::KeyUp ? Osp::Ui::KEY_SIDE_UP : Osp::Ui::KEY_SIDE_DOWN;
}

// The Runner lives for this one call and keeps its own copy of the configuration, so a
// ConfigureRunOn during the run affects only the next one.
Osp::Base::result RunConfigured(Osp::App::ApplicationFactory factory) {
    Runner runner(g_config);
    return runner.Run(factory);
}

}  // namespace

void ConfigureRunOn(const RunConfig& config) {
    g_config = config;
    SetRunEntry(&RunConfigured);
}
const RunConfig& GetRunConfig() { return g_config; }
void SetFrameObserver(IFrameObserver* observer) { g_observer = observer; }
void SetEscapeAsOkKey(bool (*wanted)()) { g_escapeAsOk = wanted; }
// The hook is asked anew at each call, so the answer follows what the application shows at that
// moment.
bool EscapeIsOkKey() { return g_escapeAsOk && g_escapeAsOk(); }
void SetScreenQueries(bool (*buttonsWanted)(), bool (*statisticsReady)()) {
    g_buttonsWanted = buttonsWanted;
    g_statisticsReady = statisticsReady;
}
bool ScreenButtonsWanted() { return g_buttonsWanted && g_buttonsWanted(); }
bool StatisticsReady() { return g_statisticsReady && g_statisticsReady(); }
void SetBoardQuery(BoardState (*boardState)()) { g_boardState = boardState; }
BoardState BoardStateNow() { return g_boardState ? g_boardState() : BoardState::None; }

// Every call uses up exactly one frame number. Events are matched by equality, so an event
// numbered below the current frame would never be delivered and would hold back all those after
// it.
void StepScriptedFrame(Runner& runner, const std::vector<InputEvent>& script, std::size_t& next,
                       long long idleStepMs) {
    const int frame = runner.NextFrame();
    long long now = 0;
    Osp::System::SystemTime::GetTicks(now);
    long long due = 0;
    if (GetNextTimerDue(due)) {
        // With the clock at 1000 and a timer due at 1040 the clock moves by 40; one due at 990 is
        // already late, and the clock stays where it is.
        if (due > now) AdvanceVirtualClock(due - now);
    } else {
        AdvanceVirtualClock(idleStepMs);
    }
    while (next < script.size() && script[next].frame == frame) runner.Deliver(script[next++]);
    // The clock has moved since the first reading. With the old value, the timer just advanced to
    // would not count as due yet.
    Osp::System::SystemTime::GetTicks(now);
    for (int i = 0; i < kMaxExpiriesPerFrame && FireNextDueTimer(now); ++i) {
    }
    // ServeFrame takes a number only when it draws. Skipping one otherwise keeps the count in step
    // with the script's frame numbers.
    if (!runner.ServeFrame()) runner.SkipFrame();
}

Runner::Runner(const RunConfig& config) : m_config(config) {}

Runner::~Runner() = default;

Runner* Runner::Current() { return g_current; }

// Null before Run has made the frame, after it has dropped it, and while the frame has no current
// form, so callers must check.
Osp::Ui::Controls::Form* Runner::CurrentForm() const {
    return m_appFrame ? m_appFrame->GetFrame()->GetCurrentForm() : nullptr;
}

// The counter already names the following frame: with a limit of 3 this turns true once frame 3 is
// drawn or skipped and the counter stands at 4.
bool Runner::PastLastFrame() const { return m_config.frames > 0 && m_nextFrame > m_config.frames; }

// The application handles the event first; only then do the record and the observer get it, and
// only if it was really delivered.
void Runner::Deliver(const InputEvent& event) {
    using Osp::Graphics::Point;
    using Osp::Ui::TouchStatus;
    Osp::Ui::Controls::Form* form = CurrentForm();
    bool delivered = true;
    // The result is dropped on purpose: it belongs to earlier input. The second call, after the
    // switch, then answers for this event alone.
    TakeInputLeftOut();
    switch (event.kind) {
        case InputKind::Press:
        case InputKind::Move:
        case InputKind::Release: {
            if (m_background || !form) {
                delivered = false;
                break;
            }
            const TouchStatus status = event.kind == InputKind::Press  ? Osp::Ui::TOUCH_PRESSED
                                       : event.kind == InputKind::Move ? Osp::Ui::TOUCH_MOVED
                                                                       : Osp::Ui::TOUCH_RELEASED;
            form->DeliverTouch(status, Point(event.x, event.y));
            break;
        }
        case InputKind::KeyUp:
        case InputKind::KeyDown:
        case InputKind::KeyOk:
        case InputKind::KeyClear:
            if (m_background || !form) {
                delivered = false;
                break;
            }
            // One key event stands for a whole keystroke, so the press and the release are both
            // sent here.
            form->DeliverKey(true, KeyOf(event.kind));
            // The form may have gone while handling the press.
            if ((form = CurrentForm())) form->DeliverKey(false, KeyOf(event.kind));
            break;
        case InputKind::Background:
            // A repeated background counts as not delivered and stays out of the record, where the
            // script parser would refuse it on replay.
            if (m_background) {
                delivered = false;
                break;
            }
            // Set before the handler is called, so that code asking InBackground from within it
            // sees the new state.
            m_background = true;
            // Before the application exists (a host being tried out) only
            // the state changes.
            if (m_app) m_app->OnBackground();
            break;
        case InputKind::Foreground:
            if (!m_background) {
                delivered = false;
                break;
            }
            m_background = false;
            if (m_app) m_app->OnForeground();
            break;
        case InputKind::SilentOn:
        case InputKind::SilentOff:
            // Unlike touches and keys, the switch works in the background and without a form.
            // Setting it to the state it already has still counts as delivered.
            SetSilentMode(event.kind == InputKind::SilentOn);
            if (m_config.silentChanged) m_config.silentChanged(event.kind == InputKind::SilentOn);
            break;
    }
    if (TakeInputLeftOut()) delivered = false;
    if (delivered && m_record.IsOpen()) {
        InputEvent numbered = event;
        // The incoming frame number is replaced by that of the next frame, which is the number
        // StepScriptedFrame compares with on a replay.
        numbered.frame = m_nextFrame;
        m_record.Write(FormatInputEvent(numbered) + "\n");
        // Flushed at once: a record is most wanted after a crash, which
        // leaves it in the temporary file beside the one named.
        m_record.Flush();
    }
    if (delivered && g_observer) {
        InputEvent numbered = event;
        numbered.frame = m_nextFrame;
        g_observer->OnInputDelivered(numbered);
    }
}

bool Runner::ServeFrame() {
    if (!HasPendingRedraw()) return false;
    // The number is taken before anything is drawn, so input delivered from inside the drawing or
    // the observer's calls is numbered for the following frame.
    const int frame = m_nextFrame++;
    if (g_observer) g_observer->OnFrameStarting(frame);
    DrawPendingControls();
    if (m_frameLog.IsOpen()) {
        // The real clock, whatever the game's clock is: the log says when a
        // player saw the frame.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        char line[48];
        // For frame 7 at 12 s and 345678901 ns this writes "7 12345.678": whole milliseconds, then
        // the microseconds left over, padded to three digits.
        std::snprintf(line, sizeof line, "%d %lld.%03ld\n", frame,
                      (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000, (now.tv_nsec / 1000) % 1000);
        m_frameLog.Write(line);
    }
    if (g_observer) g_observer->OnFrameDrawn(frame);
    return true;
}

bool Runner::OpenRecord() {
    // Without a path the file stays closed, and the IsOpen checks in Deliver and CloseRecord turn
    // the record off.
    if (m_config.recordPath.empty()) return true;
    std::string reason;
    if (!m_record.Open(m_config.recordPath, Osp::Io::Links::Follow, reason)) {
        Osp::Log::Say("host", "cannot write the record %s: %s", m_config.recordPath.c_str(), reason.c_str());
        return false;
    }
    // The parser skips these lines on replay, except one of the form "seed N", which it reads as
    // the script's seed.
    for (const std::string& c : m_config.recordComments) m_record.Write("# " + c + "\n");
    m_record.Flush();
    return true;
}

bool Runner::OpenFrameLog() {
    if (m_config.frameLogPath.empty()) return true;
    std::string reason;
    if (m_frameLog.Open(m_config.frameLogPath, Osp::Io::Links::Follow, reason)) return true;
    Osp::Log::Say("host", "cannot write the frame log %s: %s", m_config.frameLogPath.c_str(), reason.c_str());
    return false;
}

// Run gets here only after the host's loop has ended; a failed initialisation returns without a
// commit.
bool Runner::CloseRecord() {
    if (!m_record.IsOpen()) return true;
    std::string reason;
    if (m_record.Commit(reason)) return true;
    Osp::Log::Say("host", "cannot write the record %s: %s", m_config.recordPath.c_str(), reason.c_str());
    return false;
}

bool Runner::CloseFrameLog() {
    if (!m_frameLog.IsOpen()) return true;
    std::string reason;
    if (m_frameLog.Commit(reason)) return true;
    Osp::Log::Say("host", "cannot write the frame log %s: %s", m_config.frameLogPath.c_str(), reason.c_str());
    return false;
}

// Must run while the application frame still exists, as the pixels come from its current form.
bool Runner::WriteScreenshot() {
    if (m_config.screenshotPath.empty()) return true;
    const Osp::Ui::Controls::Form* form = CurrentForm();
    const std::uint32_t* pixels = form ? form->GetSurfacePixels() : nullptr;
    // Preset for the cases where the writer is never called; a writer that fails can put its own
    // reason in its place.
    std::string reason = m_config.savePicture ? "the application shows no form" : "this program writes no pictures";
    // Pixels are non-null only when there is a form, so the form needs no check of its own here.
    if (pixels && m_config.savePicture && m_config.savePicture(m_config.screenshotPath, pixels, form->GetBounds().width, form->GetBounds().height, reason))
        return true;
    Osp::Log::Say("host", "cannot write the screenshot %s: %s", m_config.screenshotPath.c_str(),
                 reason.c_str());
    return false;
}

Osp::Base::result Runner::Run(Osp::App::ApplicationFactory factory) {
    using Osp::Base::E_FAILURE;
    // There is one current-run pointer for the whole program, so an Execute from inside a running
    // application is refused.
    if (g_current) {
        Osp::Log::Say("host", "an application is already running");
        return E_FAILURE;
    }
    if (!m_config.host) {
        Osp::Log::Say("host", "the run has no host to run on");
        return E_FAILURE;
    }
    // Opened before the host and the application are made, so an output that cannot be written
    // ends the run before it starts.
    if (!OpenRecord() || !OpenFrameLog()) return E_FAILURE;
    std::unique_ptr<HostLoop> host = m_config.host(m_config);
    if (!host || !host->Open()) return E_FAILURE;

    // Set before the factory is called, so that the application's constructor can already find its
    // run.
    g_current = this;
    SetCurrentRun(this);
    Osp::Base::result outcome = Osp::Base::E_SUCCESS;
    m_app.reset(factory ? factory() : nullptr);
    if (!m_app) {
        Osp::Log::Say("host", "the application factory made no application");
        outcome = E_FAILURE;
    } else {
        m_appFrame = std::make_unique<Osp::App::AppFrame>();
        m_registry = std::make_unique<Osp::App::AppRegistry>();
        if (m_app->OnAppInitializing(*m_registry)) {
            host->Loop(*this);
            m_app->OnAppTerminating(*m_registry, false);
            // Each output is tried even when the one before it failed; a single failure is enough
            // to fail the run.
            if (!WriteScreenshot()) outcome = E_FAILURE;
            if (!CloseRecord()) outcome = E_FAILURE;
            if (!CloseFrameLog()) outcome = E_FAILURE;
        } else {
            Osp::Log::Say("host", "the application failed to initialise");
            outcome = E_FAILURE;
        }
        // The forms go with the frame before the application that made them.
        m_appFrame.reset();
        m_app.reset();
        m_registry.reset();
    }
    // Cleared only after the application is destroyed, so its destructor still finds the current
    // run.
    g_current = nullptr;
    SetCurrentRun(nullptr);
    host->Close();
    return outcome;
}

}  // namespace Host
}  // namespace Osp
