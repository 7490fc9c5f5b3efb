// SPDX-License-Identifier: Zlib
// GameTally.h: the figures of one game, counted from outside the game by
// looking at its state after every frame. The game keeps only its score;
// what it shows each frame is enough for the rest:
//   - a game starts on the first frame of the play screen after another
//     screen, or when the shot count goes down (a fresh game);
//   - shots are the game's shot count; a ball seen for the first time has
//     moved exactly once since its launch, so its previous-position slot is
//     the start spot it was shot from;
//   - baskets come from the score: a frame of play whose score went up holds
//     baskets by balls whose box covers the lower gate point; the one (or
//     the two) whose points times the multiplier in force add up to the rise
//     made them, and a ball that had touched neither rim nor board made a
//     clean one. This holds whether a ball may score again while it stays
//     in the gate or not;
//   - the longest run is the longest stretch of consecutive shot serials
//     that all scored; the top multiplier the highest badge shown.
#pragma once

#include <set>
#include <vector>

#include "HistoryDb.h"
#include "TarvikGame.h"

constexpr int kStartSpotCount = BALL_POSES3_COUNT + BALL_POSES2_COUNT;

// The spot index (0 .. 6 three-point, 7 .. 18 two-point, as the start-spot
// draw numbers them) of the centre (x, y), or -1 when it is none of them.
int StartSpotAt(float x, float y);

class GameTally {
public:
    enum class Seen { Nothing, Started, TimeUp };

    // Reads the game as the frame left it.
    Seen Observe(const TarvikGame& game);
    // Forgets the game in progress; the next frame of play starts a new one.
    void Reset();

    bool InGame() const { return m_inGame; }
    int Score() const { return m_score; }
    int Shots() const { return m_shots; }
    int Baskets() const { return m_baskets; }
    int Cleans() const { return m_cleans; }
    int TopMultiplier() const { return m_topMultiplier; }
    int LongestRun() const;
    // Shots and baskets per spot, for the spots that saw a shot.
    std::vector<HistorySpot> Spots() const;

private:
    void Start();
    void CountBaskets(const TarvikGame& game, int rise);
    void Scored(const BOB& ball);

    bool m_inGame = false;
    int m_lastState = 0;
    int m_score = 0;
    int m_shots = 0;
    int m_baskets = 0;
    int m_cleans = 0;
    int m_topMultiplier = 1;
    int m_multiplier = 1;      // the badge in force at the end of the last frame
    int m_seenSerials = 0;     // serials below this have been seen
    std::vector<int> m_spotOfSerial;
    std::set<int> m_scoredSerials;
    int m_spotShots[kStartSpotCount] = {};
    int m_spotBaskets[kStartSpotCount] = {};
};
