// SPDX-License-Identifier: Zlib
// GameTally.h: the figures of one game, counted from the game's own events
// (GameEvents.h) as its rules fire: nothing is guessed from the score.
//   - a game starts at the game-started event;
//   - shots are the shot events, each with the spot it left;
//   - baskets are the basket events in play (every scored pass, a ball's
//     repeat pass included); a clean one touched neither rim nor board;
//   - per spot: the shots from it, and the shots from it that scored (a
//     shot counts once however often its ball went through);
//   - the longest run is the longest stretch of consecutive shot serials
//     that all scored; the top multiplier the highest one applied to a
//     basket;
//   - the game ends at the time-up event, with the game's own score.
// Baskets on the time-up screen score nothing and belong to no figure.
#pragma once

#include <set>
#include <vector>

#include "game/GameEvents.h"
#include "game/TarvikGame.h"
#include "store/HistoryDb.h"

constexpr int kStartSpotCount = BALL_POSES3_COUNT + BALL_POSES2_COUNT;

class GameTally : public GameEvents {
public:
    bool InGame() const { return m_inGame; }
    // True from the time-up event until the next game starts.
    bool Finished() const { return m_finished; }
    unsigned Seed() const { return m_seed; }
    int Court() const { return m_court; }
    int Score() const { return m_score; }
    int Shots() const { return m_shots; }
    int Baskets() const { return m_baskets; }
    int Cleans() const { return m_cleans; }
    int TopMultiplier() const { return m_topMultiplier; }
    int LongestRun() const;
    // Shots and baskets per spot, for the spots that saw a shot.
    std::vector<HistorySpot> Spots() const;

    void OnGameStarted(unsigned seed, int court) override;
    void OnShot(const GameShot& shot) override;
    void OnBasket(const GameBasket& basket) override;
    void OnTimeUp(int score) override;

private:
    bool m_inGame = false;
    bool m_finished = false;
    unsigned m_seed = 0;
    int m_court = 0;
    int m_score = 0;
    int m_shots = 0;
    int m_baskets = 0;
    int m_cleans = 0;
    int m_topMultiplier = 1;
    std::vector<int> m_spotOfSerial;
    std::set<int> m_scoredSerials;
    int m_spotShots[kStartSpotCount] = {};
    int m_spotBaskets[kStartSpotCount] = {};
};
