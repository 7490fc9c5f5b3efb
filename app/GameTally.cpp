// SPDX-License-Identifier: Zlib
// GameTally.cpp: counting a game from its state after each frame.
#include "GameTally.h"

#include <algorithm>


namespace {

// The lower gate point: a basket is made on the frame a box covers it.
constexpr int kLowerGateX = 57;
constexpr int kLowerGateY = 101;

// The x3 badge wins when both flags are set.
int MultiplierOf(const TarvikGame& game) { return game.m_bX3Active ? 3 : game.m_bX2Active ? 2 : 1; }

// The box the drawing pass tests against the gate points.
bool CoversLowerGate(const BOB& ball) {
    // Half the size is an integer division and the cast drops the fraction: a ball 41 wide at x
    // 60.5 gives 60.5 - 20 = 40.5, so left is 40.
    const int left = static_cast<int>(ball.x - static_cast<float>(ball.width / 2));
    const int top = static_cast<int>(ball.y - static_cast<float>(ball.height / 2));
    return PtInRect(kLowerGateX, kLowerGateY, left, top, ball.width, ball.height) != 0;
}

}  // namespace

int StartSpotAt(float x, float y) {
    // Index 7 reads BallPoses2[0], the first after the seven three-point spots. Exact float
    // comparison works because a start position is a whole number; a ball that has moved off its
    // spot gives -1.
    for (int i = 0; i < kStartSpotCount; ++i) {
        const int* spot = i < BALL_POSES3_COUNT ? BallPoses3[i] : BallPoses2[i - BALL_POSES3_COUNT];
        if (static_cast<float>(spot[0]) == x && static_cast<float>(spot[1]) == y) return i;
    }
    return -1;
}

// Leaves the counted figures readable; Start clears them when the next game begins.
void GameTally::Reset() {
    m_inGame = false;
    m_lastState = 0;
}

// Assigning a fresh object also zeroes m_seenSerials and m_shots, so the new game's serials count
// from 0 again.
void GameTally::Start() {
    *this = GameTally();
    m_inGame = true;
}

GameTally::Seen GameTally::Observe(const TarvikGame& game) {
    const int state = game.m_nGameState;
    Seen seen = Seen::Nothing;
    // The shot count catches a restart that never left the play screen, for example from 12 shots
    // back to 0.
    if (state == GAME_STATE_PLAY && (m_lastState != GAME_STATE_PLAY || game.m_nShotCount < m_shots)) {
        Start();
        seen = Seen::Started;
    }
    // Read after Start, which has cleared m_lastState: on a game's first frame the score only
    // becomes the baseline and no basket is sought.
    const bool wasPlaying = m_lastState == GAME_STATE_PLAY;
    m_lastState = state;
    if (!m_inGame) return seen;

    for (int i = 0; i < game.m_ballList.GetCount(); ++i) {
        const BOB& ball = *static_cast<const BOB*>(game.m_ballList.GetAt(i));
        const int serial = ball.userInt[BALL_SERIAL];
        // A ball stays listed for many frames, but its shot must count once, on first sight.
        // Serials have to rise along the list, since a lower one after a higher one is taken as
        // seen.
        if (serial < m_seenSerials) continue;
        m_seenSerials = serial + 1;
        if (static_cast<int>(m_spotOfSerial.size()) < m_seenSerials) m_spotOfSerial.resize(m_seenSerials, -1);
        const int spot = StartSpotAt(ball.userFloat[BALL_PREV_X], ball.userFloat[BALL_PREV_Y]);
        m_spotOfSerial[serial] = spot;
        if (spot >= 0) ++m_spotShots[spot];
    }
    m_shots = game.m_nShotCount;

    const int rise = game.m_nScore - m_score;
    // Must run before m_multiplier is refreshed below, because the rise was earned under the badge
    // of the previous frame: a 50-point ball under x2 gives 100.
    if (wasPlaying && rise > 0) CountBaskets(game, rise);
    m_score = game.m_nScore;
    m_multiplier = MultiplierOf(game);
    m_topMultiplier = std::max(m_topMultiplier, m_multiplier);

    // Baskets of the closing frame are already counted here, so the figures are final when TimeUp
    // is returned.
    if (wasPlaying && state == GAME_STATE_TIME_UP) {
        m_inGame = false;
        return Seen::TimeUp;
    }
    return seen;
}

void GameTally::CountBaskets(const TarvikGame& game, int rise) {
    std::vector<const BOB*> candidates;
    for (int i = 0; i < game.m_ballList.GetCount(); ++i) {
        const BOB* ball = static_cast<const BOB*>(game.m_ballList.GetAt(i));
        if (CoversLowerGate(*ball)) candidates.push_back(ball);
    }
    const int first = m_multiplier;
    for (const BOB* c : candidates) {
        if (c->userInt[BALL_POINTS] * first == rise) {
            Scored(*c);
            return;
        }
    }
    // Two baskets in one frame: the second may already count with the badge
    // the first one earned.
    for (std::size_t a = 0; a < candidates.size(); ++a)
        for (std::size_t b = 0; b < candidates.size(); ++b) {
            // Both orders of a pair are tried, as only the second ball can have the higher badge.
            // With multiplier 1 and a rise of 175, the 75-point ball came first: 75 * 1 + 50 * 2.
            if (a == b) continue;
            for (int second = first; second <= 3; ++second) {
                if (candidates[a]->userInt[BALL_POINTS] * first + candidates[b]->userInt[BALL_POINTS] * second == rise) {
                    Scored(*candidates[a]);
                    Scored(*candidates[b]);
                    return;
                }
            }
        }
    // Points came without a ball to match them; the basket still counts.
    ++m_baskets;
}

void GameTally::Scored(const BOB& ball) {
    ++m_baskets;
    if (ball.userInt[BALL_TOUCHED] == 0) ++m_cleans;
    const int serial = ball.userInt[BALL_SERIAL];
    // A ball that scores twice adds two to m_baskets but one to its spot, so a spot never shows
    // more baskets than shots.
    if (!m_scoredSerials.insert(serial).second) return;
    if (serial >= 0 && serial < static_cast<int>(m_spotOfSerial.size()) && m_spotOfSerial[serial] >= 0)
        ++m_spotBaskets[m_spotOfSerial[serial]];
}

int GameTally::LongestRun() const {
    int best = 0, run = 0, last = -2;
    // The set yields serials in ascending order, so 0, 1, 2, 5, 6 gives runs of 3 and 2 and the
    // result 3. With no scored ball it is 0.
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
