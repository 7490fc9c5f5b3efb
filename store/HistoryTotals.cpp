// SPDX-License-Identifier: Zlib
// HistoryTotals.cpp: the tables HistoryTotals and HistorySpotTotals, kept by
// triggers on History and HistorySpot, the indexes the statistics read, and
// the batched pruning. A value counts only when it is a whole number in int
// range, as the games' own reading takes it: text or a fraction in a row
// (damage from outside) adds nothing and never wins the best.
#include "store/HistoryTotals.h"

#include <vector>

#include "platform/OspLog.h"

using Osp::Base::IsFailed;
using Osp::Io::Database;
using Osp::Io::DbEnumerator;
using Osp::Io::DbStatement;

namespace {

// A column's value when it is a whole number in int range, else 0.
#define TARVIK_COUNTED(col) \
    L"(CASE WHEN typeof(" col L") = 'integer' AND " col L" BETWEEN -2147483648 AND 2147483647 THEN " col L" ELSE 0 END)"
// 1 for a game whose figures were counted from its events.
#define TARVIK_EXACT(tally) L"(CASE WHEN " tally L" >= 1 THEN 1 ELSE 0 END)"
// The same test as a WHERE condition: a row that fails it is left out altogether, where
// TARVIK_COUNTED keeps the row and counts its value as 0. A score of 7.5 or 'abc' therefore cannot
// come first in an ordered query.
#define TARVIK_WHOLE(col) L"typeof(" col L") = 'integer' AND " col L" BETWEEN -2147483648 AND 2147483647"

const wchar_t* const kSchemaReady =
    L"SELECT count(*) FROM sqlite_master WHERE name IN ('HistoryTotals', 'HistorySpotTotals', 'HistoryTotalsAdd', "
    L"'HistoryTotalsDrop', 'HistorySpotTotalsAdd', 'HistorySpotTotalsDrop', 'HistoryByScore', 'HistoryByDaily', "
    L"'HistoryByRun')";
// Two tables, four triggers and three indexes. This number must change together with the names
// listed in kSchemaReady: if the two disagree, every set-up runs again and every reading sums the
// rows.
constexpr int kSchemaObjects = 9;
const wchar_t* const kCreateTotals =
    L"CREATE TABLE IF NOT EXISTS HistoryTotals ( id INTEGER PRIMARY KEY, games INTEGER, shots INTEGER, "
    L"baskets INTEGER, cleans INTEGER, exact INTEGER)";
const wchar_t* const kCreateSpotTotals =
    L"CREATE TABLE IF NOT EXISTS HistorySpotTotals ( spot INTEGER PRIMARY KEY, shots INTEGER, baskets INTEGER)";
// HistoryTotals holds one row once it has been filled, so a count of 0 means the older rows still
// have to be summed.
const wchar_t* const kTotalsCount = L"SELECT count(*) FROM HistoryTotals";
// Sums an older file's rows once, when its totals are made.
const wchar_t* const kFillTotals =
    L"INSERT INTO HistoryTotals(id, games, shots, baskets, cleans, exact) SELECT 1, count(*), "
    L"coalesce(sum(" TARVIK_COUNTED(L"shots") L"), 0), coalesce(sum(" TARVIK_COUNTED(L"baskets") L"), 0), "
    L"coalesce(sum(" TARVIK_COUNTED(L"cleans") L"), 0), coalesce(sum(" TARVIK_EXACT(L"tally") L"), 0) FROM History";
const wchar_t* const kFillSpotTotals =
    L"INSERT INTO HistorySpotTotals(spot, shots, baskets) SELECT spot, sum(" TARVIK_COUNTED(L"shots") L"), sum("
    TARVIK_COUNTED(L"baskets") L") FROM HistorySpot GROUP BY spot";
// Each Drop trigger subtracts the expression its Add trigger added, so a damaged value that came
// in as 0 also leaves as 0. The plain UPDATE on HistoryTotals needs its row to exist already; a
// spot's row is made on demand by the INSERT OR IGNORE, which keeps the sums of one already there.
// An UPDATE of a game's row fires none of these.
const wchar_t* const kTriggers[] = {
    L"CREATE TRIGGER IF NOT EXISTS HistoryTotalsAdd AFTER INSERT ON History BEGIN UPDATE HistoryTotals SET "
    L"games = games + 1, shots = shots + " TARVIK_COUNTED(L"NEW.shots") L", baskets = baskets + "
    TARVIK_COUNTED(L"NEW.baskets") L", cleans = cleans + " TARVIK_COUNTED(L"NEW.cleans") L", exact = exact + "
    TARVIK_EXACT(L"NEW.tally") L"; END",
    L"CREATE TRIGGER IF NOT EXISTS HistoryTotalsDrop AFTER DELETE ON History BEGIN UPDATE HistoryTotals SET "
    L"games = games - 1, shots = shots - " TARVIK_COUNTED(L"OLD.shots") L", baskets = baskets - "
    TARVIK_COUNTED(L"OLD.baskets") L", cleans = cleans - " TARVIK_COUNTED(L"OLD.cleans") L", exact = exact - "
    TARVIK_EXACT(L"OLD.tally") L"; END",
    L"CREATE TRIGGER IF NOT EXISTS HistorySpotTotalsAdd AFTER INSERT ON HistorySpot BEGIN "
    L"INSERT OR IGNORE INTO HistorySpotTotals(spot, shots, baskets) VALUES (NEW.spot, 0, 0); "
    L"UPDATE HistorySpotTotals SET shots = shots + " TARVIK_COUNTED(L"NEW.shots") L", baskets = baskets + "
    TARVIK_COUNTED(L"NEW.baskets") L" WHERE spot = NEW.spot; END",
    L"CREATE TRIGGER IF NOT EXISTS HistorySpotTotalsDrop AFTER DELETE ON HistorySpot BEGIN "
    L"UPDATE HistorySpotTotals SET shots = shots - " TARVIK_COUNTED(L"OLD.shots") L", baskets = baskets - "
    TARVIK_COUNTED(L"OLD.baskets") L" WHERE spot = OLD.spot; END",
    // The best is the highest score, the earliest of equal ones: the index
    // runs score down, key up.
    L"CREATE INDEX IF NOT EXISTS HistoryByScore ON History(score DESC)",
    L"CREATE INDEX IF NOT EXISTS HistoryByDaily ON History(daily, score)",
    L"CREATE INDEX IF NOT EXISTS HistoryByRun ON History(longestRun)",
};

// The kept totals agree with the games when their row is there, holds
// whole numbers only and counts every game; a damaged row (a value set to
// NULL or text, the row deleted) would otherwise stay wrong for good, as
// the triggers only add to it.
const wchar_t* const kTotalsSound =
    L"SELECT (SELECT count(*) FROM HistoryTotals WHERE id = 1 AND typeof(games) = 'integer' AND "
    L"typeof(shots) = 'integer' AND typeof(baskets) = 'integer' AND typeof(cleans) = 'integer' AND "
    L"typeof(exact) = 'integer' AND games = (SELECT count(*) FROM History)) = 1 AND (SELECT count(*) FROM "
    L"HistoryTotals) = 1 AND NOT EXISTS (SELECT 1 FROM HistorySpotTotals WHERE typeof(shots) != 'integer' OR "
    L"typeof(baskets) != 'integer')";
const wchar_t* const kDropTotals = L"DELETE FROM HistoryTotals";
const wchar_t* const kDropSpotTotals = L"DELETE FROM HistorySpotTotals";
const wchar_t* const kReadTotals = L"SELECT games, shots, baskets, cleans, exact FROM HistoryTotals WHERE id = 1";
const wchar_t* const kSumTotals =
    L"SELECT count(*), coalesce(sum(" TARVIK_COUNTED(L"shots") L"), 0), coalesce(sum(" TARVIK_COUNTED(L"baskets")
    L"), 0), coalesce(sum(" TARVIK_COUNTED(L"cleans") L"), 0), coalesce(sum(" TARVIK_EXACT(L"tally") L"), 0) "
    L"FROM History";
const wchar_t* const kReadSpotTotals = L"SELECT spot, shots, baskets FROM HistorySpotTotals ORDER BY spot";
const wchar_t* const kSumSpots =
    L"SELECT spot, sum(" TARVIK_COUNTED(L"shots") L"), sum(" TARVIK_COUNTED(L"baskets")
    L") FROM HistorySpot GROUP BY spot ORDER BY spot";
// Shared by the reading and the pruning, so the game shown as the best is the very one that
// pruning spares. Of two games with 50 points under keys 3 and 8, key 3 wins.
#define TARVIK_BEST_GAME \
    L"SELECT keyId, score FROM History WHERE " TARVIK_WHOLE(L"score") L" ORDER BY score DESC, keyId ASC LIMIT 1"
const wchar_t* const kBestGame = TARVIK_BEST_GAME;
const wchar_t* const kLongestRun = L"SELECT longestRun FROM History WHERE " TARVIK_WHOLE(L"longestRun")
    L" ORDER BY longestRun DESC LIMIT 1";
const wchar_t* const kDailyBest = L"SELECT score FROM History WHERE daily = ? AND " TARVIK_WHOLE(L"score")
    L" ORDER BY score DESC LIMIT 1";
const wchar_t* const kDailyPlayed = L"SELECT 1 FROM History WHERE daily = ? LIMIT 1";

// The games past the newest kKeptGames but the best, oldest first, a batch.
const wchar_t* const kPrunable =
    L"SELECT keyId FROM History WHERE keyId < (SELECT keyId FROM History ORDER BY keyId DESC LIMIT 1 OFFSET 999) "
    L"AND keyId IS NOT (SELECT keyId FROM (" TARVIK_BEST_GAME L")) ORDER BY keyId LIMIT 100";
// The game's own row goes last because kPrunable finds games by it: after a failure halfway, a
// game still in History is found again by a later batch. Deleting from HistorySpot and History
// also fires the Drop triggers, which take the game out of the sums.
const wchar_t* const kPruneGame[] = {
    L"DELETE FROM HistoryInput WHERE gameId = ?",
    L"DELETE FROM HistorySpot WHERE gameId = ?",
    L"DELETE FROM History WHERE keyId = ?",
};
#undef TARVIK_BEST_GAME
#undef TARVIK_COUNTED
#undef TARVIK_WHOLE
#undef TARVIK_EXACT
// The SQL text spells these limits out as digits, OFFSET 999 being 1000 - 1, so a changed constant
// stops the build until the statement is changed too.
static_assert(kHistoryKeptGames == 1000 && kPruneBatch == 100, "the prune statement keeps 1000, drops 100");
static_assert(kTallyFromEvents == 1, "the totals count a tally of 1 or more as exact");

bool CountOf(Database& db, const wchar_t* sql, long long& count) {
    DbEnumerator* rows = db.QueryN(sql);
    const bool read = rows && !IsFailed(rows->MoveNext()) && !IsFailed(rows->GetInt64At(0, count));
    delete rows;
    return read;
}

// Every counted value lies in int range, so no sum of fewer than 2^32 rows
// leaves 64 bits.
bool ReadSum(const DbEnumerator& rows, int column, long long& value) {
    return !IsFailed(rows.GetInt64At(column, value));
}

// Runs a one-parameter statement; with a row, reads its first column.
bool QueryWithDay(DbStatement& statement, Database& db, int day, int* first) {
    statement.BindInt(0, day);
    DbEnumerator* rows = db.ExecuteStatementN(statement);
    const bool found = rows && !IsFailed(rows->MoveNext()) && (!first || !IsFailed(rows->GetIntAt(0, *first)));
    delete rows;
    return found;
}

}  // namespace

bool SetUpHistoryTotals(Database& db) {
    long long objects = 0;
    // If even one of the nine objects is absent, the whole set-up runs; IF NOT EXISTS passes over
    // those already there.
    if (CountOf(db, kSchemaReady, objects) && objects == kSchemaObjects) return true;
    if (IsFailed(db.BeginTransaction())) return false;
    // Leaving before the commit lets the closing database roll it all back.
    long long rows = 0;
    if (IsFailed(db.ExecuteSql(kCreateTotals, true)) || IsFailed(db.ExecuteSql(kCreateSpotTotals, true)) ||
        !CountOf(db, kTotalsCount, rows))
        return false;
    // The sum over History gives one row even when History is empty, all zeros, and that is the
    // row the triggers update later. Three games with shots 10, 'x' and 12 start the totals at
    // games 3, shots 22.
    if (rows == 0 && (IsFailed(db.ExecuteSql(kFillTotals, true)) || IsFailed(db.ExecuteSql(kFillSpotTotals, true))))
        return false;
    for (const wchar_t* sql : kTriggers)
        if (IsFailed(db.ExecuteSql(sql, true))) return false;
    return !IsFailed(db.CommitTransaction());
}

namespace {

bool SchemaReady(Database& db) {
    long long objects = 0;
    return CountOf(db, kSchemaReady, objects) && objects == kSchemaObjects;
}

bool TotalsSound(Database& db) {
    long long sound = 0;
    return CountOf(db, kTotalsSound, sound) && sound == 1;
}

}  // namespace

bool MendHistoryTotals(Database& db) {
    if (!SchemaReady(db) || TotalsSound(db)) return true;
    if (IsFailed(db.BeginTransaction())) return false;
    // Checked again inside the transaction: another copy may have mended
    // them meanwhile. Leaving before the commit rolls it all back.
    if (TotalsSound(db)) return !IsFailed(db.CommitTransaction());
    if (IsFailed(db.ExecuteSql(kDropTotals, true)) || IsFailed(db.ExecuteSql(kDropSpotTotals, true)) ||
        IsFailed(db.ExecuteSql(kFillTotals, true)) || IsFailed(db.ExecuteSql(kFillSpotTotals, true)) ||
        IsFailed(db.CommitTransaction()))
        return false;
    Osp::Log::SayOnce("totals mended", "db", "the history's totals did not agree with its games: summed again from them");
    return true;
}

bool ReadHistoryTotals(Database& db, int todayUtc, int (*previousDay)(int), HistorySummary& s) {
    // Totals that do not agree with the games (a file that cannot be
    // mended, being read-only) are not taken: the games are summed instead.
    const bool kept = SchemaReady(db) && TotalsSound(db);
    DbEnumerator* rows = db.QueryN(kept ? kReadTotals : kSumTotals);
    bool read = rows && !IsFailed(rows->MoveNext()) && ReadSum(*rows, 0, s.games) && ReadSum(*rows, 1, s.shots) &&
                ReadSum(*rows, 2, s.baskets) && ReadSum(*rows, 3, s.cleans) && ReadSum(*rows, 4, s.exactGames);
    delete rows;
    if (!read) return false;

    s.spots.clear();
    rows = db.QueryN(kept ? kReadSpotTotals : kSumSpots);
    if (!rows && IsFailed(db.GetLastResult())) return false;
    while (rows && !IsFailed(rows->MoveNext())) {
        HistorySpotTotal spot;
        if (!IsFailed(rows->GetIntAt(0, spot.spot)) && ReadSum(*rows, 1, spot.shots) && ReadSum(*rows, 2, spot.baskets))
            s.spots.push_back(spot);
    }
    delete rows;

    rows = db.QueryN(kBestGame);
    s.bestId = 0;
    if (rows && !IsFailed(rows->MoveNext()) && !IsFailed(rows->GetIntAt(0, s.bestId)) &&
        !IsFailed(rows->GetIntAt(1, s.best))) {
    } else {
        s.bestId = 0;
        s.best = 0;
    }
    delete rows;
    rows = db.QueryN(kLongestRun);
    s.longestRun = 0;
    if (rows && !IsFailed(rows->MoveNext())) rows->GetIntAt(0, s.longestRun);
    delete rows;

    // A streak still counts on a day not yet played: it ends only when a
    // whole day goes by without one.
    DbStatement* best = db.CreateStatementN(kDailyBest);
    DbStatement* played = db.CreateStatementN(kDailyPlayed);
    if (best && played) {
        int today = -1;
        s.todayDailyBest = QueryWithDay(*best, db, todayUtc, &today) ? today : -1;
        s.dailyDaysInRow = 0;
        int day = QueryWithDay(*played, db, todayUtc, nullptr) ? todayUtc : previousDay(todayUtc);
        while (day > 0 && QueryWithDay(*played, db, day, nullptr)) {
            ++s.dailyDaysInRow;
            day = previousDay(day);
        }
    }
    read = best && played;
    delete best;
    delete played;
    return read;
}

// With keys 1 to 1150 and the best at 40, the 1000th newest is 151, so this batch takes 1 to 39
// and 41 to 101, and the next one 102 to 150. Up to 1000 games the inner SELECT can give no
// smaller key, or gives NULL, and nothing matches.
bool PruneHistoryBatch(Database& db) {
    std::vector<int> games;
    DbEnumerator* rows = db.QueryN(kPrunable);
    if (!rows && IsFailed(db.GetLastResult())) return false;
    int id = 0;
    while (rows && !IsFailed(rows->MoveNext()))
        if (!IsFailed(rows->GetIntAt(0, id))) games.push_back(id);
    // The keys are all collected and the enumerator closed before the first delete, so the query
    // is not running over rows that are being removed.
    delete rows;
    // Each statement is prepared once and run for the whole batch before the next table's turn. No
    // transaction is begun here, so whether deletes made before a failure remain is up to the
    // caller's.
    for (const wchar_t* sql : kPruneGame) {
        DbStatement* drop = db.CreateStatementN(sql);
        if (!drop) return false;
        bool ok = true;
        for (std::size_t i = 0; ok && i < games.size(); ++i) {
            drop->BindInt(0, games[i]);
            delete db.ExecuteStatementN(*drop);
            // A delete returns no rows, so its success is read from the last result and not from
            // the enumerator.
            ok = !IsFailed(db.GetLastResult());
        }
        delete drop;
        if (!ok) return false;
    }
    return true;
}
