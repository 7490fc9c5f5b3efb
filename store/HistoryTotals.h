// SPDX-License-Identifier: Zlib
// HistoryTotals.h: what the statistics need of the History tables without
// reading every game: sums kept by triggers as games are written and pruned,
// indexes for the best, the longest run and the daily games, and the
// pruning itself, a batch at a time. Internal to the store; HistoryDb calls
// these on a connection it has opened.
#pragma once

#include "platform/OspIo.h"
#include "store/HistoryRecords.h"

// Makes the totals tables, their triggers and the indexes unless the file
// has them all; a file of an older version has its totals summed once from
// its rows, in the same transaction, so nothing written meanwhile is missed.
// False when the file cannot be changed: the readers then sum the rows.
bool SetUpHistoryTotals(Osp::Io::Database& db);

// Sums the totals again from the games when they do not agree with them
// (their row damaged or gone, a count that is not the games'), in one
// transaction, saying so once. True when they agree now (or the file keeps
// none); false when they could not be mended, e.g. a read-only file, which
// ReadHistoryTotals then sums from the games.
bool MendHistoryTotals(Osp::Io::Database& db);

// Fills every field of summary but the newest games: from the kept totals
// when the file has them and they agree with the games, else by summing
// its rows.
bool ReadHistoryTotals(Osp::Io::Database& db, int todayUtc, int (*previousDay)(int), HistorySummary& summary);

// Removes up to kPruneBatch of the games beyond the newest kKeptGames, never
// the best one (by its whole-number score); a history far past the limit
// comes down over the next writes, each as quick as the one before.
constexpr int kPruneBatch = 100;
bool PruneHistoryBatch(Osp::Io::Database& db);
