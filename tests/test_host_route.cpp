// SPDX-License-Identifier: Zlib
// The input route every host shares: the pause state it keeps (pause key,
// host away, pause menu: one background however many reasons), the menu's
// own keys and choices, and what a replay lets through. Driven with
// HostInputs as any device reader would give them, on a runner without an
// application, so only the route's own decisions are seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostInputMap.h"
#include "HostRunner.h"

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
