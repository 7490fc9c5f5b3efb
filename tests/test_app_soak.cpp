// SPDX-License-Identifier: Zlib
// Long play: the whole application run headless in this process, as the
// executable runs it, driven by a seeded random player that touches
// anywhere on every screen, drags and shoots, presses the buttons, steps
// the volume, flips the silent switch and goes to the background and back.
// After every frame: the score is a multiple of 25, the ball list stays
// small, no ball stays in flight longer than any lob can last, and the
// memory in use stays flat once the game has warmed up.
//
// CI plays a few minutes of game time. TARVIK_SOAK_FRAMES sets the length
// (`make soak` plays 100 000 frames, about an hour, under the sanitizers);
// TARVIK_FUZZ_SEED picks another player.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From AddressSanitizer's runtime; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "app/Form1.h"
#include "app/Tarvik2Entry.h"
#include "game/TarvikGame.h"
#include "host/HostRunner.h"
#include "host/HostScript.h"
#include "platform/OspBase.h"
#include "sound/AudioPlay.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Host::InputEvent;
using Osp::Host::InputKind;

std::uint64_t Soak_Seed() {
    const char* env = std::getenv("TARVIK_FUZZ_SEED");
    if (env && *env) return std::strtoull(env, nullptr, 0);
    return 20240611u;
}

int Soak_Frames() {
    const char* env = std::getenv("TARVIK_SOAK_FRAMES");
    if (env && *env) {
        const long n = std::strtol(env, nullptr, 10);
        if (n > 0 && n <= Osp::Host::kMaxScriptFrame) return static_cast<int>(n);
    }
    // Time-up, a new game, the settings screen and back, and another game.
    return 8000;
}

// Bytes the program has allocated and not yet freed.
std::size_t Bytes_In_Use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The settings button: a tap there ends the game in play (settings, then
// back, starts a new one), so the player taps it on a schedule and never by
// chance, and games last long enough to reach time-up.
constexpr int kSettingsPoint[2] = {30, 17};
constexpr int kSettingsBox[4] = {16, 3, 44, 31};  // left, top, right, bottom
constexpr int kSettingsEvery = 4000;  // frames; a visit in the last 400 of each
// Points inside the buttons of the other screens, so that the player's
// taps reach them often enough to change screens.
constexpr int kButtonPoints[][2] = {
    {275, 172},  // play again (time-up screen)
    {43, 225},   // back (settings screen)
    {103, 111}, {299, 111}, {133, 229}, {299, 229},  // the four court check boxes
};

// A seeded player that writes its input as a headless script: one gesture
// at a time (tap, or press, moves and release), keys between gestures, and
// spells in the background that never start mid-gesture.
std::vector<InputEvent> Random_Player(std::uint64_t seed, int frames) {
    std::mt19937_64 rng(seed);
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    const auto chance = [&](int perMille) { return below(1000) < perMille; };
    std::vector<InputEvent> events;
    const auto add = [&](int frame, InputKind kind, int x = 0, int y = 0) {
        InputEvent e;
        e.frame = frame;
        e.kind = kind;
        e.x = x < 0 ? 0 : (x > 399 ? 399 : x);
        e.y = y < 0 ? 0 : (y > 239 ? 239 : y);
        events.push_back(e);
    };
    bool pressed = false;
    bool away = false;
    bool silent = false;
    int x = 0, y = 0;
    int settingsVisit = kSettingsEvery - 400 + below(400);
    for (int f = 1; f <= frames; ++f) {
        if (f >= settingsVisit && !away && !pressed) {
            add(f, InputKind::Press, kSettingsPoint[0], kSettingsPoint[1]);
            add(f, InputKind::Release, kSettingsPoint[0], kSettingsPoint[1]);
            settingsVisit += kSettingsEvery;
            continue;
        }
        if (away) {
            if (chance(25)) {
                add(f, InputKind::Foreground);
                away = false;
            }
            continue;
        }
        if (pressed) {
            if (chance(450)) {
                // Drags wander near the finger, sometimes jump anywhere.
                if (chance(850)) {
                    x += below(41) - 20;
                    y += below(41) - 20;
                } else {
                    x = below(400);
                    y = below(240);
                }
                add(f, InputKind::Move, x, y);
            }
            if (chance(300)) {
                add(f, InputKind::Release, x, y);
                pressed = false;
            }
            continue;
        }
        if (chance(120)) {
            if (chance(350)) {
                const auto& p = kButtonPoints[below(sizeof kButtonPoints / sizeof kButtonPoints[0])];
                x = p[0] + below(5) - 2;
                y = p[1] + below(5) - 2;
            } else {
                do {
                    x = below(400);
                    y = below(240);
                } while (kSettingsBox[0] <= x && x <= kSettingsBox[2] && kSettingsBox[1] <= y && y <= kSettingsBox[3]);
            }
            add(f, InputKind::Press, x, y);
            pressed = true;
            if (chance(300)) {  // a tap: press and release before one frame
                add(f, InputKind::Release, x, y);
                pressed = false;
            }
        } else if (chance(8)) {
            add(f, chance(500) ? InputKind::KeyUp : InputKind::KeyDown);
        } else if (chance(3)) {
            silent = !silent;
            add(f, silent ? InputKind::SilentOn : InputKind::SilentOff);
        } else if (chance(2)) {
            add(f, InputKind::Background);
            away = true;
        }
    }
    return events;
}

// Frames a launched ball may stay in flight. The steepest lob the aim can
// give climbs and falls well inside a few hundred frames; five floor hits
// or seventy board contacts end any ball before this.
constexpr int kLongestFlight = 1000;
// Balls that leave on time cannot pile up: the player releases at most one
// every frame or two and a lob is over within a few hundred frames, so a
// list longer than this means balls that never leave.
constexpr int kMostBalls = 100;
// Allocation that may come and go during play: the balls in flight and
// what SDL and the mixer keep for playing clips.
constexpr std::size_t kMemorySlack = 256 * 1024;
// A leak shows as growth of the least memory in use, which the transient
// allocations above do not move: the least of the first quarter of play
// after warm-up against that of the last quarter, half a run or more apart.
// The bound fails a leak of 16 bytes a frame from a run of a few thousand
// frames on; the fixed part covers what is kept once, late (a message said
// for the first time, a sound's first start).
constexpr double kMostGrowthPerFrame = 4.0;
constexpr std::size_t kGrowthSlack = 16 * 1024;

class Soak_Watch : public Osp::Host::IFrameObserver {
public:
    // Memory is measured from the first frame at or after `warmUpFrame` by
    // which every screen has been drawn once, so that what each screen sets
    // up on first use counts as warm-up.
    Soak_Watch(int warmUpFrame, int lastFrame) : m_warmUp(warmUpFrame), m_last(lastFrame) {}

    void OnFrameStarting(int) override {}

    void OnFrameDrawn(int frame) override {
        ++m_framesDrawn;
        if (!pForm1) return;
        const TarvikGame& game = pForm1->m_game;
        m_states.insert(game.m_nGameState);
        if (game.m_nScore % 25 != 0) Fault(frame, "score " + std::to_string(game.m_nScore) + " is not a multiple of 25");
        const int count = game.m_ballList.GetCount();
        if (count > m_mostBalls) m_mostBalls = count;
        if (count > kMostBalls) Fault(frame, std::to_string(count) + " balls in the list");
        Age_Balls(frame, game);
        const int volumes[] = {player1Volume, player2Volume, player3Volume,
                               player4Volume, player5Volume, player6Volume};
        for (int v : volumes) {
            if (v < 0 || v > 100) Fault(frame, "volume " + std::to_string(v) + " outside 0 .. 100");
            m_volumesSeen.insert(v);
        }
        const std::size_t used = Bytes_In_Use();
        if (m_baselineFrame == 0 && frame >= m_warmUp && m_states.size() == 3) {
            m_baselineFrame = frame;
            m_baseline = used;
        }
        if (m_baselineFrame != 0 && used > m_peakAfterWarmUp) m_peakAfterWarmUp = used;
        if (m_baselineFrame != 0) {
            const int quarter = (m_last - m_baselineFrame) / 4;
            if (frame <= m_baselineFrame + quarter && used < m_leastEarly) m_leastEarly = used;
            if (frame > m_last - quarter && used < m_leastLate) m_leastLate = used;
        }
    }

    const std::string& FirstFault() const { return m_fault; }
    const std::set<int>& States() const { return m_states; }
    const std::set<int>& VolumesSeen() const { return m_volumesSeen; }
    int FramesDrawn() const { return m_framesDrawn; }
    int MostBalls() const { return m_mostBalls; }
    long Launched() const { return m_launched; }
    int BaselineFrame() const { return m_baselineFrame; }
    int LongestFlight() const { return m_longest; }
    std::size_t Baseline() const { return m_baseline; }
    std::size_t PeakAfterWarmUp() const { return m_peakAfterWarmUp; }
    std::size_t LeastEarly() const { return m_leastEarly; }
    std::size_t LeastLate() const { return m_leastLate; }
    // Frames between the middles of the first and the last quarter.
    int GrowthSpan() const { return (m_last - m_baselineFrame) * 3 / 4; }

private:
    void Fault(int frame, const std::string& what) {
        if (m_fault.empty()) m_fault = "frame " + std::to_string(frame) + ": " + what;
    }

    // Ages in frames that moved the balls (the settings screen stands still).
    void Age_Balls(int frame, const TarvikGame& game) {
        std::map<const void*, int> alive;
        for (int i = 0; i < game.m_ballList.GetCount(); ++i) {
            const void* ball = game.m_ballList.GetAt(i);
            const auto known = m_ages.find(ball);
            alive[ball] = known == m_ages.end() ? 0 : known->second;
            if (known == m_ages.end()) ++m_launched;
        }
        if (game.m_nGameState != GAME_STATE_SETTINGS)
            for (auto& entry : alive) {
                if (++entry.second > m_longest) m_longest = entry.second;
                if (entry.second > kLongestFlight) Fault(frame, "a ball has flown " + std::to_string(entry.second) + " frames");
            }
        m_ages.swap(alive);
    }

    int m_warmUp;
    int m_last;
    std::string m_fault;
    std::set<int> m_states;
    std::set<int> m_volumesSeen;
    std::map<const void*, int> m_ages;
    int m_framesDrawn = 0;
    int m_mostBalls = 0;
    int m_longest = 0;
    int m_baselineFrame = 0;
    long m_launched = 0;
    std::size_t m_baseline = 0;
    std::size_t m_peakAfterWarmUp = 0;
    std::size_t m_leastEarly = SIZE_MAX;
    std::size_t m_leastLate = SIZE_MAX;
};

TEST(Soak, ARandomPlayerKeepsTheGameSoundForLongPlay) {
    const std::uint64_t seed = Soak_Seed();
    const int frames = Soak_Frames();
    SCOPED_TRACE(testing::Message() << "TARVIK_FUZZ_SEED=" << seed << " TARVIK_SOAK_FRAMES=" << frames);
    tarvik_test::UseCommittedResources();
    tarvik_test::ScopedHome home;

    Osp::Host::RunConfig config;
    config.headless = true;
    config.frames = frames;
    config.script = Random_Player(seed, frames);
    // The script obeys the rules a recorded one does; the runner would
    // refuse it otherwise, and then nothing here would mean anything.
    std::string text;
    for (const InputEvent& e : config.script) text += Osp::Host::FormatInputEvent(e) + "\n";
    std::istringstream in(text);
    Osp::Host::Script parsed;
    std::string error;
    ASSERT_TRUE(Osp::Host::ParseScript(in, parsed, error)) << error;

    // Warm-up: the first game's start, its first sounds and first balls.
    Soak_Watch watch(frames / 5, frames);
    Osp::Host::ConfigureRun(config);
    Osp::Host::SetFrameObserver(&watch);
    gameSeed = {true, static_cast<unsigned int>(seed)};
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    const int status = OspMain(1, argv);
    Osp::Host::SetFrameObserver(nullptr);
    Osp::Host::ConfigureRun(Osp::Host::RunConfig());
    gameSeed = {};

    ASSERT_EQ(status, 0);
    EXPECT_EQ(watch.FirstFault(), "");
    EXPECT_GT(watch.FramesDrawn(), frames / 2) << "most frames are drawn; the rest are spent in the background";
    EXPECT_GT(watch.Launched(), frames / 100) << "the player shoots";
    EXPECT_GT(watch.VolumesSeen().size(), 2u) << "the volume keys reach the players";
    EXPECT_EQ(watch.States(), (std::set<int>{GAME_STATE_PLAY, GAME_STATE_TIME_UP, GAME_STATE_SETTINGS}))
        << "the player reaches every screen";
    ASSERT_NE(watch.BaselineFrame(), 0) << "warm-up never ended";
    EXPECT_LE(watch.PeakAfterWarmUp(), watch.Baseline() + kMemorySlack)
        << "memory in use grew from " << watch.Baseline() << " bytes at frame " << watch.BaselineFrame() << " to "
        << watch.PeakAfterWarmUp();
    ASSERT_NE(watch.LeastLate(), SIZE_MAX) << "no frame drawn in the last quarter";
    const double allowed = kMostGrowthPerFrame * watch.GrowthSpan() + kGrowthSlack;
    const double grew = double(watch.LeastLate()) - double(watch.LeastEarly());
    EXPECT_LE(grew, allowed) << "the least memory in use grew by " << grew << " bytes over " << watch.GrowthSpan()
                             << " frames (" << grew / watch.GrowthSpan() << " a frame)";
    RecordProperty("growth_bytes", std::to_string(long(grew)));
    RecordProperty("most_balls", watch.MostBalls());
    RecordProperty("longest_flight", watch.LongestFlight());
    RecordProperty("warm_up_frame", watch.BaselineFrame());
    RecordProperty("bytes_at_warm_up", std::to_string(watch.Baseline()));
    RecordProperty("peak_bytes_after", std::to_string(watch.PeakAfterWarmUp()));
}

}  // namespace
