// SPDX-License-Identifier: Zlib
// BotPlayer.cpp: the bot's pace around the search.
#include "BotPlayer.h"

namespace bot {
namespace {

// Frames a player looks at a new spot before pressing.
constexpr int kShortestThought = 3;
constexpr int kLongestThought = 8;
// With no shot clear of the traffic, frames to skip before looking again.
constexpr int kRetryAfter = 0;

}  // namespace

BotPlayer::BotPlayer(std::uint32_t seed) : m_state(seed ? seed : 1u) { m_wait = kShortestThought; }

int BotPlayer::Below(int n) {
    // xorshift32: small, and the same on every machine.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<int>(m_state % static_cast<std::uint32_t>(n));
}

void BotPlayer::BeforeFrame(const TarvikGame& game, std::vector<Touch>& out) {
    if (m_dragFrame >= 0) {
        ++m_dragFrame;
        if (m_dragFrame >= m_dragLength) {
            // A gesture begun is finished even if the screen changed meanwhile,
            // as a finger is lifted.
            out.push_back({Touch::kRelease, m_toX, m_toY});
            m_dragFrame = -1;
            m_wait = kShortestThought + Below(kLongestThought - kShortestThought + 1);
            return;
        }
        // Fast at first, slowing into the target; the last move lands on it.
        const float t = static_cast<float>(m_dragFrame) / static_cast<float>(m_dragLength - 1);
        const float eased = 1.0f - (1.0f - t) * (1.0f - t);
        const int x = m_fromX + static_cast<int>(static_cast<float>(m_toX - m_fromX) * eased + 0.5f);
        const int y = m_fromY + static_cast<int>(static_cast<float>(m_toY - m_fromY) * eased + 0.5f);
        out.push_back({Touch::kMove, m_dragFrame == m_dragLength - 1 ? m_toX : x,
                       m_dragFrame == m_dragLength - 1 ? m_toY : y});
        return;
    }

    if (game.m_nGameState != GAME_STATE_PLAY) return;
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    const int length = kShortestDrag + Below(kLongestDrag - kShortestDrag + 1);
    m_last = m_search.Choose(game, length);
    ++m_searches;
    if (!m_last.found) {
        m_wait = kRetryAfter;
        return;
    }
    m_dragLength = length;
    m_dragFrame = 0;
    m_fromX = static_cast<int>(game.m_ballStart.x);
    m_fromY = static_cast<int>(game.m_ballStart.y);
    m_toX = m_last.dragX;
    m_toY = m_last.dragY;
    out.push_back({Touch::kPress, m_fromX, m_fromY});
}

}  // namespace bot
