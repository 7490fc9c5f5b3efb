// SPDX-License-Identifier: Zlib
// The platform's controls and timers under the form: one-shot timers and
// their order, redraw requests merging into one draw, containers owning and
// ending their controls, forms from their resource, and what reaches the
// screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/OspHost.h"
#include "platform/OspRuntime.h"
#include "platform/OspSystem.h"
#include "platform/OspUi.h"

namespace {

using namespace Osp;
using Base::Runtime::Timer;

// The log shared by listeners and forms. Both fixtures empty it in SetUp, and the tests compare
// its whole content, so an extra, missing or misplaced event fails them.
std::vector<std::string> g_events;

class NamedListener : public Base::Runtime::ITimerEventListener {
public:
    explicit NamedListener(std::string name, int restartMs = -1) : m_name(std::move(name)), m_restartMs(restartMs) {}
    void OnTimerExpired(Timer& timer) override {
        long long now = 0;
        System::SystemTime::GetTicks(now);
        g_events.push_back(m_name + " @" + std::to_string(now));
        // Restarting from inside the callback works because the expiry is no longer pending by
        // then; Start refuses a timer that still is. The default of -1 leaves the timer stopped
        // after one expiry.
        if (m_restartMs >= 0) timer.Start(m_restartMs);
    }

private:
    std::string m_name;
    int m_restartMs;
};

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        // With the clock at 0 and moved only by hand, a delay given to Start at the outset is also
        // its due time, and the ticks in the log are exact.
        Host::UseVirtualClock(0);
    }
    void TearDown() override { Host::UseRealClock(); }

    // Fires every due timer at each ms up to `untilMs`.
    static void RunUntil(long long untilMs) {
        long long now = 0;
        System::SystemTime::GetTicks(now);
        for (; now <= untilMs; ++now) {
            // The first round handles tick 0 without moving the clock. From then on each round
            // adds 1 ms, which keeps the clock equal to now in a run that begins at tick 0.
            if (now > 0) Host::AdvanceVirtualClock(1);
            // Each call fires at most one timer, so it is repeated until nothing is due; three
            // timers share tick 134 in a test below.
            while (Host::FireNextDueTimer(now)) {
            }
        }
    }
};

TEST_F(TimerTest, StartAndCancelRefuseWhatTheyCannotDo) {
    NamedListener listener("t");
    Timer timer;
    EXPECT_EQ(timer.Start(10), Base::E_INVALID_STATE) << "not constructed";
    EXPECT_EQ(timer.Cancel(), Base::E_SUCCESS) << "nothing pending: nothing to do";
    ASSERT_EQ(timer.Construct(listener), Base::E_SUCCESS);
    EXPECT_EQ(timer.Start(-1), Base::E_INVALID_ARG);
    EXPECT_FALSE(timer.IsPending());
    EXPECT_EQ(timer.Start(10), Base::E_SUCCESS);
    EXPECT_EQ(timer.Start(20), Base::E_INVALID_STATE) << "one expiry pending at a time";
    EXPECT_EQ(timer.GetDueTicks(), 10) << "the refused start left the first one alone";
    EXPECT_EQ(timer.Cancel(), Base::E_SUCCESS);
    EXPECT_EQ(timer.Cancel(), Base::E_SUCCESS);
    EXPECT_EQ(Host::GetPendingTimerCount(), 0);
    // Runs past both 10 and 20, so neither the cancelled start nor the refused one can go
    // unnoticed.
    RunUntil(30);
    EXPECT_TRUE(g_events.empty()) << "a cancelled timer never expires";
}

TEST_F(TimerTest, TimersExpireByDueTimeThenByStartOrderAndMayRestartThemselves) {
    // Declared before the timers and so destroyed after them: a timer calls its listener by
    // reference and must not outlive it.
    NamedListener frame("frame", 34), a("a"), b("b");
    Timer frameTimer, timerA, timerB;
    frameTimer.Construct(frame);
    timerA.Construct(a);
    timerB.Construct(b);
    frameTimer.Start(100);
    timerB.Start(134);
    timerA.Start(134);  // same due time as b, started later
    RunUntil(170);
    // The frame timer fires at 100 and restarts for 134, but b and a were started for 134 before
    // that, so it comes third there. It fires again at 168, and its next due time, 202, lies
    // beyond the run.
    const std::vector<std::string> expected = {"frame @100", "b @134", "a @134", "frame @134", "frame @168"};
    EXPECT_EQ(g_events, expected) << "equal due times expire first-started first";
    EXPECT_EQ(Host::GetPendingTimerCount(), 1) << "only the restarted one is still pending";
    frameTimer.Cancel();
}

TEST_F(TimerTest, ADestroyedTimerNeverCallsItsListener) {
    NamedListener listener("gone");
    {
        Timer timer;
        timer.Construct(listener);
        timer.Start(5);
        // Shows that the timer really was pending, so the 0 after the block is the destructor's
        // doing.
        ASSERT_EQ(Host::GetPendingTimerCount(), 1);
    }
    EXPECT_EQ(Host::GetPendingTimerCount(), 0);
    RunUntil(10);
    EXPECT_TRUE(g_events.empty());
}

// A form that logs its lifecycle and draws; it may delete another control
// while drawing, as a frame's handler could.
class LoggingForm : public Ui::Controls::Form {
public:
    explicit LoggingForm(std::string name, Base::result initResult = Base::E_SUCCESS)
        : m_name(std::move(name)), m_initResult(initResult) {
        // IDF_FORM1 is the resource that gives a form its surface, which these forms need to be
        // drawn and shown.
        Construct(Base::String(L"IDF_FORM1"));
    }
    ~LoggingForm() override { g_events.push_back(m_name + " deleted"); }
    Base::result OnInitializing() override {
        g_events.push_back(m_name + " init");
        return m_initResult;
    }
    Base::result OnTerminating() override {
        g_events.push_back(m_name + " end");
        return Base::E_SUCCESS;
    }
    Base::result OnDraw() override {
        g_events.push_back(m_name + " draw");
        // Removal goes through the parent, which ends and deletes the control. The pointer dangles
        // afterwards, so it is cleared before another draw could use it.
        if (m_removeOnDraw) m_removeOnDraw->GetParent()->RemoveControl(*m_removeOnDraw);
        m_removeOnDraw = nullptr;
        return Base::E_SUCCESS;
    }
    // Not owned. The control it names must still have a parent when this form draws, since the
    // parent is used without a check.
    Control* m_removeOnDraw = nullptr;

private:
    std::string m_name;
    Base::result m_initResult;
};

class Screen : public Host::IDisplay {
public:
    void Present(const std::uint32_t* pixels, int width, int height) override {
        // Keeps the size and first pixel as text, so nothing refers to the pixel buffer once the
        // call is over.
        shown.push_back(std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(pixels[0]));
    }
    std::vector<std::string> shown;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        Host::SetDisplay(&m_screen);
    }
    void TearDown() override {
        // The display goes first, so that draws left over from a test are run without reaching
        // m_screen, which is about to be destroyed.
        Host::SetDisplay(nullptr);
        Host::DrawPendingControls();  // nothing left over for the next test
    }
    Screen m_screen;
};

TEST_F(UiTest, RequestsMergeIntoOneDrawAndOnlyTheCurrentFormReachesTheScreen) {
    Ui::Controls::Frame frame;
    // Made with new because the frame deletes its controls; the test must not delete them itself.
    auto* shown = new LoggingForm("shown");
    auto* hidden = new LoggingForm("hidden");
    frame.AddControl(*shown);
    frame.AddControl(*hidden);
    ASSERT_EQ(frame.SetCurrentForm(*shown), Base::E_SUCCESS);
    // Drops the init events that AddControl caused, leaving only the draws to compare.
    g_events.clear();

    shown->RequestRedraw(false);
    hidden->RequestRedraw(true);
    shown->RequestRedraw(true);  // merges with the first; asks for a show now
    shown->RequestRedraw(false);
    EXPECT_TRUE(Host::HasPendingRedraw());
    // Counts controls drawn, not requests: four requests for two forms give 2.
    EXPECT_EQ(Host::DrawPendingControls(), 2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"shown draw", "hidden draw"})) << "in request order, once each";
    // One picture, although the hidden form asked to be shown too. The forms paint nothing, so the
    // first pixel is opaque black, logged in decimal as 4278190080.
    EXPECT_EQ(m_screen.shown, (std::vector<std::string>{"400x240 " + std::to_string(0xFF000000u)}));
    EXPECT_FALSE(Host::HasPendingRedraw());
    EXPECT_EQ(Host::DrawPendingControls(), 0);
}

TEST_F(UiTest, AControlGoneBeforeItsTurnIsNotDrawn) {
    Ui::Controls::Frame frame;
    auto* first = new LoggingForm("first");
    auto* second = new LoggingForm("second");
    auto* third = new LoggingForm("third");
    frame.AddControl(*first);
    frame.AddControl(*second);
    frame.AddControl(*third);
    first->RequestRedraw();
    second->RequestRedraw();
    third->RequestRedraw();
    // The removal deletes the form, so its request has to go with it, or the batch would draw a
    // dead object.
    frame.RemoveControl(*third);     // before the batch
    first->m_removeOnDraw = second;  // during the batch, by an earlier draw
    // Comes after the removal, so the end and deletion of the third form are not in the expected
    // list.
    g_events.clear();
    // Of three requests one is drawn: the third was withdrawn earlier, and the second is deleted
    // while the batch is already running.
    EXPECT_EQ(Host::DrawPendingControls(), 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"first draw", "second end", "second deleted"}));
}

TEST_F(UiTest, AContainerOwnsItsControlsAndEndsThemLastAddedFirst) {
    {
        // The inner block ends the frame before the log is compared, so what its destructor does
        // is part of the expected events.
        Ui::Controls::Frame frame;
        auto* a = new LoggingForm("a");
        auto* b = new LoggingForm("b", Base::E_FAILURE);
        EXPECT_EQ(frame.AddControl(*a), Base::E_SUCCESS);
        EXPECT_EQ(frame.AddControl(*b), Base::E_FAILURE) << "OnInitializing's result";
        EXPECT_EQ(frame.AddControl(*a), Base::E_INVALID_ARG) << "already has a parent";
        EXPECT_EQ(frame.AddControl(frame), Base::E_INVALID_ARG);
        // A local that was never added, so it is not the frame's to end: it logs a deletion but no
        // end. Declared after the frame, it is destroyed first, which puts its event ahead of b's.
        LoggingForm stranger("stranger");
        EXPECT_EQ(frame.RemoveControl(stranger), Base::E_OBJ_NOT_FOUND);
        EXPECT_EQ(frame.SetCurrentForm(stranger), Base::E_INVALID_ARG);
        // The form whose OnInitializing failed still counts. AddControl passes the failure on but
        // keeps the control, and the frame ends and deletes it later.
        EXPECT_EQ(frame.GetControlCount(), 2);
        EXPECT_EQ(frame.SetCurrentForm(*a), Base::E_SUCCESS);
        EXPECT_EQ(frame.RemoveControl(*a), Base::E_SUCCESS);
        EXPECT_EQ(frame.GetCurrentForm(), nullptr) << "the current form went with its removal";
    }
    const std::vector<std::string> expected = {"a init",      "b init",          "a end",  "a deleted",
                                               "stranger deleted", "b end", "b deleted"};
    EXPECT_EQ(g_events, expected);
}

TEST_F(UiTest, ControlsAreFoundByNameAmongChildrenAndOnRequestDeeper) {
    Ui::Controls::Frame frame;
    auto* form = new LoggingForm("form");
    auto* button = new Ui::Controls::Button();
    button->SetName(Base::String(L"IDC_BUTTON_OK"));
    frame.AddControl(*form);
    form->AddControl(*button);
    EXPECT_EQ(form->GetControl(Base::String(L"IDC_BUTTON_OK"), false), button);
    EXPECT_EQ(frame.GetControl(Base::String(L"IDC_BUTTON_OK"), false), nullptr) << "a grandchild";
    // The button is a child of the form and a grandchild of the frame, so the frame finds it only
    // when the second argument asks for a deeper search.
    EXPECT_EQ(frame.GetControl(Base::String(L"IDC_BUTTON_OK"), true), button);
    EXPECT_EQ(frame.GetControl(Base::String(L"IDC_NONE"), true), nullptr);
}

TEST_F(UiTest, AFormHasASurfaceOnlyFromItsResource) {
    const struct {
        const wchar_t* resource;
        Base::result result;
        bool surface;
    } cases[] = {
        {L"IDF_FORM1", Base::E_SUCCESS, true},
        {L"IDF_FORM2", Base::E_INVALID_ARG, false},
        {L"", Base::E_INVALID_ARG, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << Base::String(c.resource).ToUtf8());
        Ui::Controls::Form form;
        EXPECT_EQ(form.Construct(Base::String(c.resource)), c.result);
        EXPECT_EQ(form.GetSurfacePixels() != nullptr, c.surface);
        // The canvas belongs to the caller, hence the delete below, which does nothing for the
        // null that a form without a surface returns.
        Graphics::Canvas* canvas = form.GetCanvasN();
        EXPECT_EQ(canvas != nullptr, c.surface) << "no canvas without a surface";
        delete canvas;
        if (c.surface) {
            EXPECT_EQ(form.GetBounds().width, 400);
            EXPECT_EQ(form.GetBounds().height, 240);
            // A second Construct is refused even with a valid resource name.
            EXPECT_EQ(form.Construct(Base::String(c.resource)), Base::E_INVALID_STATE) << "built once";
        }
    }
}

}  // namespace
