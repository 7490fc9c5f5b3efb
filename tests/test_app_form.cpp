// SPDX-License-Identifier: Zlib
// The game's form and the application object, driven directly: the volume
// keys, the silent-mode rule through key presses and lifecycle changes, the
// frame timer, touch routing, and the faults mended around the form.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "app/Form1.h"
#include "app/Tarvik2.h"
#include "platform/OspHost.h"
#include "platform/OspRuntime.h"
#include "platform/OspSystem.h"
#include "sound/AudioPlay.h"
#include "spritelib/spritelib.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Graphics::Point;
using Osp::Ui::KeyCode;
using tarvik_test::ScopedHome;
using tarvik_test::TempDir;

// The virtual clock's reading at the start of each test; timer tests add to it, so a first frame
// due after 100 is expected at 1100.
constexpr long long kStartTicks = 1000;
using Volumes = std::array<int, 6>;

// Index i holds the volume of player i + 1, the same order as in SetGlobals and ReadPlayers, so
// the arrays compare directly.
Volumes ReadGlobals() {
    return {player1Volume, player2Volume, player3Volume, player4Volume, player5Volume, player6Volume};
}

// Writes the globals alone. The players keep their own volumes until the form hands these on,
// which lets a test tell the two apart.
void SetGlobals(const Volumes& v) {
    player1Volume = v[0];
    player2Volume = v[1];
    player3Volume = v[2];
    player4Volume = v[3];
    player5Volume = v[4];
    player6Volume = v[5];
}

// Dereferences all six players, so the form must have been started first.
Volumes ReadPlayers(const AudioPlay& audio) {
    return {audio.m_pPlayer1->GetVolume(), audio.m_pPlayer2->GetVolume(), audio.m_pPlayer3->GetVolume(),
            audio.m_pPlayer4->GetVolume(), audio.m_pPlayer5->GetVolume(), audio.m_pPlayer6->GetVolume()};
}

// A Form1 as the application builds it, on a virtual clock, with its data in
// a temporary folder. The resources are the committed ones unless a test
// names a file to leave out.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock must be virtual before a form exists, because the form's timer takes its due
        // time from it.
        Osp::Host::UseVirtualClock(kStartTicks);
        Osp::Host::SetSilentMode(false);
        gameSeed = {true, 7};
    }

    void TearDown() override {
        // The form goes first, while the virtual clock still runs. Its destruction also clears
        // pForm1, which the test without a form relies on.
        m_form.reset();
        gameSeed = {};
        Osp::Host::SetSilentMode(false);
        Osp::Host::UseRealClock();
        // StartForm may have pointed the resource folder at m_res, which belongs to this one test.
        Osp::Host::SetResourceFolder(TARVIK_TEST_RES);
    }

    // Leaves a form with a surface, opened sounds and one pending timer. A failed ASSERT in here
    // returns only from this helper, not from the calling test.
    void StartForm(const std::string& missingFile = "") {
        if (missingFile.empty()) {
            tarvik_test::UseCommittedResources();
        } else {
            // The committed art, less one file.
            for (const auto& entry : std::filesystem::directory_iterator(TARVIK_TEST_RES)) {
                // A name that matches no entry leaves nothing out, so a test that passes one
                // should check that the file's absence shows.
                if (entry.path().filename() == missingFile) continue;
                // A symbolic link stores its target as given, so a relative resource path would be
                // looked up from inside m_res.
                std::filesystem::create_symlink(entry.path(), m_res.File(entry.path().filename().string()));
            }
            Osp::Host::SetResourceFolder(m_res.Path());
        }
        m_form = std::make_unique<Form1>();
        // Initialize gives the form its surface and so has to come before any frame is drawn.
        ASSERT_TRUE(m_form->Initialize());
        ASSERT_EQ(m_form->OnInitializing(), Osp::Base::E_SUCCESS);
    }

    void Key(KeyCode code) { m_form->DeliverKey(true, code); }
    AudioPlay& Audio() { return m_form->m_game.m_audio; }

    // Members are destroyed in reverse order, so the two folders declared before m_form outlive
    // it.
    TempDir m_res;
    ScopedHome m_home;
    std::unique_ptr<Form1> m_form;
};

// A step is 5, and one that would leave 0 to 95 is refused, not clamped: 91 + 5 = 96 stays 91, and
// 4 - 5 = -1 stays 4. Each volume is judged on its own.
TEST_F(FormTest, VolumeKeysStepAllSixVolumesWithinTheirRange) {
    StartForm();
    const struct {
        const char* name;
        Volumes before;
        KeyCode key;
        Volumes after;
    } cases[] = {
        {"up from 90 reaches 95", {90, 90, 90, 90, 90, 90}, Osp::Ui::KEY_SIDE_UP, {95, 95, 95, 95, 95, 95}},
        {"up from 95 stays", {95, 95, 95, 95, 95, 95}, Osp::Ui::KEY_SIDE_UP, {95, 95, 95, 95, 95, 95}},
        {"down from 5 reaches 0", {5, 5, 5, 5, 5, 5}, Osp::Ui::KEY_SIDE_DOWN, {0, 0, 0, 0, 0, 0}},
        {"down from 4 stays", {4, 4, 4, 4, 4, 4}, Osp::Ui::KEY_SIDE_DOWN, {4, 4, 4, 4, 4, 4}},
        {"each volume on its own, up", {0, 5, 50, 90, 91, 95}, Osp::Ui::KEY_SIDE_UP, {5, 10, 55, 95, 91, 95}},
        {"each volume on its own, down", {0, 4, 5, 50, 95, 3}, Osp::Ui::KEY_SIDE_DOWN, {0, 4, 0, 45, 90, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetGlobals(c.before);
        Key(c.key);
        EXPECT_EQ(ReadGlobals(), c.after);
        // The hand-over happens even when no step is made: in "down from 4 stays" the players
        // still hold 0 from the case before and must end at 4.
        EXPECT_EQ(ReadPlayers(Audio()), c.after) << "the players take the new volumes";
    }
}

TEST_F(FormTest, OtherKeysChangeNoVolume) {
    StartForm();
    const Volumes players = ReadPlayers(Audio());
    const Volumes globals = {40, 40, 40, 40, 40, 40};
    // Were the two equal, a wrong hand-over to the players would go unseen below.
    ASSERT_NE(players, globals);
    for (KeyCode code : {Osp::Ui::KEY_OK, Osp::Ui::KEY_CLEAR, Osp::Ui::KEY_CAMERA, Osp::Ui::KEY_INVALID}) {
        SCOPED_TRACE(int(code));
        SetGlobals(globals);
        Key(code);
        EXPECT_EQ(ReadGlobals(), globals);
        EXPECT_EQ(ReadPlayers(Audio()), players) << "no volume handed to the players";
    }
}

// One unopened player holds back all six volumes, not just its own, yet the key press still notes
// whether the device was silent.
TEST_F(FormTest, APlayerThatFailedToOpenBlocksTheKeysButTheSilentModeIsStillRecorded) {
    StartForm("yehaa.wav");
    ASSERT_EQ(Audio().m_pPlayer4->GetState(), Osp::Media::PLAYER_STATE_INITIALIZED);
    const Volumes players = ReadPlayers(Audio());
    // Both 50 and 0 have room for a step up, so an unchanged value shows that the key was blocked
    // and not that a limit was met.
    const Volumes globals = {50, 50, 50, 0, 0, 0};
    // Going true, false, true makes the flag change in both directions, so a value left from an
    // earlier press cannot pass.
    for (bool silent : {true, false, true}) {
        SCOPED_TRACE(silent);
        Osp::Host::SetSilentMode(silent);
        SetGlobals(globals);
        Key(Osp::Ui::KEY_SIDE_UP);
        EXPECT_EQ(ReadGlobals(), globals);
        EXPECT_EQ(ReadPlayers(Audio()), players);
        EXPECT_EQ(Audio().m_bSilentAtKeyPress, silent);
    }
}

// Silent mode at start mutes; a key press in silent mode keeps the chosen
// volume across a trip to the background; a key press while not silent
// re-arms the muting for the next return.
TEST_F(FormTest, SilentModeThroughKeysAndLifecycle) {
    // Has to precede StartForm, since the muting takes place while the sounds open.
    Osp::Host::SetSilentMode(true);
    StartForm();
    // The application object is never handed the form; its lifecycle calls find it through the
    // global pForm1.
    Tarvik2 app;
    const Volumes zero = {0, 0, 0, 0, 0, 0};
    const Volumes five = {5, 5, 5, 5, 5, 5};
    const Volumes ten = {10, 10, 10, 10, 10, 10};
    EXPECT_EQ(ReadGlobals(), zero) << "muted once the sounds opened";
    EXPECT_EQ(ReadPlayers(Audio()), zero);

    Key(Osp::Ui::KEY_SIDE_UP);
    EXPECT_EQ(ReadGlobals(), five);
    EXPECT_TRUE(Audio().m_bSilentAtKeyPress);
    app.OnBackground();
    app.OnForeground();
    EXPECT_EQ(ReadGlobals(), five) << "the last key press came in silent mode";
    EXPECT_EQ(ReadPlayers(Audio()), five);

    Osp::Host::SetSilentMode(false);
    Key(Osp::Ui::KEY_SIDE_UP);
    EXPECT_EQ(ReadGlobals(), ten);
    EXPECT_FALSE(Audio().m_bSilentAtKeyPress);
    // Silent mode comes on after the last key press, so the recorded flag stays false and the
    // return to the foreground mutes.
    Osp::Host::SetSilentMode(true);
    app.OnBackground();
    app.OnForeground();
    EXPECT_EQ(ReadGlobals(), zero) << "muted again: the last key press was not silent";
    EXPECT_EQ(ReadPlayers(Audio()), zero);
}

TEST_F(FormTest, TheFrameTimerRunsAt100ThenAt34AndEachExpiryDrawsOneFrame) {
    StartForm();
    long long due = 0;
    ASSERT_TRUE(Osp::Host::GetNextTimerDue(due));
    EXPECT_EQ(due, kStartTicks + 100);
    EXPECT_FALSE(Osp::Host::HasPendingRedraw());

    // The clock moves before the timer fires, because the next period counts from the current
    // time: 1100 + 34 = 1134.
    Osp::Host::AdvanceVirtualClock(100);
    ASSERT_TRUE(Osp::Host::FireNextDueTimer(kStartTicks + 100));
    ASSERT_TRUE(Osp::Host::GetNextTimerDue(due));
    EXPECT_EQ(due, kStartTicks + 134);
    EXPECT_EQ(Osp::Host::GetPendingTimerCount(), 1);
    // The expiry only asks for a redraw; the frame itself is drawn by DrawPendingControls below.
    ASSERT_TRUE(Osp::Host::HasPendingRedraw());

    // The pointer is taken once and read again after the frame, so drawing must keep the same
    // pixel buffer.
    const std::uint32_t* pixels = m_form->GetSurfacePixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFF000000u) << "nothing drawn before the frame";
    EXPECT_EQ(Osp::Host::DrawPendingControls(), 1);
    EXPECT_NE(pixels[0], 0xFF000000u) << "the frame drew the court";
    EXPECT_EQ(pDestCanvas, nullptr) << "the frame's canvas does not outlive the frame";
}

TEST_F(FormTest, BackgroundStopsTheTimerAndForegroundRestartsItWith100) {
    StartForm();
    Tarvik2 app;
    app.OnBackground();
    EXPECT_TRUE(m_form->m_game.m_bWasInBackground);
    EXPECT_EQ(Osp::Host::GetPendingTimerCount(), 0);

    // The time spent in the background is not made up for: the new timer is due at 1000 + 20000 +
    // 100 = 21100, and there is just one.
    Osp::Host::AdvanceVirtualClock(20000);
    app.OnForeground();
    long long due = 0;
    ASSERT_TRUE(Osp::Host::GetNextTimerDue(due));
    EXPECT_EQ(due, kStartTicks + 20000 + 100);
    EXPECT_EQ(Osp::Host::GetPendingTimerCount(), 1);
}

TEST_F(FormTest, LifecycleChangesBeforeTheFormExistsDoNothing) {
    ASSERT_EQ(pForm1, nullptr);
    Tarvik2 app;
    app.OnBackground();
    app.OnForeground();
    EXPECT_EQ(Osp::Host::GetPendingTimerCount(), 0);
}

TEST_F(FormTest, DestroyingTheFormCancelsItsTimerAndForgetsTheGlobal) {
    StartForm();
    ASSERT_EQ(pForm1, m_form.get());
    ASSERT_EQ(Osp::Host::GetPendingTimerCount(), 1);
    m_form.reset();
    EXPECT_EQ(Osp::Host::GetPendingTimerCount(), 0);
    EXPECT_EQ(pForm1, nullptr);
    // The time given lies far beyond the cancelled timer's due time of 1100, so a timer left
    // behind would fire here.
    EXPECT_FALSE(Osp::Host::FireNextDueTimer(kStartTicks + 1000000));
}

TEST_F(FormTest, AFrameWithoutACanvasLeavesTheGameAlone) {
    tarvik_test::UseCommittedResources();
    m_form = std::make_unique<Form1>();  // never constructed from its resource: no surface
    ASSERT_EQ(m_form->OnInitializing(), Osp::Base::E_SUCCESS);
    ASSERT_EQ(m_form->GetCanvasN(), nullptr);
    m_form->m_game.m_bShowWow = true;  // a popup counts its frames only when a frame runs
    // A missing canvas is no error: OnDraw reports success, but the popup's frame count stays at
    // 0.
    EXPECT_EQ(m_form->OnDraw(), Osp::Base::E_SUCCESS);
    EXPECT_EQ(m_form->m_game.m_nWowTicks, 0);
    EXPECT_EQ(pDestCanvas, nullptr);
}

TEST_F(FormTest, PressMoveAndReleaseReachTheGameAtTheirPoints) {
    StartForm();
    TarvikGame& game = m_form->m_game;
    // The drag point takes the touch's coordinates unchanged, with no scaling or offset.
    m_form->DeliverTouch(Osp::Ui::TOUCH_PRESSED, Point(120, 80));
    EXPECT_TRUE(game.m_bAiming);
    EXPECT_EQ(game.m_ballStart.userInt[BALL_DRAG_X], 120);
    EXPECT_EQ(game.m_ballStart.userInt[BALL_DRAG_Y], 80);

    m_form->DeliverTouch(Osp::Ui::TOUCH_MOVED, Point(61, 62));
    EXPECT_EQ(game.m_ballStart.userInt[BALL_DRAG_X], 61);
    EXPECT_EQ(game.m_ballStart.userInt[BALL_DRAG_Y], 62);

    // The drag point lies up and to the left of every start spot: a launch.
    m_form->DeliverTouch(Osp::Ui::TOUCH_RELEASED, Point(61, 62));
    EXPECT_FALSE(game.m_bAiming);
    EXPECT_EQ(game.m_ballList.GetCount(), 1);
}

TEST_F(FormTest, LongDoubleAndFocusTouchesReachNothing) {
    StartForm();
    TarvikGame& game = m_form->m_game;
    // The drag point before the touches; a press at (120, 80) would overwrite it, so equality
    // afterwards shows that nothing arrived.
    const int dragX = game.m_ballStart.userInt[BALL_DRAG_X];
    const int dragY = game.m_ballStart.userInt[BALL_DRAG_Y];
    for (auto status : {Osp::Ui::TOUCH_LONG_PRESSED, Osp::Ui::TOUCH_DOUBLE_PRESSED, Osp::Ui::TOUCH_FOCUS_IN,
                        Osp::Ui::TOUCH_FOCUS_OUT}) {
        SCOPED_TRACE(int(status));
        m_form->DeliverTouch(status, Point(120, 80));
        EXPECT_FALSE(game.m_bAiming);
        EXPECT_EQ(game.m_ballStart.userInt[BALL_DRAG_X], dragX);
        EXPECT_EQ(game.m_ballStart.userInt[BALL_DRAG_Y], dragY);
        EXPECT_EQ(game.m_ballList.GetCount(), 0);
    }
}

}  // namespace
