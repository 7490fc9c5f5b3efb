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

#include "store/HistoryRecords.h"

class HistoryDb {
public:
    // Games kept; older ones are pruned at every write, except the best one.
    static constexpr int kKeptGames = kHistoryKeptGames;

    // Sets the file up for the games to come, before any frame: the history
    // tables, and the totals of a file of an older version (summed from
    // every game, seconds for a million of them) or ones that do not agree
    // with the games, so that no write at time-up has to. False when the
    // store cannot be opened or changed (then the first write tries again).
    static bool Prepare();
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
