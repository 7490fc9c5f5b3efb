// SPDX-License-Identifier: Zlib
// HistoryRecords.h: the plain records of the kept games (a game's figures,
// its spots, its replay's events, the statistics' sums) and how many games
// are kept, shared by the history store and the totals it keeps beside it.
#pragma once

#include <vector>

// Games kept; older ones are pruned at every write, except the best one.
constexpr int kHistoryKeptGames = 1000;

// How a kept game's figures were counted (the History row's tally column).
// Rows kept before the column existed read as kTallyGuessed: their score,
// shots and frames are exact, but their baskets, clean baskets, longest run,
// per-spot baskets and top multiplier were guessed from the score and may
// be low (and the top multiplier was the highest badge shown).
constexpr int kTallyGuessed = 0;
constexpr int kTallyFromEvents = 1;  // counted from the game's own events: exact

// Which online board a kept game was played for (the History row's board
// column). A board's game plays the seed the board handed out, so it is no
// local daily challenge, whichever board it was: its daily column stays 0,
// and its replay claims none. Rows kept before the column read as off the board.
constexpr int kHistoryOffBoard = 0;
constexpr int kHistoryBoardOpen = 1;   // a run of the board's open game
constexpr int kHistoryBoardDaily = 2;  // a run of the board's daily game

// The figures of one finished game.
struct HistoryGame {
    int id = 0;           // row key, given by the store
    int dayUtc = 0;       // the day it started, UTC, as yyyymmdd
    int timeUtc = 0;      // the time of day it started, UTC, as hhmmss
    unsigned seed = 0;    // the seed its replay starts from
    int court = 0;        // background index, 0 .. COURT_COUNT - 1
    int score = 0;
    int shots = 0;
    int baskets = 0;
    int cleans = 0;       // baskets that touched neither rim nor board
    int longestRun = 0;   // most consecutive shots that each scored
    int topMultiplier = 1;  // 1, 2 or 3
    int version = 0;      // the program's version, major * 10000 + minor * 100 + patch
    int daily = 0;        // the day (yyyymmdd) of the daily challenge it played, or 0
    int frames = 0;       // the frame of its replay at which the time ran out
    int tally = kTallyGuessed;  // kTallyGuessed or kTallyFromEvents
    int board = kHistoryOffBoard;  // kHistoryOffBoard, kHistoryBoardOpen or kHistoryBoardDaily
};

// Shots and baskets from one start spot (0 .. 6 three-point, 7 .. 18 two-point).
struct HistorySpot {
    int spot = 0;
    int shots = 0;
    int baskets = 0;
};

// One input event of a replay, as the host's script numbers it: the frame it
// comes before, its kind (the script's event kinds in their declared order)
// and, for touches, the point.
struct HistoryEvent {
    int frame = 1;
    int kind = 0;
    int x = 0;
    int y = 0;
};

// Shots and baskets from one start spot over many games.
struct HistorySpotTotal {
    int spot = 0;
    long long shots = 0;
    long long baskets = 0;
};

// What the statistics need of every kept game, without reading them all.
struct HistorySummary {
    long long games = 0;
    long long exactGames = 0;  // of them, with a tally of kTallyFromEvents
    long long shots = 0;
    long long baskets = 0;
    long long cleans = 0;
    int longestRun = 0;        // of any game
    int best = 0;              // the highest whole-number score
    int bestId = 0;            // the earliest game with it; 0: none
    std::vector<HistoryGame> newest;  // the newest games asked for, oldest first
    std::vector<HistorySpotTotal> spots;  // by spot, those with a row
    int todayDailyBest = -1;   // -1: no daily game today
    int dailyDaysInRow = 0;    // days in a row with a daily game, up to today or yesterday
};

