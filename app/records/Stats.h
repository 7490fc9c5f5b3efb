// SPDX-License-Identifier: Zlib
// Stats.h: the statistics of the kept games (on the UTC calendar of
// DailySeed.h). Pure functions of their arguments.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "core/DailySeed.h"
#include "core/GameTally.h"
#include "store/HistoryDb.h"

// Sums are 64-bit: a damaged or absurd history (counts near the int limit in
// many games) still adds up; the outputs clamp them (kShownLimit).
struct Stats {
    long long games = 0;
    // Games whose baskets, clean baskets, streak, spot baskets and top
    // multiplier were counted from the game's events; the others were kept
    // by an earlier version, which guessed them from the score (too low at
    // times), and their share of those figures is not exact.
    long long exactGames = 0;
    int best = 0;
    int bestId = 0;            // the game that set the best (0: none)
    // The best score the store keeps (what the time-up screen shows), which
    // may be higher than any kept game: a best from before the history, or
    // of a game pruned or lost since. -1 when none is stored or it cannot be read.
    int storedBest = -1;
    double averageLast10 = 0;  // of the last ten games' scores (fewer when fewer)
    long long shots = 0;
    long long baskets = 0;
    double accuracy = 0;       // baskets per shot, 0 .. (more than 1 when balls score twice)
    long long cleans = 0;
    int longestStreak = 0;     // the longest run of scoring shots of any game
    std::vector<int> last30;   // the last 30 scores, oldest first
    int bestInLast30 = -1;     // index in last30 of the best score, -1 when it is older
    long long spotShots[kStartSpotCount] = {};
    long long spotBaskets[kStartSpotCount] = {};
    int todayDailyBest = -1;   // today's best daily score, -1 when not played today
    int dailyDaysInRow = 0;    // days in a row with a daily game, up to today or yesterday
};

Stats ComputeStats(const std::vector<HistoryGame>& games, const std::vector<HistorySpot>& spots, int todayUtc);
// The same from the store's summary (its newest games at least the last 30).
Stats StatsFromSummary(const HistorySummary& summary, int todayUtc);
// Reads the store's summary for todayUtc, and the stored best score; false
// when the history cannot be read. As quick on a million games as on ten.
bool LoadStats(int todayUtc, Stats& stats);

// The largest count an output shows; a count beyond it (or below 0), which
// only a damaged history can hold, shows as the limit (or 0).
constexpr long long kShownLimit = 999999999999LL;
long long Shown(long long count);

// The --stats output: a table for people, or one JSON object.
std::string StatsTable(const Stats& stats);
std::string StatsJson(const Stats& stats);
