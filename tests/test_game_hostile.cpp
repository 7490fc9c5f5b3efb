// The ball passes under hostile starting states: seeded random balls placed
// anywhere (on the rim tip, on a board edge, inside the board, on the floor,
// on top of each other), at rest or with huge velocities. Every frame the
// positions and velocities stay finite, and every ball leaves by one of the
// removal rules within a number of frames that its start bounds.
//
// TARVIK_FUZZ_SEED picks another seed; the failing scenario and frame are
// printed with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "test_spritelib_support.h"

namespace {

using tarvik_test::GameFixture;

struct Start {
    float x, y, vx, vy;
};

// Points on the obstacles, where the contact code meets its degenerate
// cases (centre on the contact point, zero-length paths).
constexpr float kRimTipX = 68.0f;
constexpr float kObstaclePoints[][2] = {
    {kRimTipX, 93.0f},         // rim tip
    {47.0f, 57.0f}, {47.0f, 77.0f}, {47.0f, 97.0f},  // board, right edge
    {29.0f, 51.0f}, {38.0f, 54.0f},                  // board, top edge
    {29.0f, 70.0f}, {29.0f, 96.0f},                  // board, left edge
    {38.0f, 96.5f},                                  // board, bottom edge
    {1.0f, 202.0f}, {200.0f, 202.0f}, {399.0f, 202.0f},  // floor
    {0.5f, 100.0f},                                  // beside the left wall
};

class Scenario_Source {
public:
    explicit Scenario_Source(std::uint64_t seed) : m_rng(seed) {}

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<std::uint64_t>(n)); }

    // The balls of one scenario: each placed in one of five ways.
    std::vector<Start> Balls() {
        std::vector<Start> balls(1 + Below(8));
        for (std::size_t i = 0; i < balls.size(); ++i) {
            Start& b = balls[i];
            switch (Below(5)) {
            case 0: {  // on an obstacle, exactly or a fraction of a radius off
                const auto& p = kObstaclePoints[Below(sizeof kObstaclePoints / sizeof kObstaclePoints[0])];
                const float off = Below(2) ? 0.0f : Uniform(-10.0f, 10.0f);
                b.x = p[0] + off;
                b.y = p[1] + (Below(2) ? 0.0f : Uniform(-10.0f, 10.0f));
                break;
            }
            case 1:  // on (or overlapping) an earlier ball
                if (i > 0) {
                    const Start& other = balls[Below(static_cast<int>(i))];
                    b.x = other.x + (Below(2) ? 0.0f : Uniform(-12.0f, 12.0f));
                    b.y = other.y + (Below(2) ? 0.0f : Uniform(-12.0f, 12.0f));
                    break;
                }
                [[fallthrough]];
            case 2:  // inside the board
                b.x = Uniform(29.0f, 47.0f);
                b.y = Uniform(51.0f, 97.0f);
                break;
            default:  // anywhere on or above the field
                b.x = Uniform(0.0f, 400.0f);
                b.y = Uniform(-400.0f, 240.0f);
                break;
            }
            Velocity(b);
            // Balanced exactly over the rim tip a ball bounces on it for
            // ever: an unstable balance that play cannot reach (see
            // ABallAHairOffTheRimTipsBalanceFallsOff). Start a hair off it.
            if (b.x == kRimTipX && b.vx == 0.0f) b.x = std::nextafter(kRimTipX, 400.0f);
        }
        return balls;
    }

private:
    void Velocity(Start& b) {
        switch (Below(4)) {
        case 0:  // at rest
            b.vx = b.vy = 0.0f;
            break;
        case 1:  // as a throw
            b.vx = Uniform(-25.0f, 25.0f);
            b.vy = Uniform(-25.0f, 25.0f);
            break;
        case 2:  // one axis at rest, the other anything a throw might give
            b.vx = Below(2) ? 0.0f : Uniform(-25.0f, 25.0f);
            b.vy = b.vx == 0.0f ? Uniform(-25.0f, 25.0f) : 0.0f;
            break;
        default:  // huge: across the field, through the floor or far up in one frame
            b.vx = Uniform(-1.0e4f, 1.0e4f) * (Below(3) ? 1.0f : 1.0e-2f);
            b.vy = Below(2) ? Uniform(-1000.0f, 1.0e4f) : Uniform(-1.0e4f, 1.0e4f) * 1.0e-2f;
            break;
        }
    }

    std::mt19937_64 m_rng;
};

// Frames the balls of a scenario may take to leave. A collision can hand a
// ball most of another's speed in any direction, so the fastest ball's
// speed bounds how far up any of them can be thrown; then the climb and the
// fall back, the fall from the highest start to the floor, and a margin for
// the bounces (five floor hits end any ball, seventy board contacts a
// pinned one).
long Frame_Bound(const std::vector<Start>& balls) {
    double speed = 0.0;
    double top = 240.0;
    for (const Start& b : balls) {
        speed = std::max(speed, std::fabs(static_cast<double>(b.vx)) + std::fabs(static_cast<double>(b.vy)));
        top = std::min(top, static_cast<double>(b.y));
    }
    return static_cast<long>(2.0 * speed + std::sqrt(2.0 * (240.0 - top))) + 2000;
}

std::string Describe(const std::vector<Start>& balls) {
    std::ostringstream s;
    s.precision(9);
    for (const Start& b : balls) s << " (" << b.x << ", " << b.y << " v " << b.vx << ", " << b.vy << ")";
    return s.str();
}

class HostilePhysics : public GameFixture {
protected:
    std::vector<Start> InPlay() {
        std::vector<Start> now;
        for (int i = 0; i < BallCount(); ++i) now.push_back({BallAt(i)->x, BallAt(i)->y, BallAt(i)->vx, BallAt(i)->vy});
        return now;
    }

    void Place(const std::vector<Start>& balls) {
        for (std::size_t i = 0; i < balls.size(); ++i) {
            const Start& b = balls[i];
            AddBall(b.x, b.y, b.vx, b.vy, static_cast<int>(i), 50);
        }
    }

    // The two passes of a play frame; false, with the fault in `fault`, at
    // the first ball that is not finite.
    bool Step(std::string& fault) {
        int count = BallCount();
        m_game->MotionPass(count);
        m_game->DrawingPass(count);
        for (int i = 0; i < BallCount(); ++i) {
            const BOB* ball = BallAt(i);
            if (std::isfinite(ball->x) && std::isfinite(ball->y) && std::isfinite(ball->vx) &&
                std::isfinite(ball->vy))
                continue;
            std::ostringstream s;
            s << "ball " << i << " at (" << ball->x << ", " << ball->y << ") v (" << ball->vx << ", " << ball->vy
              << ")";
            fault = s.str();
            return false;
        }
        return true;
    }

    // Runs frames until the list is empty or `limit` frames have passed;
    // returns the frames run, or -1 after a fault.
    long Run_Until_Empty(long limit, std::string& fault) {
        long frame = 0;
        while (BallCount() > 0 && frame < limit) {
            ++frame;
            if (!Step(fault)) return -1;
        }
        return frame;
    }
};

TEST_F(HostilePhysics, EveryBallStaysFiniteAndLeavesWithinItsBound) {
    const std::uint64_t seed = spritelib_test::Fuzz_Seed();
    Scenario_Source source(seed);
    constexpr int kScenarios = 1500;
    for (int s = 0; s < kScenarios; ++s) {
        const std::vector<Start> balls = source.Balls();
        const long bound = Frame_Bound(balls);
        Place(balls);
        std::string fault;
        const long frames = Run_Until_Empty(bound, fault);
        ASSERT_NE(frames, -1) << fault << " in scenario " << s << " of TARVIK_FUZZ_SEED=" << seed << ":"
                              << Describe(balls);
        ASSERT_EQ(BallCount(), 0) << BallCount() << " balls still in play after " << bound << " frames in scenario "
                                  << s << " of TARVIK_FUZZ_SEED=" << seed << ":" << Describe(balls)
                                  << "; now:" << Describe(InPlay());
        // The drawing pass scores what passes the gates; a fresh game keeps
        // one scenario's badges from reaching the next.
        m_game->GoToGameMain();  // also takes out the balls still in play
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
        for (Start& b : balls) {
            b = {values[rng() % n], values[rng() % n], values[rng() % n], values[rng() % n]};
        }
        Place(balls);
        std::string fault;
        for (int frame = 0; frame < 40 && BallCount() > 0; ++frame)
            ASSERT_TRUE(Step(fault)) << fault << " at frame " << frame << " of" << Describe(balls);
        m_game->GoToGameMain();  // also takes out the balls still in play
    }
}

// The one start that never leaves, a ball at rest exactly over the rim tip,
// is an unstable balance: the least offset, or the least sideways speed,
// and it rolls off and out.
TEST_F(HostilePhysics, ABallAHairOffTheRimTipsBalanceFallsOff) {
    const Start starts[] = {
        {std::nextafter(kRimTipX, 400.0f), 60.0f, 0.0f, 0.0f},
        {std::nextafter(kRimTipX, 0.0f), 60.0f, 0.0f, 0.0f},
        // Half a float step at 68 is about 3.8e-6: less would never move it.
        {kRimTipX, 60.0f, 4.0e-6f, 0.0f},
        {kRimTipX, 83.0f, -4.0e-6f, 0.0f},
    };
    for (const Start& b : starts) {
        SCOPED_TRACE(Describe({b}));
        Place({b});
        std::string fault;
        const long frames = Run_Until_Empty(Frame_Bound({b}), fault);
        ASSERT_NE(frames, -1) << fault;
        EXPECT_EQ(BallCount(), 0);
        m_game->GoToGameMain();
    }
}

// The same hostile balls through whole frames as the form runs them, so the
// countdown, badges, drawing and sounds meet them too.
TEST_F(HostilePhysics, WholeFramesWithHostileBallsStayFinite) {
    Scenario_Source source(spritelib_test::Fuzz_Seed() + 1);
    for (int s = 0; s < 20; ++s) {
        const std::vector<Start> balls = source.Balls();
        Place(balls);
        for (int frame = 0; frame < 300 && BallCount() > 0; ++frame) {
            RunFrame();
            for (int i = 0; i < BallCount(); ++i)
                ASSERT_TRUE(std::isfinite(BallAt(i)->x) && std::isfinite(BallAt(i)->y) &&
                            std::isfinite(BallAt(i)->vx) && std::isfinite(BallAt(i)->vy))
                    << "frame " << frame << " of" << Describe(balls);
        }
        EXPECT_EQ(m_game->m_nScore % 25, 0);
        m_game->GoToGameMain();  // also takes out the balls still in play
    }
}

}  // namespace
