// SPDX-License-Identifier: Zlib
// The input route every host shares: the pause state it keeps (pause key,
// host away, pause menu: one background however many reasons), the menu's
// own keys and choices, and what a replay lets through. Driven with
// HostInputs as any device reader would give them, on a runner without an
// application, so only the route's own decisions are seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostInputMap.h"
#include "host/HostRunner.h"
#include "platform/OspHost.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Host::HostInput;
using Osp::Host::InputAction;
using Osp::Host::InputKind;
using Osp::Host::InputRoute;
using Osp::Host::MenuChoice;
using Osp::Host::Overlay;
using Osp::Host::PauseCause;

class Shell : public Osp::Host::IRouteShell {
public:
    void ToggleFullscreen() override { calls += "fullscreen "; }
    void SwitchScale() override { calls += "scale "; }
    void ToggleReplayPause() override { calls += "replay-pause "; }
    void Redraw() override { ++redraws; }
    void BackgroundChanged(bool away, PauseCause cause) override {
        calls += away ? (cause == PauseCause::Key ? "away-by-key " : "away-by-focus ") : "back ";
    }
    std::string calls;
    int redraws = 0;
};

HostInput Do(InputAction action, InputKind input = InputKind::Press) {
    HostInput in;
    in.action = action;
    in.input = input;
    return in;
}

class RouteTest : public ::testing::Test {
protected:
    Osp::Host::RunConfig m_config;
    Osp::Host::Runner m_runner{m_config};
    Overlay m_overlay;
    Shell m_shell;
};

// The pause key, leaving the window and the menu are reasons to be away;
// the game hears one background when the first comes and one foreground
// when the last goes, and each return gives up one frame number.
TEST_F(RouteTest, ReasonsToBeAwayAddUpToOneBackground) {
    InputRoute route(false, m_overlay, m_shell, nullptr);
    const int frame = m_runner.NextFrame();
    route.Act(m_runner, Do(InputAction::Pause), 0);
    EXPECT_TRUE(route.InBackground());
    EXPECT_TRUE(m_runner.InBackground());
    EXPECT_TRUE(route.AcceptsTouch()) << "a click may end a pause by key";
    EXPECT_TRUE(route.TakeDroppedTouch()) << "a held touch ends without a release";
    EXPECT_FALSE(route.TakeDroppedTouch());
    route.SetAway(m_runner, false, true);  // and the window loses the focus
    EXPECT_FALSE(route.AcceptsTouch()) << "out of focus no click starts";
    route.Act(m_runner, Do(InputAction::Pause), 0);
    EXPECT_TRUE(route.InBackground()) << "still out of focus";
    route.SetAway(m_runner, false, false);
    EXPECT_FALSE(route.InBackground());
    EXPECT_FALSE(m_runner.InBackground());
    EXPECT_EQ(m_shell.calls, "away-by-key back ");
    EXPECT_EQ(m_runner.NextFrame(), frame + 1) << "the return gave up one number";

    route.SetAway(m_runner, true, false);
    EXPECT_EQ(m_shell.calls, "away-by-key back away-by-focus ");
}

// A click ends a pause by key: its press brings the game back and goes no
// further, and neither do its moves and release.
TEST_F(RouteTest, AClickEndsAPauseByKey) {
    InputRoute route(false, m_overlay, m_shell, nullptr);
    route.Act(m_runner, Do(InputAction::Pause), 0);
    ASSERT_TRUE(route.InBackground());
    route.Act(m_runner, Do(InputAction::Touch, InputKind::Press), 0);
    EXPECT_FALSE(route.InBackground());
    EXPECT_FALSE(m_runner.InBackground());
    EXPECT_EQ(m_shell.calls, "away-by-key back ");
    route.Act(m_runner, Do(InputAction::Touch, InputKind::Move), 0);
    route.Act(m_runner, Do(InputAction::Touch, InputKind::Release), 0);
    EXPECT_EQ(m_shell.calls, "away-by-key back ");
    // The menu's pause is not ended by a click outside it.
    route.Act(m_runner, Do(InputAction::Escape), 0);
    ASSERT_TRUE(route.InBackground());
    EXPECT_FALSE(route.AcceptsTouch());
}

// Esc opens the menu (a background), the gamepad's menu button closes it
// again, and a choice of Resume does the same; Quit ends the run.
TEST_F(RouteTest, TheMenuHoldsTheGameAwayUntilItsChoice) {
    InputRoute route(false, m_overlay, m_shell, nullptr);
    route.Act(m_runner, Do(InputAction::Escape), 0);
    EXPECT_TRUE(route.MenuOpen());
    EXPECT_TRUE(route.InBackground());
    route.Act(m_runner, Do(InputAction::Menu), 0);
    EXPECT_FALSE(route.MenuOpen());
    EXPECT_FALSE(route.InBackground());

    route.Act(m_runner, Do(InputAction::Menu), 0);
    EXPECT_TRUE(route.MenuOpen()) << "the gamepad's menu button opens it too";
    route.Choose(m_runner, MenuChoice::None);
    EXPECT_TRUE(route.MenuOpen());
    route.Choose(m_runner, MenuChoice::Resume);
    EXPECT_FALSE(route.InBackground());
    EXPECT_FALSE(m_runner.QuitRequested());
    route.Act(m_runner, Do(InputAction::Escape), 0);
    route.Choose(m_runner, MenuChoice::Quit);
    EXPECT_TRUE(m_runner.QuitRequested());
}

HostInput TouchAt(InputKind kind, Osp::Graphics::Point at) {
    HostInput in = Do(InputAction::Touch, kind);
    in.at = at;
    return in;
}

bool g_statisticsReady = false;
bool StatisticsReady() { return g_statisticsReady; }

// The on-screen buttons take a touch from its press to its release and act
// on a release over the same button: pause opens the menu, the speaker turns
// the silent switch. Nothing of such a touch reaches the game; a touch that
// leaves the button acts on nothing. Hidden buttons take nothing.
TEST_F(RouteTest, TheOnScreenButtonsTakeTheirTouchesAndAct) {
    using Osp::Host::ScreenButton;
    using Osp::Host::ScreenButtonBox;
    const auto middle = [](ScreenButton b) {
        const Osp::Graphics::Rectangle r = ScreenButtonBox(b);
        return Osp::Graphics::Point(r.x + r.width / 2, r.y + r.height / 2);
    };
    InputRoute route(false, m_overlay, m_shell, nullptr);
    tarvik_test::TempDir dir;
    m_overlay.SetButtonsShown(true);
    const bool silentBefore = Osp::Host::GetSilentMode();
    route.Act(m_runner, TouchAt(InputKind::Press, middle(ScreenButton::Sound)), 0);
    route.Act(m_runner, TouchAt(InputKind::Move, Osp::Graphics::Point(200, 120)), 0);
    route.Act(m_runner, TouchAt(InputKind::Release, Osp::Graphics::Point(200, 120)), 0);
    EXPECT_EQ(Osp::Host::GetSilentMode(), silentBefore) << "released off the button: nothing";
    route.Act(m_runner, TouchAt(InputKind::Press, middle(ScreenButton::Sound)), 0);
    route.Act(m_runner, TouchAt(InputKind::Release, middle(ScreenButton::Sound)), 0);
    EXPECT_NE(Osp::Host::GetSilentMode(), silentBefore) << "the speaker turns the silent switch";
    route.Act(m_runner, TouchAt(InputKind::Press, middle(ScreenButton::Sound)), 0);
    route.Act(m_runner, TouchAt(InputKind::Release, middle(ScreenButton::Sound)), 0);
    EXPECT_EQ(Osp::Host::GetSilentMode(), silentBefore) << "and back";

    route.Act(m_runner, TouchAt(InputKind::Press, middle(ScreenButton::Pause)), 0);
    EXPECT_FALSE(route.MenuOpen()) << "acts on the release";
    route.Act(m_runner, TouchAt(InputKind::Release, middle(ScreenButton::Pause)), 0);
    EXPECT_TRUE(route.MenuOpen());
    EXPECT_TRUE(route.InBackground());
    route.Choose(m_runner, MenuChoice::Resume);

    m_overlay.SetButtonsShown(false);
    route.Act(m_runner, TouchAt(InputKind::Press, middle(ScreenButton::Pause)), 0);
    route.Act(m_runner, TouchAt(InputKind::Release, middle(ScreenButton::Pause)), 0);
    EXPECT_FALSE(route.MenuOpen()) << "hidden buttons are the game's picture: the touch is the game's";
}

// How to play shows its page in the menu; Statistics goes through the OK key
// when the application can open them, and otherwise says why on the menu.
TEST_F(RouteTest, HowToPlayShowsItsPageAndStatisticsOpenOnlyWhenTheyCan) {
    tarvik_test::TempDir dir;
    m_config.recordPath = dir.File("record.txt");
    Osp::Host::Runner runner(m_config);
    InputRoute route(false, m_overlay, m_shell, nullptr);
    Osp::Host::SetScreenQueries(nullptr, &StatisticsReady);
    route.Act(runner, Do(InputAction::Escape), 0);
    route.Choose(runner, MenuChoice::HowToPlay);
    EXPECT_TRUE(m_overlay.Menu().ShowingHowTo());
    EXPECT_TRUE(route.MenuOpen());
    m_overlay.Menu().ShowHowTo(false);
    g_statisticsReady = false;
    route.Choose(runner, MenuChoice::Statistics);
    EXPECT_TRUE(route.MenuOpen()) << "not now: the menu stays";
    ASSERT_NE(m_overlay.Menu().Note(), nullptr);
    g_statisticsReady = true;
    route.Choose(runner, MenuChoice::Statistics);
    EXPECT_FALSE(route.MenuOpen());
    EXPECT_FALSE(route.InBackground());
    Osp::Host::SetScreenQueries(nullptr, nullptr);
    EXPECT_FALSE(Osp::Host::StatisticsReady());
}

// A hidden page takes a pause that only the player ends: showing it again
// keeps the game away until a click, as the paused picture says.
TEST_F(RouteTest, AHeldPauseOutlastsTheHostComingBackAndAClickEndsIt) {
    InputRoute route(false, m_overlay, m_shell, nullptr);
    route.HoldPause(m_runner);
    route.SetAway(m_runner, true, false);
    EXPECT_EQ(m_shell.calls, "away-by-key ");
    route.SetAway(m_runner, false, false);
    EXPECT_TRUE(route.InBackground()) << "shown again: still paused";
    route.Act(m_runner, Do(InputAction::Touch, InputKind::Press), 0);
    EXPECT_FALSE(route.InBackground());
    EXPECT_EQ(m_shell.calls, "away-by-key back ");
}

// A volume key shows the volume the sound layer gives, for 1.5 s; the OK
// key shows nothing.
TEST_F(RouteTest, VolumeKeysShowTheSoundLayersVolume) {
    InputRoute route(false, m_overlay, m_shell, []() { return 35; });
    route.Act(m_runner, Do(InputAction::SideKey, InputKind::KeyOk), 100);
    EXPECT_FALSE(m_overlay.VolumeShown(100));
    route.Act(m_runner, Do(InputAction::SideKey, InputKind::KeyUp), 100);
    EXPECT_TRUE(m_overlay.VolumeShown(100));
    EXPECT_FALSE(m_overlay.VolumeShown(100 + Overlay::kVolumeShownMs));
    EXPECT_GT(m_shell.redraws, 0);
}

// In a replay the replay's own events are the only input: the player may
// watch, pause, go fullscreen, switch the scaling and leave; nothing else
// reaches the game, and leaving the window is no background.
TEST_F(RouteTest, AReplayLetsThroughOnlyWatchingAndLeaving) {
    InputRoute route(true, m_overlay, m_shell, nullptr);
    for (const HostInput& in : {Do(InputAction::Touch), Do(InputAction::SideKey, InputKind::KeyUp),
                                Do(InputAction::Silent), Do(InputAction::Menu)})
        route.Act(m_runner, in, 0);
    route.SetAway(m_runner, true, true);
    EXPECT_FALSE(route.InBackground());
    EXPECT_FALSE(route.MenuOpen());
    EXPECT_FALSE(m_overlay.VolumeShown(0));
    route.Act(m_runner, Do(InputAction::Pause), 0);
    route.Act(m_runner, Do(InputAction::Fullscreen), 0);
    route.Act(m_runner, Do(InputAction::Scale), 0);
    EXPECT_EQ(m_shell.calls, "replay-pause fullscreen scale ");
    EXPECT_FALSE(m_runner.QuitRequested());
    route.Act(m_runner, Do(InputAction::Escape), 0);
    EXPECT_TRUE(m_runner.QuitRequested());
}

}  // namespace
