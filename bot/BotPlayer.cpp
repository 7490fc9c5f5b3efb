// SPDX-License-Identifier: Zlib
// BotPlayer.cpp: the bot's pace and intents around the search.
#include "bot/BotPlayer.h"

#include <algorithm>

#include "game/GameView.h"

namespace bot {

BotPlayer::BotPlayer(std::uint32_t seed) : m_state(seed ? seed : 1u) {}

std::uint32_t BotPlayer::Next() {
    // xorshift32: small, and the same on every machine.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

int BotPlayer::Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

void BotPlayer::Drag(std::vector<Touch>& out) {
    ++m_dragFrame;
    if (m_dragFrame >= m_dragLength) {
        // A gesture begun is finished even if the screen changed meanwhile,
        // as a finger is lifted.
        out.push_back({Touch::kRelease, m_toX, m_toY});
        m_dragFrame = -1;
        m_sinceRelease = 0;
        m_interval = 0;
        m_planned = false;
        return;
    }
    // Fast at first, slowing into the target; the last move lands on it.
    const float t = static_cast<float>(m_dragFrame) / static_cast<float>(m_dragLength - 1);
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    const bool last = m_dragFrame == m_dragLength - 1;
    const int x = m_fromX + static_cast<int>(static_cast<float>(m_toX - m_fromX) * eased + 0.5f);
    const int y = m_fromY + static_cast<int>(static_cast<float>(m_toY - m_fromY) * eased + 0.5f);
    out.push_back({Touch::kMove, last ? m_toX : x, last ? m_toY : y});
}

void BotPlayer::Plan(const TarvikGame& game) {
    if (m_interval == 0) {
        // A new shot: how long it takes, and what it is meant to do.
        m_interval = kShortestInterval + Below(kLongestInterval - kShortestInterval + 1);
        m_dragLength = kShortestDrag + Below(kLongestDrag - kShortestDrag + 1);
        const int roll = Below(100);
        if (roll < kCleanPercent && m_cleansMeant < kMostCleans) m_intent = Intent::kClean;
        else if (roll < kCleanPercent + kBasketPercent) m_intent = Intent::kBasket;
        else m_intent = Intent::kNearMiss;
    }
    const std::uint32_t pick = Next();
    m_search.Begin(game, m_intent, std::max(m_dragLength, m_interval - m_sinceRelease), pick);
    // With both hands full, the shot waits for a ball to leave: the pace is
    // stretched to the first frame that can take a press, not beyond.
    const int free = m_search.FreeIn(kMostInFlight);
    if (free > 0) {
        const int earliest = m_sinceRelease + free + m_dragLength;
        if (earliest > m_interval && earliest <= kLongestInterval) {
            m_interval = earliest;
            m_search.Begin(game, m_intent, m_interval - m_sinceRelease, pick);
        }
    }
    ++m_searches;
    m_planned = true;
    const GameBall waiting = GameView(game).Waiting();
    m_fromX = static_cast<int>(waiting.x);
    m_fromY = static_cast<int>(waiting.y);
}

void BotPlayer::BeforeFrame(const TarvikGame& game, std::vector<Touch>& out) {
    if (m_dragFrame >= 0) {
        Drag(out);
        return;
    }
    const GameView view(game);
    if (m_shotsSeen < 0 || view.ShotCount() < m_shotsSeen) {
        // A new game: its clock and its clean baskets start from nothing.
        m_cleansMeant = 0;
        m_sinceRelease = 0;
        m_interval = 0;
        m_planned = false;
    }
    m_shotsSeen = view.ShotCount();
    ++m_sinceRelease;
    if (!view.InPlay()) {
        m_planned = false;
        return;
    }
    // The waiting ball only moves at a launch or a new game; a search made
    // for another spot is no use.
    const GameBall waiting = view.Waiting();
    if (m_planned && (m_fromX != static_cast<int>(waiting.x) || m_fromY != static_cast<int>(waiting.y))) m_planned = false;
    // One part of the thinking per frame: the forecast, then the flights.
    if (!m_planned) {
        Plan(game);
        return;
    }
    if (!m_search.Done()) {
        m_search.Step(game, kFlightsPerFrame);
        return;
    }
    if (m_sinceRelease + m_dragLength < m_interval) return;
    if (view.BallCount() >= kMostInFlight) return;
    // A drag the clock would cut short leaves the aim drawn over the time-up
    // screen: near the end the bot lets the time run out instead.
    if (view.ClockRunning() && view.RemainingMs() <= static_cast<long long>(m_dragLength + kEndMarginFrames) * kFrameMs)
        return;

    const ShotChoice& choice = m_search.Result();
    // The traffic may have changed since the search began (a ball gone, a
    // wait for a free hand): a shot that would now meet a ball is looked for again.
    if (!choice.found) {
        m_planned = false;
        return;
    }
    if (!m_search.Clear(game, choice.dragX, choice.dragY, m_dragLength)) {
        // Another drag point the search found may still be clear; the next
        // frame looks at it, and with none left the bot searches again.
        if (!m_search.Drop()) m_planned = false;
        return;
    }
    m_last = choice;
    m_lastIntent = m_intent;
    if (choice.flight.scores && choice.flight.clean) ++m_cleansMeant;
    m_dragFrame = 0;
    m_toX = choice.dragX;
    m_toY = choice.dragY;
    out.push_back({Touch::kPress, m_fromX, m_fromY});
}

}  // namespace bot
