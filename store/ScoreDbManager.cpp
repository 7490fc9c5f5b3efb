// SPDX-License-Identifier: Zlib
// ScoreDbManager.cpp: the best score and the background index in the table
// Score of "/Home/Tarvik.Db", one row per type. Each operation opens its own
// connection and closes it on return. The time-up screen reads the best score
// on every frame; an open and a query cost about 0.1 ms, a fraction of a
// percent of the frame, so nothing is kept between calls and a best stored by
// anyone shows on the very next frame.
#include "ScoreDbManager.h"

#include <chrono>
#include <thread>

#include "OspIo.h"
#include "ScoreSql.h"

namespace {

using Osp::Base::IsFailed;
using Osp::Io::Database;
using Osp::Io::DbEnumerator;
using Osp::Io::DbStatement;

// A kill between the creation of the file and that of its table leaves an
// empty database behind, and every later operation would fail on it for
// good; it is set up as CreateDataBase would have. A file that holds
// anything at all is someone's data and is left as it is.
bool SetUpIfEmpty(Database& db) {
    DbEnumerator* rows = db.QueryN(count_SchemaObjects_sql);
    if (!rows) return false;
    int objects = -1;
    const bool counted = !IsFailed(rows->MoveNext()) && !IsFailed(rows->GetIntAt(0, objects));
    delete rows;
    if (!counted) return false;
    return objects > 0 || !IsFailed(db.ExecuteSql(table_DownLoaderItem, true));
}

// Every operation but CreateDataBase starts here: a missing file is created
// with its table first. A creation that fails may have lost the race to
// another copy of the game starting at the same moment, whose file is then
// opened like any other; with no file at all the open fails.
bool OpenForWork(Database& db) {
    if (!Database::Exists(m_strDBName)) ScoreDbManager::CreateDataBase();
    return !IsFailed(db.Construct(m_strDBName, false)) && SetUpIfEmpty(db);
}

// What a reader or a writer needs to know about its row.
struct Slot {
    const wchar_t* selectSql;
    const wchar_t* insertSql;
    const wchar_t* dropExtraSql;
    int type;
    Osp::Base::String (*updateSql)(int value);
    bool (*keepsStored)(int offered, int stored);
    // Two rows of one type should never be, but a file from elsewhere or an
    // older version may hold them: reads take them this way.
    int (*merge)(int earlier, int later);
};

enum class Read { Found, NoRow, Failed };

struct Rows {
    Read read = Read::Failed;
    int count = 0;  // rows of the type
};

// Reads the type's rows into value, merged; a row whose value is not an int
// leaves value as it was, yet counts as found.
Rows ReadRows(Database& db, const Slot& slot, int& value) {
    Rows rows;
    DbEnumerator* found = db.QueryN(slot.selectSql);
    if (!found) {
        rows.read = IsFailed(db.GetLastResult()) ? Read::Failed : Read::NoRow;
        return rows;
    }
    bool any = false;
    while (!IsFailed(found->MoveNext())) {
        ++rows.count;
        int keyId = 0, rowValue = 0;
        if (IsFailed(found->GetIntAt(0, keyId))) break;
        if (IsFailed(found->GetIntAt(2, rowValue))) break;
        value = any ? slot.merge(value, rowValue) : rowValue;
        any = true;
    }
    delete found;
    rows.read = Read::Found;
    return rows;
}

Read ReadValue(const Slot& slot, int& value) {
    Database db;
    if (!OpenForWork(db)) return Read::Failed;
    return ReadRows(db, slot, value).read;
}

enum class Stored { Yes, No, Busy };

// One try at a write: the read and the write in one immediate transaction,
// so that no other copy of the game can store a higher best in between.
Stored StoreOnce(const Slot& slot, int value) {
    Database db;
    const auto failed = [&db] { return db.WasBusy() ? Stored::Busy : Stored::No; };
    if (!OpenForWork(db) || IsFailed(db.BeginTransaction())) return failed();
    int stored = -1;
    const Rows rows = ReadRows(db, slot, stored);
    // Inserting after a failed read could add a second row of the type.
    if (rows.read == Read::Failed) return failed();
    // Leaving without a commit lets the closing database drop the transaction.
    if (rows.read == Read::Found && rows.count <= 1 && slot.keepsStored(value, stored)) return Stored::Yes;

    if (rows.read == Read::Found) {
        if (rows.count > 1) {
            // Collapsed to the first row, holding what the rows read as.
            if (slot.keepsStored(value, stored)) value = stored;
            if (IsFailed(db.ExecuteSql(slot.dropExtraSql, true))) return failed();
        }
        if (IsFailed(db.ExecuteSql(slot.updateSql(value), true))) return failed();
        return IsFailed(db.CommitTransaction()) ? failed() : Stored::Yes;
    }
    DbStatement* insert = db.CreateStatementN(slot.insertSql);
    if (!insert) return failed();
    // Parameter 0 (keyId) stays unbound: the database assigns the key.
    insert->BindInt(1, slot.type);
    insert->BindInt(2, value);
    DbEnumerator* added = db.ExecuteStatementN(*insert);
    const bool inserted = !IsFailed(db.GetLastResult());
    const bool committed = inserted && !IsFailed(db.CommitTransaction());
    delete added;
    delete insert;
    return committed ? Stored::Yes : failed();
}

// Another copy of the game may hold the file through a whole busy timeout
// now and then (six at once, each syncing its commit); a best offered at
// time-up is tried again for this long before it is given up.
constexpr auto kBusyRetryFor = std::chrono::seconds(3);
constexpr auto kBusyPause = std::chrono::milliseconds(5);

bool Store(const Slot& slot, int value) {
    const auto giveUp = std::chrono::steady_clock::now() + kBusyRetryFor;
    for (;;) {
        const Stored outcome = StoreOnce(slot, value);
        if (outcome != Stored::Busy) return outcome == Stored::Yes;
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(kBusyPause);
    }
}

bool BestNotBeaten(int offered, int stored) { return offered <= stored; }
bool SameIndex(int offered, int stored) { return offered == stored; }
// A lower best is never the true one: every best was once the highest.
int Highest(int earlier, int later) { return earlier > later ? earlier : later; }
int Later(int, int later) { return later; }

const Slot kHighestScore = {select_HighestScore_sql, add_HighestScore_sql, drop_ExtraHighestScores_sql, 1,
                            BuildHighestScoreUpdateSql, BestNotBeaten, Highest};
const Slot kIndexOfBg = {select_IndexOfBg_sql, add_IndexOfBg_sql, drop_ExtraIndexesOfBg_sql, 2,
                         BuildIndexOfBgUpdateSql, SameIndex, Later};

}  // namespace

bool ScoreDbManager::CreateDataBase() {
    Database db;
    if (!IsFailed(db.Construct(m_strDBName, true)) && !IsFailed(db.ExecuteSql(table_DownLoaderItem, true)))
        return true;
    // The next operation starts again from scratch. Only a file made here,
    // still empty, is removed: one that was already there, or that another
    // copy of the game has begun to set up meanwhile, may hold the player's
    // data; an empty one left behind is set up by the next operation.
    if (!db.WasBusy()) db.Discard();
    return false;
}

bool ScoreDbManager::GetHighestScore(int& score) { return ReadValue(kHighestScore, score) == Read::Found; }

bool ScoreDbManager::GetIndexOfBg(int& index) { return ReadValue(kIndexOfBg, index) == Read::Found; }

namespace {
bool g_bestHeld = false;
}

void ScoreDbManager::HoldBestScore(bool held) { g_bestHeld = held; }

bool ScoreDbManager::UpdateHighestScore(int score) { return g_bestHeld || Store(kHighestScore, score); }

bool ScoreDbManager::UpdateIndexOfBg(int index) { return Store(kIndexOfBg, index); }
