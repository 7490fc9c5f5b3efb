// SPDX-License-Identifier: Zlib
// The pacer: deadlines on the frame clock for live play and replays, asked
// with a made-up real time, as a browser host would ask at its frame
// callbacks; and the key table the input route and --help read.
#include <gtest/gtest.h>

#include <set>

#include "host/HostInputMap.h"
#include "host/HostPacer.h"
#include "host/HostRunner.h"
#include "platform/OspHost.h"
#include "platform/OspRuntime.h"
#include "platform/OspSystem.h"

namespace {

using Osp::Host::Pacer;

// A frame timer that restarts itself with 34 ms, as the form's does.
class FrameTimer : public Osp::Base::Runtime::ITimerEventListener {
public:
    FrameTimer() { m_timer.Construct(*this); }
    void OnTimerExpired(Osp::Base::Runtime::Timer& timer) override {
        ++expiries;
        long long now = 0;
        Osp::System::SystemTime::GetTicks(now);
        at.push_back(now);
        timer.Start(34);
    }
    Osp::Base::Runtime::Timer m_timer;
    int expiries = 0;
    std::vector<long long> at;
};

long long Ticks() {
    long long now = 0;
    Osp::System::SystemTime::GetTicks(now);
    return now;
}

class PacerTest : public ::testing::Test {
protected:
    void SetUp() override { Osp::Host::UseVirtualClock(0); }
    void TearDown() override { Osp::Host::UseRealClock(); }
    Osp::Host::RunConfig m_config;
    Osp::Host::Runner m_runner{m_config};
};

// Live play: a frame is due at its timer's due time; a frame run a little
// late is caught up (the next deadline stays on the grid), a stall longer
// than kMaxLateMs moves the grid on, so no burst of frames follows it.
TEST_F(PacerTest, LiveFramesFollowTheTimersDueTimesAndAStallMovesTheGridOn) {
    Pacer pacer(1.0, 34, {});
    pacer.Start(1000.0);
    double wait = 0;
    EXPECT_FALSE(pacer.UntilDue(1000.0, wait)) << "nothing is due before a timer runs";

    FrameTimer frames;
    frames.m_timer.Start(100);
    ASSERT_TRUE(pacer.UntilDue(1000.0, wait));
    EXPECT_DOUBLE_EQ(wait, 100.0);
    ASSERT_TRUE(pacer.UntilDue(1090.0, wait));
    EXPECT_DOUBLE_EQ(wait, 10.0);

    pacer.RunDue(m_runner, 1120.0);  // 20 ms late: caught up
    EXPECT_EQ(frames.expiries, 1);
    EXPECT_EQ(frames.at.back(), 100) << "the clock reads the due time, not the real time";
    ASSERT_TRUE(pacer.UntilDue(1120.0, wait));
    EXPECT_DOUBLE_EQ(wait, 14.0) << "the next deadline stays at 1134";

    pacer.RunDue(m_runner, 1134.0 + 500.0);  // a stall of 500 ms
    EXPECT_EQ(frames.at.back(), 134);
    ASSERT_TRUE(pacer.UntilDue(1634.0, wait));
    EXPECT_DOUBLE_EQ(wait, 34.0) << "after a stall the grid starts from the late frame";
}

// An event reads the due time of the frame it comes before; with no timer
// pending (the background) the clock stands still and its grid starts again
// from the event.
TEST_F(PacerTest, EventsReadTheNextDueTimeAndRestartTheGridWhileNoTimerRuns) {
    Pacer pacer(1.0, 34, {});
    pacer.Start(0.0);
    FrameTimer frames;
    frames.m_timer.Start(100);
    pacer.BeforeEvent(40.0);
    EXPECT_EQ(Ticks(), 100);

    frames.m_timer.Cancel();
    pacer.BeforeEvent(5000.0);
    EXPECT_EQ(Ticks(), 100) << "no timer: the clock stands still";
    frames.m_timer.Start(100);
    double wait = 0;
    ASSERT_TRUE(pacer.UntilDue(5000.0, wait));
    EXPECT_DOUBLE_EQ(wait, 100.0) << "the first period counts from the event";
}

// Below 1 real ms per tick the game runs faster, frame for frame the same.
TEST_F(PacerTest, TheTickScaleShortensEveryWait) {
    Pacer pacer(0.25, 34, {});
    pacer.Start(0.0);
    FrameTimer frames;
    frames.m_timer.Start(100);
    double wait = 0;
    ASSERT_TRUE(pacer.UntilDue(0.0, wait));
    EXPECT_DOUBLE_EQ(wait, 25.0);
}

// A replay's frames are steps of its script on the virtual clock; its pause
// holds them and moves every later deadline on by its length.
TEST_F(PacerTest, AReplaysPauseHoldsItsFramesAndMovesItsDeadlinesOn) {
    std::vector<Osp::Host::InputEvent> script(1);
    script[0].frame = 50;
    script[0].kind = Osp::Host::InputKind::KeyUp;
    Pacer pacer(1.0, 34, script);
    ASSERT_TRUE(pacer.Replaying());
    pacer.Start(0.0);
    double wait = 0;
    ASSERT_TRUE(pacer.UntilDue(0.0, wait));
    EXPECT_DOUBLE_EQ(wait, 34.0) << "no timer pending: the idle step";

    pacer.Hold(10.0);
    EXPECT_FALSE(pacer.UntilDue(20.0, wait)) << "nothing is due while held";
    pacer.Release(1010.0);
    ASSERT_TRUE(pacer.UntilDue(1010.0, wait));
    EXPECT_DOUBLE_EQ(wait, 24.0) << "the 24 ms left at the pause are left after it: the held second is not caught up";

    const int before = m_runner.NextFrame();
    pacer.RunDue(m_runner, 1034.0);
    EXPECT_EQ(Ticks(), 34);
    EXPECT_EQ(m_runner.NextFrame(), before + 1) << "one step, its number given up as nothing was drawn";
}

// Every key the hosts know does at most one thing, and each binding's keys
// come back to that binding: a key listed twice would be shadowed silently.
TEST(KeyTable, EveryKeyIsBoundOnceAndFindsItsOwnRow) {
    std::size_t count = 0;
    const Osp::Host::KeyBinding* table = Osp::Host::KeyTable(count);
    ASSERT_GT(count, 0u);
    std::set<Osp::Host::HostKey> seen;
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_TRUE(names.insert(table[i].name).second) << "two rows of one name";
        EXPECT_NE(std::string(table[i].help), "");
        EXPECT_NE(table[i].keys[0], Osp::Host::HostKey::None) << "a row without keys";
        for (Osp::Host::HostKey k : table[i].keys) {
            if (k == Osp::Host::HostKey::None) break;
            EXPECT_TRUE(seen.insert(k).second) << "a key bound twice";
            EXPECT_EQ(Osp::Host::FindKeyBinding(k), &table[i]);
        }
    }
    EXPECT_EQ(Osp::Host::KeyInput(Osp::Host::HostKey::Enter).action, Osp::Host::InputAction::None)
        << "Enter alone is the menu's, not the game's";
}

}  // namespace
