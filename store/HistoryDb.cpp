// SPDX-License-Identifier: Zlib
// HistoryDb.cpp: the tables History, HistorySpot and HistoryInput beside
// Score. Every statement is made of constant texts, with "?" parameters bound as
// ints: no outside text reaches SQL. A game is written in one immediate
// transaction, so a kill or a failure in the middle leaves the file as it was
// before that game, and the Score table is never part of it.
#include "store/HistoryDb.h"

#include <string>

#include "platform/OspIo.h"
#include "store/HistoryTotals.h"
#include "store/StoreFile.h"
#include "store/StoreRetry.h"

namespace {

using Osp::Base::IsFailed;
using Osp::Io::Database;
using Osp::Io::DbEnumerator;
using Osp::Io::DbStatement;

const wchar_t* const kCreateHistory =
    L"CREATE TABLE IF NOT EXISTS History ( keyId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, dayUtc INTEGER, "
    L"timeUtc INTEGER, seed INTEGER, court INTEGER, score INTEGER, shots INTEGER, baskets INTEGER, "
    L"cleans INTEGER, longestRun INTEGER, topMultiplier INTEGER, version INTEGER, daily INTEGER, frames INTEGER)";
const wchar_t* const kCreateSpots =
    L"CREATE TABLE IF NOT EXISTS HistorySpot ( gameId INTEGER NOT NULL, spot INTEGER NOT NULL, shots INTEGER, "
    L"baskets INTEGER, PRIMARY KEY (gameId, spot))";
const wchar_t* const kCreateInput =
    L"CREATE TABLE IF NOT EXISTS HistoryInput ( gameId INTEGER NOT NULL, seq INTEGER NOT NULL, frame INTEGER, "
    L"kind INTEGER, x INTEGER, y INTEGER, PRIMARY KEY (gameId, seq))";
const wchar_t* const kLastId = L"SELECT last_insert_rowid()";
const wchar_t* const kInsertSpot = L"INSERT INTO HistorySpot(gameId, spot, shots, baskets) VALUES (?, ?, ?, ?)";
const wchar_t* const kInsertEvent = L"INSERT INTO HistoryInput(gameId, seq, frame, kind, x, y) VALUES (?, ?, ?, ?, ?, ?)";
const wchar_t* const kSelectSpots =
    L"SELECT spot, sum(shots), sum(baskets) FROM HistorySpot WHERE gameId IN (SELECT keyId FROM History WHERE "
    L"tally >= ?) GROUP BY spot ORDER BY spot";
// Columns that came after the table, in the order they came: rows of
// earlier versions take the default (tally: their figures guessed; board:
// off the board).
struct AddedColumn {
    const wchar_t* probe;
    const wchar_t* add;
};
const AddedColumn kAddedColumns[] = {
    {L"SELECT count(*) FROM pragma_table_info('History') WHERE name = 'tally'",
     L"ALTER TABLE History ADD COLUMN tally INTEGER NOT NULL DEFAULT 0"},
    {L"SELECT count(*) FROM pragma_table_info('History') WHERE name = 'board'",
     L"ALTER TABLE History ADD COLUMN board INTEGER NOT NULL DEFAULT 0"},
};
const wchar_t* const kSelectEvents = L"SELECT frame, kind, x, y FROM HistoryInput WHERE gameId = ? ORDER BY seq";


// Opens the file with the history tables, which a file of an older version
// gains here, with its History table migrated in place, and their totals.
bool Open(Database& db) {
    if (!OpenStoreFile(db, {kCreateHistory, kCreateSpots, kCreateInput})) return false;
    for (const AddedColumn& column : kAddedColumns) {
        DbEnumerator* probe = db.QueryN(column.probe);
        int found = 0;
        const bool read = probe && !IsFailed(probe->MoveNext()) && !IsFailed(probe->GetIntAt(0, found));
        delete probe;
        if (!read) return false;
        if (found != 1 && IsFailed(db.ExecuteSql(column.add, true))) return false;
    }
    // The totals' triggers read the tally column, so they come after it.
    return SetUpHistoryTotals(db);
}

}  // namespace

bool OpenHistoryFile(Database& db) { return Open(db); }

namespace {

// For the readers: a store that cannot be written (read-only) still shows
// its games, as they are.
Database* OpenToRead(Database& db, Database& readOnly) {
    // The result points at one of the caller's two objects, so both must outlive its use.
    if (Open(db)) return &db;
    // A busy file is reported as a failure at once; the read-only open is tried only when the
    // first failure had another cause.
    if (db.WasBusy() || !OpenStoreFileToRead(readOnly)) return nullptr;
    return &readOnly;
}

// Runs a statement whose rows are not wanted; true when it ran.
bool Run(Database& db, DbStatement& statement) {
    // The result may be null even when the statement ran, so success is taken from the last result
    // and not from the pointer.
    delete db.ExecuteStatementN(statement);
    return !IsFailed(db.GetLastResult());
}

// Columns count from 0. On a failure the values already read stay in the array, so callers use it
// only after true.
bool ReadInts(const DbEnumerator& rows, int* values, int count) {
    for (int i = 0; i < count; ++i)
        if (IsFailed(rows.GetIntAt(i, values[i]))) return false;
    return true;
}

// A kept game's columns, in the order GameFrom reads them and AddGame
// writes them (all but the key, which the database gives).
const wchar_t* const kGameColumnNames[] = {L"keyId",   L"dayUtc",     L"timeUtc",       L"seed",    L"court",
                                           L"score",   L"shots",      L"baskets",       L"cleans",  L"longestRun",
                                           L"topMultiplier", L"version", L"daily",      L"frames",  L"tally",
                                           L"board"};
constexpr int kGameColumns = int(sizeof kGameColumnNames / sizeof kGameColumnNames[0]);

// "SELECT <every column> FROM History <rest>".
Osp::Base::String SelectGamesSql(const wchar_t* rest) {
    std::wstring sql = L"SELECT ";
    for (int i = 0; i < kGameColumns; ++i) sql += std::wstring(i ? L", " : L"") + kGameColumnNames[i];
    return Osp::Base::String((sql + L" FROM History " + rest).c_str());
}

// "INSERT INTO History(<every column but the key>) VALUES (?, ...)".
Osp::Base::String InsertGameSql() {
    std::wstring columns, marks;
    for (int i = 1; i < kGameColumns; ++i) {
        columns += std::wstring(i > 1 ? L", " : L"") + kGameColumnNames[i];
        marks += i > 1 ? L", ?" : L"?";
    }
    return Osp::Base::String((L"INSERT INTO History(" + columns + L") VALUES (" + marks + L")").c_str());
}

HistoryGame GameFrom(const int* v) {
    HistoryGame g;
    g.id = v[0];
    g.dayUtc = v[1];
    g.timeUtc = v[2];
    g.seed = static_cast<unsigned>(v[3]);
    g.court = v[4];
    g.score = v[5];
    g.shots = v[6];
    g.baskets = v[7];
    g.cleans = v[8];
    g.longestRun = v[9];
    g.topMultiplier = v[10];
    g.version = v[11];
    g.daily = v[12];
    g.frames = v[13];
    g.tally = v[14];
    g.board = v[15];
    return g;
}

bool InsertGame(Database& db, HistoryGame& game) {
    DbStatement* insert = db.CreateStatementN(InsertGameSql());
    if (!insert) return false;
    // The seed is unsigned; its bits go through the int column unchanged.
    const int values[] = {game.dayUtc,  game.timeUtc, static_cast<int>(game.seed), game.court,
                          game.score,   game.shots,   game.baskets,                game.cleans,
                          game.longestRun, game.topMultiplier, game.version,      game.daily,
                          game.frames, game.tally, game.board};
    static_assert(sizeof values / sizeof values[0] == kGameColumns - 1, "one value for every column but the key");
    for (int i = 0; i < kGameColumns - 1; ++i) insert->BindInt(i, values[i]);
    const bool ran = Run(db, *insert);
    delete insert;
    if (!ran) return false;
    DbEnumerator* rows = db.QueryN(kLastId);
    if (!rows) return false;
    const bool read = !IsFailed(rows->MoveNext()) && !IsFailed(rows->GetIntAt(0, game.id));
    delete rows;
    return read;
}

// One prepared statement serves all items, so bind must set every parameter for each row. It stops
// at the first failure and leaves the rows already inserted to the caller's rollback. An empty
// list succeeds without preparing anything.
template <typename Item, typename Bind>
bool InsertAll(Database& db, const wchar_t* sql, const std::vector<Item>& items, Bind bind) {
    if (items.empty()) return true;
    DbStatement* insert = db.CreateStatementN(sql);
    if (!insert) return false;
    bool ok = true;
    for (std::size_t i = 0; ok && i < items.size(); ++i) {
        bind(*insert, static_cast<int>(i), items[i]);
        ok = Run(db, *insert);
    }
    delete insert;
    return ok;
}

}  // namespace

namespace {

// Declared ahead because AddGameOnce calls it; the definition further down is the same function.
bool WriteGame(Database& db, HistoryGame& game, const std::vector<HistorySpot>& spots,
               const std::vector<HistoryEvent>& replay);

// One try at writing a game, waiting up to waitMs for another's lock.
StoreRetry::Outcome AddGameOnce(HistoryGame& game, const std::vector<HistorySpot>& spots,
                                const std::vector<HistoryEvent>& replay, int waitMs) {
    Database db;
    db.SetWaitLimit(waitMs);
    const bool written = WriteGame(db, game, spots, replay);
    // The busy state is asked while db still exists. Busy leads to a later retry in AddGame,
    // Failed does not.
    return written ? StoreRetry::Outcome::Stored : db.WasBusy() ? StoreRetry::Outcome::Busy : StoreRetry::Outcome::Failed;
}

}  // namespace

bool HistoryDb::AddGame(HistoryGame& game, const std::vector<HistorySpot>& spots,
                        const std::vector<HistoryEvent>& replay) {
    const StoreRetry::Outcome outcome = AddGameOnce(game, spots, replay, StoreRetry::kFrameWaitMs);
    if (outcome != StoreRetry::Outcome::Busy) return outcome == StoreRetry::Outcome::Stored;
    // Another copy holds the file: the game waits for it with its own copies
    // of the rows, so the frame goes on at once.
    static int s_waiting = 0;
    HistoryGame copy = game;
    copy.id = 0;
    // The failed try may already have stored a key here: if the insert gave 12 and the commit then
    // found the file busy, the rollback leaves 12 naming no game.
    game.id = 0;
    // The counter gives each waiting game its own key, "game 1", then "game 2". The lambda is
    // mutable because a try writes the new row key into its copy.
    StoreRetry::Keep("game " + std::to_string(++s_waiting), "a finished game (score " + std::to_string(game.score) + ")",
                     [copy, spots, replay](int waitMs) mutable { return AddGameOnce(copy, spots, replay, waitMs); });
    return true;
}

namespace {

bool WriteGame(Database& db, HistoryGame& game, const std::vector<HistorySpot>& spots,
               const std::vector<HistoryEvent>& replay) {
    // Opening comes before the transaction, so tables and columns added here do not depend on this
    // game being committed.
    if (!Open(db)) return false;
    if (IsFailed(db.BeginTransaction())) return false;
    // Leaving before the commit lets the closing database roll it all back.
    if (!InsertGame(db, game)) return false;
    const int id = game.id;
    const bool spotsIn = InsertAll(db, kInsertSpot, spots, [id](DbStatement& s, int, const HistorySpot& spot) {
        s.BindInt(0, id);
        s.BindInt(1, spot.spot);
        s.BindInt(2, spot.shots);
        s.BindInt(3, spot.baskets);
    });
    if (!spotsIn) return false;
    // The sequence number is the event's index in the vector, from 0, and GetReplay sorts by it to
    // restore the order.
    const bool eventsIn = InsertAll(db, kInsertEvent, replay, [id](DbStatement& s, int seq, const HistoryEvent& e) {
        s.BindInt(0, id);
        s.BindInt(1, seq);
        s.BindInt(2, e.frame);
        s.BindInt(3, e.kind);
        s.BindInt(4, e.x);
        s.BindInt(5, e.y);
    });
    if (!eventsIn) return false;
    // Pruning shares the transaction, so the new game and the removal of older ones take effect
    // together or not at all.
    if (!PruneHistoryBatch(db)) return false;
    return !IsFailed(db.CommitTransaction());
}

}  // namespace

bool HistoryDb::GetGames(std::vector<HistoryGame>& games) {
    games.clear();
    Database writable, readOnly;
    Database* opened = OpenToRead(writable, readOnly);
    if (!opened) return false;
    Database& db = *opened;
    DbEnumerator* rows = db.QueryN(SelectGamesSql(L"ORDER BY keyId"));
    if (!rows) return !IsFailed(db.GetLastResult());
    int v[kGameColumns];
    while (!IsFailed(rows->MoveNext()))
        if (ReadInts(*rows, v, kGameColumns)) games.push_back(GameFrom(v));
    delete rows;
    return true;
}

bool HistoryDb::GetSpots(std::vector<HistorySpot>& spots) { return GetSpots(spots, kTallyGuessed); }

// With two games at one spot, 10 shots and 4 baskets at tally 1 and 5 and 1 at tally 0, a minTally
// of 0 gives 15 and 5, while 1 gives 10 and 4.
bool HistoryDb::GetSpots(std::vector<HistorySpot>& spots, int minTally) {
    spots.clear();
    Database writable, readOnly;
    Database* opened = OpenToRead(writable, readOnly);
    if (!opened) return false;
    Database& db = *opened;
    DbStatement* select = db.CreateStatementN(kSelectSpots);
    if (!select) return false;
    select->BindInt(0, minTally);
    DbEnumerator* rows = db.ExecuteStatementN(*select);
    const bool failed = !rows && IsFailed(db.GetLastResult());
    int v[3];
    while (rows && !IsFailed(rows->MoveNext()))
        if (ReadInts(*rows, v, 3)) spots.push_back({v[0], v[1], v[2]});
    delete rows;
    delete select;
    return !failed;
}

bool HistoryDb::Prepare() {
    Database db;
    return Open(db) && MendHistoryTotals(db);
}

bool HistoryDb::GetSummary(int newestCount, int todayUtc, int (*previousDay)(int), HistorySummary& summary) {
    summary = HistorySummary();
    Database writable, readOnly;
    Database* opened = OpenToRead(writable, readOnly);
    if (!opened) return false;
    Database& db = *opened;
    if (opened == &writable) MendHistoryTotals(db);
    if (!ReadHistoryTotals(db, todayUtc, previousDay, summary)) return false;
    DbStatement* select = db.CreateStatementN(SelectGamesSql(L"ORDER BY keyId DESC LIMIT ?"));
    if (!select) return false;
    select->BindInt(0, newestCount);
    DbEnumerator* rows = db.ExecuteStatementN(*select);
    const bool failed = !rows && IsFailed(db.GetLastResult());
    int v[kGameColumns];
    while (rows && !IsFailed(rows->MoveNext()))
        if (ReadInts(*rows, v, kGameColumns)) summary.newest.insert(summary.newest.begin(), GameFrom(v));
    delete rows;
    delete select;
    return !failed;
}

bool HistoryDb::GetReplay(int id, HistoryGame& game, std::vector<HistoryEvent>& replay) {
    replay.clear();
    Database writable, readOnly;
    Database* opened = OpenToRead(writable, readOnly);
    if (!opened) return false;
    Database& db = *opened;
    DbStatement* select = db.CreateStatementN(SelectGamesSql(L"WHERE keyId = ?"));
    if (!select) return false;
    select->BindInt(0, id);
    DbEnumerator* rows = db.ExecuteStatementN(*select);
    int v[kGameColumns];
    const bool found = rows && !IsFailed(rows->MoveNext()) && ReadInts(*rows, v, kGameColumns);
    delete rows;
    delete select;
    if (!found) return false;
    game = GameFrom(v);
    DbStatement* events = db.CreateStatementN(kSelectEvents);
    if (!events) return false;
    events->BindInt(0, id);
    rows = db.ExecuteStatementN(*events);
    const bool failed = !rows && IsFailed(db.GetLastResult());
    int e[4];
    // A row with a value that is no whole number in int range (NULL, text,
    // 1e300) stays in the list as an event of no kind, so that the game is
    // refused as damaged rather than replayed without it.
    while (rows && !IsFailed(rows->MoveNext()))
        replay.push_back(ReadInts(*rows, e, 4) ? HistoryEvent{e[0], e[1], e[2], e[3]} : HistoryEvent{0, -1, 0, 0});
    delete rows;
    delete events;
    return !failed;
}
