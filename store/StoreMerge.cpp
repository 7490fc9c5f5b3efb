// SPDX-License-Identifier: Zlib
// StoreMerge.cpp: another copy of the game's file merged into this one.
#include "store/StoreMerge.h"

#include "platform/OspIo.h"
#include "store/StoreFile.h"

using Osp::Base::IsFailed;
using Osp::Io::Database;
using Osp::Io::DbEnumerator;

namespace {

// Only whole numbers in the game's range count as a best score; a damaged
// row of the other copy is left out, not taken.
#define TARVIK_BEST_OF(schema)                                                                                    \
    L"(SELECT max(value) FROM " schema L".Score WHERE type = 1 AND typeof(value) = 'integer' AND value BETWEEN " \
    L"-2147483648 AND 2147483647)"

const wchar_t* const kRaiseBest = L"UPDATE main.Score SET value = " TARVIK_BEST_OF(L"other") L" WHERE type = 1 AND "
                                  TARVIK_BEST_OF(L"other") L" > " TARVIK_BEST_OF(L"main");
const wchar_t* const kAddBest =
    L"INSERT INTO main.Score(type, value) SELECT 1, " TARVIK_BEST_OF(L"other") L" WHERE " TARVIK_BEST_OF(L"other")
    L" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM main.Score WHERE type = 1)";

// A game is the same game in both copies when what it was and when it ended
// agree; its row key does not tell, since each copy numbers its own games.
// The other copy's new games take keys after every key this file ever used.
const wchar_t* const kMapNewGames =
    L"CREATE TEMP TABLE merge_map AS SELECT o.keyId AS other, (SELECT max(coalesce((SELECT seq FROM "
    L"main.sqlite_sequence WHERE name = 'History'), 0), coalesce((SELECT max(keyId) FROM main.History), 0))) + "
    L"row_number() OVER (ORDER BY o.keyId) AS mine FROM other.History o WHERE NOT EXISTS (SELECT 1 FROM "
    L"main.History m WHERE m.dayUtc IS o.dayUtc AND m.timeUtc IS o.timeUtc AND m.seed IS o.seed AND m.court IS "
    L"o.court AND m.score IS o.score AND m.shots IS o.shots AND m.baskets IS o.baskets AND m.frames IS o.frames "
    L"AND m.daily IS o.daily)";
const wchar_t* const kProbeOtherTally = L"SELECT count(*) FROM pragma_table_info('History', 'other') WHERE name = 'tally'";
const wchar_t* const kProbeOtherBoard = L"SELECT count(*) FROM pragma_table_info('History', 'other') WHERE name = 'board'";
const wchar_t* const kProbeOtherTables =
    L"SELECT count(*) FROM other.sqlite_master WHERE type = 'table' AND name IN ('History', 'HistorySpot', "
    L"'HistoryInput')";
#define TARVIK_GAME_COLUMNS                                                                                       \
    L"dayUtc, timeUtc, seed, court, score, shots, baskets, cleans, longestRun, topMultiplier, version, daily, " \
    L"frames"
const wchar_t* const kAddGames[] = {
    // An other copy of a version before the tally column: its games' figures
    // are guessed; one before the board column: its games were off the board.
    L"INSERT INTO main.History(keyId, " TARVIK_GAME_COLUMNS L", tally) SELECT m.mine, " TARVIK_GAME_COLUMNS
    L", 0 FROM merge_map m JOIN other.History o ON o.keyId = m.other ORDER BY m.mine",
    L"INSERT INTO main.History(keyId, " TARVIK_GAME_COLUMNS L", tally) SELECT m.mine, " TARVIK_GAME_COLUMNS
    L", tally FROM merge_map m JOIN other.History o ON o.keyId = m.other ORDER BY m.mine",
    L"INSERT INTO main.History(keyId, " TARVIK_GAME_COLUMNS L", tally, board) SELECT m.mine, " TARVIK_GAME_COLUMNS
    L", tally, board FROM merge_map m JOIN other.History o ON o.keyId = m.other ORDER BY m.mine",
};
const wchar_t* const kAddSpots =
    L"INSERT INTO main.HistorySpot(gameId, spot, shots, baskets) SELECT m.mine, s.spot, s.shots, s.baskets FROM "
    L"merge_map m JOIN other.HistorySpot s ON s.gameId = m.other";
const wchar_t* const kAddInput =
    L"INSERT INTO main.HistoryInput(gameId, seq, frame, kind, x, y) SELECT m.mine, i.seq, i.frame, i.kind, i.x, "
    L"i.y FROM merge_map m JOIN other.HistoryInput i ON i.gameId = m.other";

int CountOf(Database& db, const wchar_t* sql) {
    DbEnumerator* rows = db.QueryN(sql);
    int n = -1;
    if (!rows || IsFailed(rows->MoveNext()) || IsFailed(rows->GetIntAt(0, n))) n = -1;
    delete rows;
    return n;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool MergeStoreFrom(const std::string& otherFile, std::string& message) {
    Database db;
    if (!OpenHistoryFile(db)) {
        message = "this copy of the store cannot be opened";
        return false;
    }
    if (IsFailed(db.ExecuteSql(Osp::Base::String(("ATTACH DATABASE " + Quoted(otherFile) + " AS other").c_str()),
                               true))) {
        message = "the other copy cannot be opened";
        return false;
    }
    const int otherTables = CountOf(db, kProbeOtherTables);
    const int otherTally = CountOf(db, kProbeOtherTally);
    const int otherBoard = CountOf(db, kProbeOtherBoard);
    if (otherTables < 0 || otherTally < 0 || otherBoard < 0) {
        message = "the other copy cannot be read";
        return false;
    }
    if (IsFailed(db.BeginTransaction())) {
        message = "this copy of the store cannot be written";
        return false;
    }
    bool ok = !IsFailed(db.ExecuteSql(kRaiseBest, false)) && !IsFailed(db.ExecuteSql(kAddBest, false));
    // A copy that never kept a game has only its Score table.
    if (ok && otherTables == 3) {
        ok = !IsFailed(db.ExecuteSql(kMapNewGames, false)) &&
             !IsFailed(db.ExecuteSql(kAddGames[otherTally != 1 ? 0 : otherBoard != 1 ? 1 : 2], false)) &&
             !IsFailed(db.ExecuteSql(kAddSpots, false)) && !IsFailed(db.ExecuteSql(kAddInput, false)) &&
             !IsFailed(db.ExecuteSql(L"DROP TABLE temp.merge_map", false));
    }
    if (!ok || IsFailed(db.CommitTransaction())) {
        db.RollbackTransaction();
        message = "the other copy's games cannot be added";
        return false;
    }
    return true;
}
