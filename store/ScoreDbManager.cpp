// ScoreDbManager.cpp: the best score and the background index in the table
// Score of "/Home/Tarvik.Db", one row per type. Each operation opens its own
// connection and closes it on return. The one exception is the best score:
// the time-up screen reads it on every frame, and an open and a query cost
// some 0.1 to 0.3 ms, so the last answer is kept together with a stamp of
// the file and served while the stamp still matches. Any commit, by us or
// anyone else, changes the stamp, and our own writes drop the kept answer,
// so a new best shows on the very next frame. Failures are never kept: a
// file that cannot be read is tried again on every call.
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

// wrote, when given, tells whether value was written (a row whose value is
// not an int leaves it as it was, yet counts as found).
Read ReadValue(const wchar_t* selectSql, int& value, bool* wrote = nullptr) {
    if (wrote) *wrote = false;
    Database db;
    if (!OpenForWork(db)) return Read::Failed;
    DbEnumerator* rows = db.QueryN(selectSql);
    if (!rows) return IsFailed(db.GetLastResult()) ? Read::Failed : Read::NoRow;
    // One row per type is the rule; should there be more, the last one wins.
    while (!IsFailed(rows->MoveNext())) {
        int keyId = 0;
        if (IsFailed(rows->GetIntAt(0, keyId))) break;
        if (IsFailed(rows->GetIntAt(2, value))) break;
        if (wrote) *wrote = true;
    }
    delete rows;
    return Read::Found;
}

// The last answer of the best-score reader, valid while the file's stamp is
// the one taken around that read.
struct KeptRead {
    bool kept = false;
    Read read = Read::Failed;
    bool hasValue = false;  // whether the read wrote the caller's int
    int value = 0;
    Osp::Host::DbFileStamp stamp;
};

KeptRead keptHighestScore;

void ForgetKeptReads() { keptHighestScore.kept = false; }

Read ReadValueKept(const wchar_t* selectSql, KeptRead& kept, int& value) {
    Osp::Host::DbFileStamp before;
    const bool stamped = Osp::Host::ReadDbFileStamp(m_strDBName, before);
    if (kept.kept && stamped && before == kept.stamp) {
        if (kept.hasValue) value = kept.value;
        return kept.read;
    }
    kept.kept = false;
    bool wrote = false;
    const Read result = ReadValue(selectSql, value, &wrote);
    // Kept only when nothing changed during the read itself.
    Osp::Host::DbFileStamp after;
    if (result != Read::Failed && stamped && Osp::Host::ReadDbFileStamp(m_strDBName, after) && after == before) {
        kept.kept = true;
        kept.read = result;
        kept.hasValue = wrote;
        kept.value = value;
        kept.stamp = after;
    }
    return result;
}

// What a writer needs to know about its row.
struct Slot {
    const wchar_t* selectSql;
    const wchar_t* insertSql;
    int type;
    Osp::Base::String (*updateSql)(int value);
    bool (*keepsStored)(int offered, int stored);
};

bool StoreUnkept(const Slot& slot, int value) {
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

bool Store(const Slot& slot, int value) {
    // The stamp would show the commit anyway; dropping the kept answers
    // makes the next read go to the file whatever happens here.
    ForgetKeptReads();
    const bool stored = StoreUnkept(slot, value);
    ForgetKeptReads();
    return stored;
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
    return ReadValueKept(select_HighestScore_sql, keptHighestScore, score) == Read::Found;
}

bool ScoreDbManager::GetIndexOfBg(int& index) { return ReadValue(select_IndexOfBg_sql, index) == Read::Found; }

bool ScoreDbManager::UpdateHighestScore(int score) { return Store(kHighestScore, score); }

bool ScoreDbManager::UpdateIndexOfBg(int index) { return Store(kIndexOfBg, index); }
