// SPDX-License-Identifier: Zlib
// ShotSearch.cpp: a coarse grid of drag points over the part of the screen
// up and to the left of the waiting ball (the only drags that lob toward
// the hoop), then a pattern search around the best few at halving steps,
// until a clean basket clear of the traffic turns up or the budget is spent.
#include "ShotSearch.h"

#include <algorithm>
#include <cmath>

#include "Aim.h"
#include "BallSteps.h"
#include "Layout.h"

namespace bot {
namespace {

// Touch points the screen can give.
constexpr int kScreenRight = SCREEN_WIDTH - 1;
constexpr int kScreenBottom = SCREEN_HEIGHT - 1;
// The coarse grid over the drag region.
constexpr int kGridColumns = 9;
constexpr int kGridRows = 6;
// Seeds the pattern search refines at each step.
constexpr int kSeeds = 2;
// The middle of the hoop, between the two gate points: misses are ranked by
// how close they fall past it.
constexpr float kHoopX = 57.0f;
constexpr float kHoopY = 93.0f;
// Room kept between a shot's path and a forecast ball, beyond touching: the
// forecast flies each ball alone, so it drifts once balls meet.
constexpr float kTrafficMargin = 8.0f;

float Distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

struct ShotSearch::Candidate {
    int x, y;
    LoneFlight flight;
    bool blocked;

    // Lower is better: clean, then any basket (the sooner the better, less
    // time among the traffic), then misses by how near they fell.
    float Rank() const {
        if (flight.scores && !blocked) return (flight.clean ? 0.0f : 1000.0f) + static_cast<float>(flight.basketMove);
        if (flight.scores) return 5000.0f + static_cast<float>(flight.basketMove);
        return 10000.0f + flight.missDistance;
    }
};

ShotSearch::ShotSearch() { m_path.reserve(kHorizon); }

LoneFlight ShotSearch::Fly(const TarvikGame& game, int dragX, int dragY, std::vector<Traffic::Point>* path) {
    LoneFlight result;
    result.missDistance = 1e9f;
    const BOB& start = game.m_ballStart;
    const AimSolution aim = ComputeAim(start.x, start.y, dragX, dragY);
    if (path) path->clear();
    if (aim.vx == 0.0f && aim.vy == 0.0f) return result;  // this drag launches nothing

    BOB ball;
    SetUpLaunchedBall(game, aim, &ball);
    for (int move = 1; move <= kHorizon; ++move) {
        if (MoveBall(m_world, &ball, 0, 0) != BallFate::kStays) break;
        if (path) path->push_back({ball.x, ball.y});
        if (CompletesBasket(&ball)) {
            result.scores = true;
            result.clean = ball.userInt[BALL_TOUCHED] == 0;
            result.basketMove = move;
            break;
        }
        if (ball.vy > 0.0f) result.missDistance = std::min(result.missDistance, Distance(ball.x, ball.y, kHoopX, kHoopY));
    }
    return result;
}

Traffic ShotSearch::Forecast(const TarvikGame& game, int frames) {
    Traffic traffic;
    const int count = game.m_ballList.GetCount();
    traffic.balls.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        BOB ball = *static_cast<const BOB*>(game.m_ballList.GetAt(i));
        std::vector<Traffic::Point>& at = traffic.balls[static_cast<std::size_t>(i)];
        at.reserve(static_cast<std::size_t>(frames));
        for (int f = 0; f < frames; ++f) {
            if (MoveBall(m_world, &ball, 0, 0) != BallFate::kStays) break;
            at.push_back({ball.x, ball.y});
        }
    }
    return traffic;
}

void ShotSearch::Try(const TarvikGame& game, const Traffic& traffic, int releaseIn, int x, int y, ShotChoice& choice,
                     std::vector<Candidate>& tried) {
    const BOB& start = game.m_ballStart;
    x = std::clamp(x, 0, kScreenRight);
    y = std::clamp(y, 0, kScreenBottom);
    const int bx = static_cast<int>(start.x), by = static_cast<int>(start.y);
    // Only drags up and to the left lob toward the hoop; a drag ending on
    // the ball itself is turned into a tap by the game, so keep well off it.
    if (x > bx || y >= by) return;
    if (bx - x <= start.width && by - y <= start.height) return;
    for (const Candidate& c : tried)
        if (c.x == x && c.y == y) return;

    Candidate c{x, y, Fly(game, x, y, &m_path), false};
    ++choice.flown;
    if (c.flight.scores) {
        const float reach = static_cast<float>(2 * (game.m_pBallBitmap->GetWidth() / 2)) + kTrafficMargin;
        for (std::size_t k = 0; k < m_path.size() && !c.blocked; ++k) {
            const std::size_t at = static_cast<std::size_t>(releaseIn) + k;
            for (const std::vector<Traffic::Point>& other : traffic.balls) {
                if (at >= other.size()) continue;
                if (Distance(m_path[k].x, m_path[k].y, other[at].x, other[at].y) <= reach) {
                    c.blocked = true;
                    break;
                }
            }
        }
    }
    tried.push_back(c);
}

ShotChoice ShotSearch::Choose(const TarvikGame& game, int releaseIn) {
    ShotChoice choice;
    const Traffic traffic = Forecast(game, releaseIn + kHorizon);
    choice.flown = static_cast<int>(traffic.balls.size());

    const BOB& start = game.m_ballStart;
    const int bx = static_cast<int>(start.x), by = static_cast<int>(start.y);
    std::vector<Candidate> tried;
    tried.reserve(kFlightBudget);
    const int stepX = std::max(1, bx / kGridColumns);
    const int stepY = std::max(1, by / kGridRows);
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            Try(game, traffic, releaseIn, stepX / 2 + column * stepX, stepY / 2 + row * stepY, choice, tried);

    auto byRank = [](const Candidate& a, const Candidate& b) { return a.Rank() < b.Rank(); };
    auto cleanFound = [&]() {
        for (const Candidate& c : tried)
            if (c.flight.clean && !c.blocked) return true;
        return false;
    };
    int step = std::max(stepX, stepY) / 2;
    while (!cleanFound() && choice.flown < kFlightBudget) {
        std::vector<Candidate> seeds = tried;
        std::partial_sort(seeds.begin(), seeds.begin() + std::min<std::size_t>(kSeeds, seeds.size()), seeds.end(),
                          byRank);
        seeds.resize(std::min<std::size_t>(kSeeds, seeds.size()));
        const std::size_t before = tried.size();
        for (const Candidate& seed : seeds)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && choice.flown < kFlightBudget)
                        Try(game, traffic, releaseIn, seed.x + dx * step, seed.y + dy * step, choice, tried);
        if (step == 1 && tried.size() == before) break;  // nothing new left to try around the seeds
        step = std::max(1, step / 2);
    }

    if (tried.empty()) return choice;
    const Candidate& best = *std::min_element(tried.begin(), tried.end(), byRank);
    if (!best.flight.scores || best.blocked) return choice;
    choice.found = true;
    choice.dragX = best.x;
    choice.dragY = best.y;
    choice.flight = best.flight;
    return choice;
}

}  // namespace bot
