// SPDX-License-Identifier: Zlib
// GameTally.cpp: counting a game from its events.
#include "core/GameTally.h"

#include <algorithm>

namespace {

// Keeps the running figures of one game as its events arrive. A start event wipes the tally, shots
// and baskets count only while a game is on, and the time-up event closes it and replaces the
// summed score with the game's own. The ordered set of scored serials stops a repeat pass from
// counting twice for its spot and also yields the longest run.
bool IsSpot(int spot) { return spot >= 0 && spot < kStartSpotCount; }

}  // namespace

void GameTally::OnGameStarted(unsigned seed, int court) {
    *this = GameTally();
    m_inGame = true;
    m_seed = seed;
    m_court = court;
}

void GameTally::OnShot(const GameShot& shot) {
    if (!m_inGame) return;
    ++m_shots;
    if (shot.serial < 0) return;
    if (static_cast<int>(m_spotOfSerial.size()) <= shot.serial) m_spotOfSerial.resize(shot.serial + 1, -1);
    m_spotOfSerial[shot.serial] = shot.spot;
    if (IsSpot(shot.spot)) ++m_spotShots[shot.spot];
}

void GameTally::OnBasket(const GameBasket& basket) {
    if (!m_inGame || !basket.inPlay) return;
    ++m_baskets;
    m_score += basket.awarded;
    if (basket.clean) ++m_cleans;
    m_topMultiplier = std::max(m_topMultiplier, basket.multiplier);
    // A repeat pass is a basket, but its shot scored once.
    if (!m_scoredSerials.insert(basket.serial).second) return;
    if (IsSpot(basket.spot)) ++m_spotBaskets[basket.spot];
}

void GameTally::OnTimeUp(int score) {
    if (!m_inGame) return;
    m_score = score;
    m_inGame = false;
    m_finished = true;
}

int GameTally::LongestRun() const {
    // The set gives its serials in rising order, so neighbours meet here: scored serials 0, 1 and
    // 3 make runs of 1, 2 and 1, and the result is 2.
    int best = 0, run = 0, last = -2;
    for (int serial : m_scoredSerials) {
        run = serial == last + 1 ? run + 1 : 1;
        best = std::max(best, run);
        last = serial;
    }
    return best;
}

std::vector<HistorySpot> GameTally::Spots() const {
    std::vector<HistorySpot> spots;
    for (int i = 0; i < kStartSpotCount; ++i)
        if (m_spotShots[i] > 0) spots.push_back({i, m_spotShots[i], m_spotBaskets[i]});
    return spots;
}
