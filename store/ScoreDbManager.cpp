// SPDX-License-Identifier: Zlib
// ScoreDbManager.cpp: the best score and the background index in the table
// Score of "/Home/Tarvik.Db", one row per type. Each operation opens its own
// connection and closes it on return. The time-up screen reads the best score
// on every frame; an open and a query cost about 0.1 ms, a fraction of a
// percent of the frame, so nothing is kept between calls and a best stored by
// anyone shows on the very next frame.
#include "ScoreDbManager.h"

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
// with its table first.
bool OpenForWork(Database& db) {
    if (!Database::Exists(m_strDBName) && !ScoreDbManager::CreateDataBase()) return false;
    return !IsFailed(db.Construct(m_strDBName, false)) && SetUpIfEmpty(db);
}

enum class Read { Found, NoRow, Failed };

// A row whose value is not an int leaves value as it was, yet counts as found.
Read ReadValue(const wchar_t* selectSql, int& value) {
    Database db;
    if (!OpenForWork(db)) return Read::Failed;
    DbEnumerator* rows = db.QueryN(selectSql);
    if (!rows) return IsFailed(db.GetLastResult()) ? Read::Failed : Read::NoRow;
    // One row per type is the rule; should there be more, the last one wins.
    while (!IsFailed(rows->MoveNext())) {
        int keyId = 0;
        if (IsFailed(rows->GetIntAt(0, keyId))) break;
        if (IsFailed(rows->GetIntAt(2, value))) break;
    }
    delete rows;
    return Read::Found;
}

// What a writer needs to know about its row.
struct Slot {
    const wchar_t* selectSql;
    const wchar_t* insertSql;
    int type;
    Osp::Base::String (*updateSql)(int value);
    bool (*keepsStored)(int offered, int stored);
};

bool Store(const Slot& slot, int value) {
    int stored = -1;
    const Read read = ReadValue(slot.selectSql, stored);
    // Inserting after a failed read could add a second row of the type.
    if (read == Read::Failed) return false;
    if (read == Read::Found && slot.keepsStored(value, stored)) return true;

    Database db;
    if (!OpenForWork(db)) return false;
    db.BeginTransaction();
    if (read == Read::Found) {
        // Leaving without a commit lets the closing database drop the change.
        if (IsFailed(db.ExecuteSql(slot.updateSql(value), true))) return false;
        return !IsFailed(db.CommitTransaction());
    }
    DbStatement* insert = db.CreateStatementN(slot.insertSql);
    if (!insert) return false;
    // Parameter 0 (keyId) stays unbound: the database assigns the key.
    insert->BindInt(1, slot.type);
    insert->BindInt(2, value);
    DbEnumerator* rows = db.ExecuteStatementN(*insert);
    const bool inserted = !IsFailed(db.GetLastResult());
    const bool committed = inserted && !IsFailed(db.CommitTransaction());
    delete rows;
    delete insert;
    return committed;
}

bool BestNotBeaten(int offered, int stored) { return offered <= stored; }
bool SameIndex(int offered, int stored) { return offered == stored; }

const Slot kHighestScore = {select_HighestScore_sql, add_HighestScore_sql, 1, BuildHighestScoreUpdateSql,
                            BestNotBeaten};
const Slot kIndexOfBg = {select_IndexOfBg_sql, add_IndexOfBg_sql, 2, BuildIndexOfBgUpdateSql, SameIndex};

}  // namespace

bool ScoreDbManager::CreateDataBase() {
    // Only a file made here may be deleted here: one that was already there
    // may hold the player's data, even if it cannot be read just now.
    const bool existed = Database::Exists(m_strDBName);
    bool created = false;
    {
        Database db;
        created = !IsFailed(db.Construct(m_strDBName, true)) && !IsFailed(db.ExecuteSql(table_DownLoaderItem, true));
    }
    // The next operation starts again from scratch.
    if (!created && !existed && Database::Exists(m_strDBName)) Database::Delete(m_strDBName);
    return created;
}

bool ScoreDbManager::GetHighestScore(int& score) {
    return ReadValue(select_HighestScore_sql, score) == Read::Found;
}

bool ScoreDbManager::GetIndexOfBg(int& index) { return ReadValue(select_IndexOfBg_sql, index) == Read::Found; }

bool ScoreDbManager::UpdateHighestScore(int score) { return Store(kHighestScore, score); }

bool ScoreDbManager::UpdateIndexOfBg(int index) { return Store(kIndexOfBg, index); }
