// SPDX-License-Identifier: Zlib
// The ball passes under hostile starting states: seeded random balls placed
// anywhere (on the rim tip, on a board edge, inside the board, on the floor,
// on top of each other), at rest or with huge velocities. Every frame the
// positions and velocities stay finite, and every ball leaves by one of the
// removal rules within a number of frames that its start bounds. The
// scenarios and the checks are shared with fuzz/fuzz_physics.cpp.
//
// TARVIK_FUZZ_SEED picks another seed; the failing scenario and frame are
// printed with it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/GameFixture.h"
#include "tests/test_game_hostile.h"
#include "tests/test_spritelib_support.h"

namespace {

using hostile::Start;
using tarvik_test::GameFixture;

class Seeded_Source {
public:
    explicit Seeded_Source(std::uint64_t seed) : m_rng(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<std::uint64_t>(n)); }

private:
    std::mt19937_64 m_rng;
};

class HostilePhysics : public GameFixture {
protected:
    // Frames run on the balls, at most `frames`; false, with the fault, at
    // the first that is not finite.
    bool Run_Frames(const std::vector<Start>& balls, int frames, std::string& fault) {
        hostile::Place(*m_game, balls);
        for (int frame = 0; frame < frames && BallCount() > 0; ++frame)
            if (!hostile::Step(*m_game, fault)) return false;
        return true;
    }
};

TEST_F(HostilePhysics, EveryBallStaysFiniteAndLeavesWithinItsBound) {
    const std::uint64_t seed = spritelib_test::Fuzz_Seed();
    Seeded_Source source(seed);
    hostile::Scenario_Maker<Seeded_Source> maker(source);
    constexpr int kScenarios = 1500;
    for (int s = 0; s < kScenarios; ++s) {
        ASSERT_EQ(hostile::Run_Scenario(*m_game, maker.Balls()), "")
            << "scenario " << s << " of TARVIK_FUZZ_SEED=" << seed;
        // The drawing pass scores what passes the gates; a fresh game keeps
        // one scenario's badges from reaching the next.
        m_game->GoToGameMain();
    }
}

// Starting values at the edge of what a float holds: no pass may turn them
// into an infinity or NaN, nor crash, in the frames before they leave (a
// ball flung a universe away never comes back, so only finiteness counts).
TEST_F(HostilePhysics, ExtremeStartsStayFinite) {
    // Up to 1e30: forty frames of such a velocity still fit a float.
    const float values[] = {0.0f, -0.0f, FLT_MIN, -FLT_MIN, 1.0e-30f, 1.0e30f, -1.0e30f,
                            3.0e29f, -3.0e29f, 68.0f, 93.0f, 202.0f};
    constexpr int n = sizeof values / sizeof values[0];
    std::mt19937_64 rng(spritelib_test::Fuzz_Seed());
    for (int s = 0; s < 600; ++s) {
        std::vector<Start> balls(1 + rng() % 3);
        for (Start& b : balls) b = {values[rng() % n], values[rng() % n], values[rng() % n], values[rng() % n]};
        std::string fault;
        ASSERT_TRUE(Run_Frames(balls, 40, fault)) << fault << " from" << hostile::Describe(balls);
        m_game->GoToGameMain();  // also takes out the balls still in play
    }
}

// The one start that never leaves, a ball at rest exactly over the rim tip,
// is an unstable balance: the least offset, or the least sideways speed,
// and it rolls off and out.
TEST_F(HostilePhysics, ABallAHairOffTheRimTipsBalanceFallsOff) {
    const Start starts[] = {
        {std::nextafter(hostile::kRimTipX, 400.0f), 60.0f, 0.0f, 0.0f},
        {std::nextafter(hostile::kRimTipX, 0.0f), 60.0f, 0.0f, 0.0f},
        // Half a float step at 68 is about 3.8e-6: less would never move it.
        {hostile::kRimTipX, 60.0f, 4.0e-6f, 0.0f},
        {hostile::kRimTipX, 83.0f, -4.0e-6f, 0.0f},
    };
    for (const Start& b : starts) {
        EXPECT_EQ(hostile::Run_Scenario(*m_game, {b}), "");
        m_game->GoToGameMain();
    }
}

// The same hostile balls through whole frames as the form runs them, so the
// countdown, badges, drawing and sounds meet them too.
TEST_F(HostilePhysics, WholeFramesWithHostileBallsStayFinite) {
    Seeded_Source source(spritelib_test::Fuzz_Seed() + 1);
    hostile::Scenario_Maker<Seeded_Source> maker(source);
    for (int s = 0; s < 20; ++s) {
        const std::vector<Start> balls = maker.Balls();
        hostile::Place(*m_game, balls);
        for (int frame = 0; frame < 300 && BallCount() > 0; ++frame) {
            RunFrame();
            for (const Start& b : hostile::In_Play(*m_game))
                ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.vx) && std::isfinite(b.vy))
                    << "frame " << frame << " from" << hostile::Describe(balls);
        }
        EXPECT_EQ(m_game->m_nScore % 25, 0);
        m_game->GoToGameMain();  // also takes out the balls still in play
    }
}

}  // namespace
