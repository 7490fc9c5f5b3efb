// SPDX-License-Identifier: Zlib
// HistoryDb.h: every finished game, kept beside the Score table in
// "/Home/Tarvik.Db": its figures, the shots taken from each of the 19 start
// spots, and its replay (the input events that reproduce it). The Score table
// and its statements are not touched here; a file without these tables gains
// them on first use. Only integers cross the framework's database API, so the
// replay is kept as rows of integers and a time as its UTC date and time of
// day. Each operation opens the file and closes it again, like the score
// store. All calls come from one thread.
#pragma once

#include <vector>

// How a kept game's figures were counted (the History row's tally column).
// Rows kept before the column existed read as kTallyGuessed: their score,
// shots and frames are exact, but their baskets, clean baskets, longest run,
// per-spot baskets and top multiplier were guessed from the score and may
// be low (and the top multiplier was the highest badge shown).
constexpr int kTallyGuessed = 0;
constexpr int kTallyFromEvents = 1;  // counted from the game's own events: exact

// The figures of one finished game.
struct HistoryGame {
    int id = 0;           // row key, given by the store
    int dayUtc = 0;       // the day it started, UTC, as yyyymmdd
    int timeUtc = 0;      // the time of day it started, UTC, as hhmmss
    unsigned seed = 0;    // the seed its replay starts from
    int court = 0;        // background index 0 .. 3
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

class HistoryDb {
public:
    // Games kept; older ones are pruned at every write, except the best one.
    static constexpr int kKeptGames = 1000;

    // Appends a game, its spots and its replay in one transaction, then
    // prunes beyond kKeptGames (the best-scoring game always stays), at most
    // a batch of games per write. False, with nothing written, when the
    // store cannot be opened or the commit fails. On success game.id holds the new row key. A file held by
    // another process is waited for only briefly: the game is then kept to
    // be written on a later try (StoreRetry), and true comes back with
    // game.id 0.
    static bool AddGame(HistoryGame& game, const std::vector<HistorySpot>& spots,
                        const std::vector<HistoryEvent>& replay);
    // Every kept game, oldest first. False when the store cannot be read
    // (games left empty); true with none when nothing is kept yet.
    static bool GetGames(std::vector<HistoryGame>& games);
    // Shots and baskets per spot over every kept game, one entry per spot
    // that saw a shot.
    static bool GetSpots(std::vector<HistorySpot>& spots);
    // The summary of every kept game with the newest newestCount of them,
    // for the UTC day todayUtc (previousDay gives the day before a day). On a
    // history of any length it costs about as much as reading those games;
    // a file of an older version has its sums made once, at its first use.
    static bool GetSummary(int newestCount, int todayUtc, int (*previousDay)(int), HistorySummary& summary);
    // As GetSpots, over the games whose tally is at least minTally only.
    static bool GetSpots(std::vector<HistorySpot>& spots, int minTally);
    // The replay of game id, in delivery order; false when there is no such game.
    static bool GetReplay(int id, HistoryGame& game, std::vector<HistoryEvent>& replay);
};
