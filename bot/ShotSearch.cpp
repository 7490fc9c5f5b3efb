// SPDX-License-Identifier: Zlib
// ShotSearch.cpp: a coarse grid of drag points over the part of the screen
// up and to the left of the waiting ball (the only drags that lob toward
// the hoop), then rounds of a pattern search around the best two at halving
// steps, until enough drag points do what the shot means or the budget is
// spent. The rounds are a queue of drag points, so the search can stop
// after any flight and go on where it stopped.
#include "bot/ShotSearch.h"

#include <algorithm>
#include <cmath>

#include "game/Aim.h"
#include "game/BallSteps.h"
#include "game/GameView.h"
#include "game/Layout.h"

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
// The middle of the hoop, between the game's two gate points: misses are
// ranked by how close they fall past it.
constexpr float kHoopX = 0.5f * static_cast<float>(GATE_UPPER_X + GATE_LOWER_X);
constexpr float kHoopY = 0.5f * static_cast<float>(GATE_UPPER_Y + GATE_LOWER_Y);
// The game's rim tip; a lob coming down right of it is short.
constexpr float kRimTipX = RIM_TIP_X;
// Room kept between a shot's path and a forecast ball, beyond touching: the
// forecast flies each ball alone, so it drifts once balls meet.
constexpr float kTrafficMargin = 8.0f;
// A miss that met the rim or board and fell past within this of the hoop's
// middle (a ball's width and a little) reads as a rim-out.
constexpr float kRimOutPass = 24.0f;
// A lob that touched nothing reads as short when it comes down through the
// rim's height at most this far right of the tip (two balls' widths).
constexpr float kShortestFall = 40.0f;
// Falling below this, a ball has made its basket or missed: where it goes
// from there (rolling on the floor among the other balls) does not matter.
constexpr float kPastHoopY = kHoopY + 30.0f;

float Distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

bool IsNearMiss(const LoneFlight& flight) {
    if (flight.scores) return false;
    if (flight.touched) return flight.missDistance <= kRimOutPass;
    return flight.shortBy > 0.0f && flight.shortBy <= kShortestFall;
}

ShotSearch::ShotSearch() {
    m_path.reserve(kHorizon);
    m_tried.reserve(kFlightBudget);
}

LoneFlight ShotSearch::Fly(const TarvikGame& game, int dragX, int dragY, std::vector<Traffic::Point>* path) {
    LoneFlight result;
    result.missDistance = 1e9f;
    const BOB start = GameView(game).WaitingRecord();
    const AimSolution aim = ComputeAim(start.x, start.y, dragX, dragY);
    if (path) path->clear();
    if (aim.vx == 0.0f && aim.vy == 0.0f) return result;  // this drag launches nothing

    BOB ball;
    SetUpLaunchedBall(game, aim, &ball);
    bool fellThrough = false;
    bool judged = false;  // a miss is what it is once it has fallen past the hoop
    for (int move = 1; move <= kHorizon; ++move) {
        const float above = ball.y;
        if (MoveBall(m_world, &ball, 0, 0) != BallFate::kStays) break;
        if (ball.vy > 0.0f && ball.y >= kPastHoopY) judged = true;
        if (path && !judged) path->push_back({ball.x, ball.y});
        if (CompletesBasket(&ball)) {
            result.scores = true;
            result.clean = ball.userInt[BALL_TOUCHED] == 0;
            result.basketMove = move;
            break;
        }
        if (ball.vy > 0.0f) result.missDistance = std::min(result.missDistance, Distance(ball.x, ball.y, kHoopX, kHoopY));
        if (!fellThrough && above < kHoopY && ball.y >= kHoopY) {
            fellThrough = true;
            result.shortBy = ball.x - kRimTipX;
        }
    }
    result.touched = ball.userInt[BALL_TOUCHED] != 0;
    return result;
}

Traffic ShotSearch::Forecast(const TarvikGame& game, int frames) {
    Traffic traffic;
    const GameView view(game);
    const int count = view.BallCount();
    traffic.balls.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        BOB ball = view.BallRecord(i);
        std::vector<Traffic::Point>& at = traffic.balls[static_cast<std::size_t>(i)];
        at.reserve(static_cast<std::size_t>(frames));
        for (int f = 0; f < frames; ++f) {
            if (MoveBall(m_world, &ball, 0, 0) != BallFate::kStays) break;
            at.push_back({ball.x, ball.y});
        }
    }
    return traffic;
}

bool ShotSearch::Blocked(int releaseIn, float reach) const {
    for (std::size_t k = 0; k < m_path.size(); ++k) {
        const std::size_t at = static_cast<std::size_t>(releaseIn) + k;
        for (const std::vector<Traffic::Point>& other : m_traffic.balls) {
            if (at >= other.size()) continue;
            if (Distance(m_path[k].x, m_path[k].y, other[at].x, other[at].y) <= reach) return true;
        }
    }
    return false;
}

namespace {
float Reach(const TarvikGame& game) {
    return static_cast<float>(2 * (GameView(game).BallWidth() / 2)) + kTrafficMargin;
}
}  // namespace

bool ShotSearch::Try(const TarvikGame& game, int x, int y) {
    const BOB& start = m_waiting;
    x = std::clamp(x, 0, kScreenRight);
    y = std::clamp(y, 0, kScreenBottom);
    const int bx = static_cast<int>(start.x), by = static_cast<int>(start.y);
    // Only drags up and to the left lob toward the hoop; a drag ending on
    // the ball itself is turned into a tap by the game, so keep well off it.
    if (x > bx || y >= by) return false;
    if (bx - x <= start.width && by - y <= start.height) return false;
    for (const Candidate& c : m_tried)
        if (c.x == x && c.y == y) return false;

    Candidate c{x, y, Fly(game, x, y, &m_path), false};
    ++m_result.flown;
    c.blocked = Blocked(m_releaseIn, Reach(game));
    m_tried.push_back(c);
    return true;
}

bool ShotSearch::Meant(const Candidate& c) const {
    if (c.blocked) return false;
    switch (m_intent) {
        case Intent::kClean: return c.flight.scores && c.flight.clean;
        case Intent::kBasket: return c.flight.scores && !c.flight.clean;
        case Intent::kNearMiss: return IsNearMiss(c.flight);
    }
    return false;
}

// Lower is better. What the shot means comes first; the other outcomes are
// ranked by how close they lead the pattern search to it: for a basket, the
// other kind of basket and then misses by how near they fell; for a near
// miss, baskets (around which the rim-outs lie) and then misses by how near.
float ShotSearch::Rank(const Candidate& c) const {
    const float move = static_cast<float>(c.flight.basketMove);
    if (Meant(c)) return m_intent == Intent::kNearMiss ? c.flight.missDistance : move;
    if (c.blocked) return 50000.0f;
    if (m_intent == Intent::kNearMiss) return c.flight.scores ? 5000.0f + move : 10000.0f + c.flight.missDistance;
    if (c.flight.scores) return 1000.0f + move;
    return 10000.0f + c.flight.missDistance;
}

int ShotSearch::MeantCount() const {
    int n = 0;
    for (const Candidate& c : m_tried) n += Meant(c);
    return n;
}

void ShotSearch::Begin(const TarvikGame& game, Intent intent, int releaseIn, std::uint32_t pick) {
    m_intent = intent;
    m_releaseIn = releaseIn;
    m_pick = pick;
    m_result = ShotChoice{};
    m_tried.clear();
    m_queue.clear();
    m_next = 0;
    m_done = false;
    m_traffic = Forecast(game, releaseIn + kHorizon);
    m_result.flown = static_cast<int>(m_traffic.balls.size());

    m_waiting = GameView(game).WaitingRecord();
    const BOB& start = m_waiting;
    const int bx = static_cast<int>(start.x), by = static_cast<int>(start.y);
    const int stepX = std::max(1, bx / kGridColumns);
    const int stepY = std::max(1, by / kGridRows);
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            m_queue.push_back({stepX / 2 + column * stepX, stepY / 2 + row * stepY});
    m_step = std::max(stepX, stepY) / 2;
    m_roundStep = 0;
    m_roundFlown = 0;
}

void ShotSearch::NextRound(const TarvikGame&) {
    std::vector<const Candidate*> seeds;
    for (const Candidate& c : m_tried) seeds.push_back(&c);
    const std::size_t n = std::min<std::size_t>(kSeeds, seeds.size());
    std::partial_sort(seeds.begin(), seeds.begin() + static_cast<std::ptrdiff_t>(n), seeds.end(),
                      [this](const Candidate* a, const Candidate* b) { return Rank(*a) < Rank(*b); });
    m_queue.clear();
    m_next = 0;
    for (std::size_t s = 0; s < n; ++s)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) m_queue.push_back({seeds[s]->x + dx * m_step, seeds[s]->y + dy * m_step});
    m_roundStep = m_step;
    m_roundFlown = 0;
    m_step = std::max(1, m_step / 2);
}

bool ShotSearch::Step(const TarvikGame& game, int flights) {
    while (!m_done) {
        if (m_result.flown >= kFlightBudget) {
            Finish();
            break;
        }
        if (m_next < m_queue.size()) {
            if (flights <= 0) break;
            const std::pair<int, int> at = m_queue[m_next++];
            if (Try(game, at.first, at.second)) {
                --flights;
                ++m_roundFlown;
            }
            continue;
        }
        // A round is over: enough found, or nothing new left around the seeds.
        if (m_tried.empty() || MeantCount() >= kEnough || (m_roundStep == 1 && m_roundFlown == 0)) {
            Finish();
            break;
        }
        NextRound(game);
    }
    return m_done;
}

void ShotSearch::Finish() {
    m_done = true;
    m_choices.clear();
    for (const Candidate& c : m_tried)
        if (Meant(c)) m_choices.push_back(c);
    std::stable_sort(m_choices.begin(), m_choices.end(),
                     [this](const Candidate& a, const Candidate& b) { return Rank(a) < Rank(b); });
    if (m_choices.size() > static_cast<std::size_t>(kEnough)) m_choices.resize(kEnough);

    if (m_choices.empty()) {
        // The nearest kind that is clear of the traffic: a basket of either
        // kind for a basket; for a near miss the nearest miss, else a basket.
        const Candidate* chosen = nullptr;
        auto better = [&](const Candidate* a, const Candidate& b) {
            if (b.blocked) return a;
            if (!a) return &b;
            const bool wantScore = m_intent != Intent::kNearMiss;
            if (a->flight.scores != b.flight.scores) return a->flight.scores == wantScore ? a : &b;
            if (a->flight.scores) return a->flight.basketMove <= b.flight.basketMove ? a : &b;
            return a->flight.missDistance <= b.flight.missDistance ? a : &b;
        };
        for (const Candidate& c : m_tried) chosen = better(chosen, c);
        if (chosen) m_choices.push_back(*chosen);
    }
    Pick();
}

void ShotSearch::Pick() {
    const int flown = m_result.flown;
    m_result = ShotChoice{};
    m_result.flown = flown;
    if (m_choices.empty()) return;
    const Candidate& chosen = m_choices[m_pick % m_choices.size()];
    m_result.found = true;
    m_result.dragX = chosen.x;
    m_result.dragY = chosen.y;
    m_result.flight = chosen.flight;
}

bool ShotSearch::Drop() {
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].x == m_result.dragX && m_choices[i].y == m_result.dragY) {
            m_choices.erase(m_choices.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    Pick();
    return m_result.found;
}

int ShotSearch::FreeIn(int most) const {
    std::vector<int> leaves;
    const int horizon = m_releaseIn + kHorizon;
    for (const std::vector<Traffic::Point>& ball : m_traffic.balls) {
        // A ball forecast for n frames is gone in the frame after them.
        const int n = static_cast<int>(ball.size());
        leaves.push_back(n < horizon ? n + 1 : horizon + 1);
    }
    if (static_cast<int>(leaves.size()) < most) return 0;
    std::sort(leaves.begin(), leaves.end());
    const int at = leaves[leaves.size() - static_cast<std::size_t>(most)];
    return at > horizon ? -1 : at;
}

ShotChoice ShotSearch::Choose(const TarvikGame& game, int releaseIn, Intent intent, std::uint32_t pick) {
    Begin(game, intent, releaseIn, pick);
    while (!Step(game, kFlightBudget)) {
    }
    return m_result;
}

bool ShotSearch::Clear(const TarvikGame& game, int dragX, int dragY, int releaseIn) {
    m_traffic = Forecast(game, releaseIn + kHorizon);
    Fly(game, dragX, dragY, &m_path);
    return !Blocked(releaseIn, Reach(game));
}

}  // namespace bot
