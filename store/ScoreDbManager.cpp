// SPDX-License-Identifier: Zlib
// ScoreDbManager.cpp: the best score and the background index in the table
// Score of "/Home/Tarvik.Db", one row per type. Each operation opens its own
// connection and closes it on return. The time-up screen reads the best score
// on every frame; an open and a query cost about 0.1 ms, a fraction of a
// percent of the frame, so nothing is kept between calls and a best stored by
// anyone shows on the very next frame.
#include "store/ScoreDbManager.h"


#include <initializer_list>
#include <string>

#include "platform/OspIo.h"
#include "platform/OspLog.h"
#include "store/ScoreSql.h"
#include "store/StoreRetry.h"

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
    if (!Database::Exists(m_strDBName)) FileScoreStore().CreateDataBase();
    return !IsFailed(db.Construct(m_strDBName, false)) && SetUpIfEmpty(db);
}

// A store the player cannot write (a read-only file or folder) still
// shows what it holds: a reader falls back to opening it for reading.
bool OpenForReading(Database& db, Database& fallback, Database*& opened) {
    opened = &db;
    db.SetWaitLimit(StoreRetry::kFrameWaitMs);
    if (OpenForWork(db)) return true;
    if (db.WasBusy()) return false;
    opened = &fallback;
    return Database::Exists(m_strDBName) && !IsFailed(fallback.ConstructForReading(m_strDBName));
}

// What a reader or a writer needs to know about its row.
struct Slot {
    const wchar_t* selectSql;
    const wchar_t* insertSql;
    int type;
    Osp::Base::String (*updateSql)(int value);
    bool (*keepsStored)(int offered, int stored);
    // Two rows of one type should never be, but a file from elsewhere or an
    // older version may hold them: whether a later row's value replaces the
    // one read so far.
    bool (*replaces)(int later, int sofar);
    const char* what;  // for messages
};

enum class Read { Found, NoRow, Failed, Busy };

struct Rows {
    Read read = Read::Failed;
    int count = 0;    // rows of the type
    int valid = 0;    // of them, rows holding a whole number in int range
    int keyId = 0;    // the row the value was read from
};

// Reads the type's rows into value. A row whose value is no whole number
// in int range (NULL, text, a fraction, too large) is damage from outside:
// it is skipped, said once, and never taken for the stored value, so it
// can neither lower a best nor be written over.
Rows ReadRows(Database& db, const Slot& slot, int& value) {
    Rows rows;
    DbEnumerator* found = db.QueryN(slot.selectSql);
    if (!found) {
        rows.read = IsFailed(db.GetLastResult()) ? Read::Failed : Read::NoRow;
        return rows;
    }
    while (!IsFailed(found->MoveNext())) {
        ++rows.count;
        int keyId = 0, rowValue = 0;
        if (IsFailed(found->GetIntAt(0, keyId))) continue;
        if (IsFailed(found->GetIntAt(2, rowValue))) {
            Osp::Log::SayOnce(std::string("damaged row ") + slot.what + std::to_string(keyId), "db",
                              "the %s row %d of Score holds no whole number: ignored", slot.what, keyId);
            continue;
        }
        if (rows.valid == 0 || slot.replaces(rowValue, value)) {
            value = rowValue;
            rows.keyId = keyId;
        }
        ++rows.valid;
    }
    delete found;
    rows.read = Read::Found;
    return rows;
}

Read ReadValue(const Slot& slot, int& value, bool* gotValue = nullptr) {
    Database db, fallback;
    Database* opened = nullptr;
    if (!OpenForReading(db, fallback, opened)) return db.WasBusy() ? Read::Busy : Read::Failed;
    const Rows rows = ReadRows(*opened, slot, value);
    if (gotValue) *gotValue = rows.valid > 0;
    return rows.read == Read::Failed && opened->WasBusy() ? Read::Busy : rows.read;
}

enum class Stored { Yes, No, Busy };

bool Insert(Database& db, const Slot& slot, int value) {
    DbStatement* insert = db.CreateStatementN(slot.insertSql);
    if (!insert) return false;
    // Parameter 0 (keyId) stays unbound: the database assigns the key.
    insert->BindInt(1, slot.type);
    insert->BindInt(2, value);
    DbEnumerator* added = db.ExecuteStatementN(*insert);
    const bool inserted = !IsFailed(db.GetLastResult());
    delete added;
    delete insert;
    return inserted;
}

// Runs one of the statements on a row by its key: (value, keyId) or (keyId).
bool RunOnRow(Database& db, const wchar_t* sql, std::initializer_list<int> values) {
    DbStatement* statement = db.CreateStatementN(sql);
    if (!statement) return false;
    int index = 0;
    for (int v : values) statement->BindInt(index++, v);
    delete db.ExecuteStatementN(*statement);
    delete statement;
    return !IsFailed(db.GetLastResult());
}

// One try at a write: the read and the write in one immediate transaction,
// so that no other copy of the game can store a higher best in between.
Stored StoreOnce(const Slot& slot, int value, int waitMs) {
    Database db;
    db.SetWaitLimit(waitMs);
    const auto failed = [&db] { return db.WasBusy() ? Stored::Busy : Stored::No; };
    if (!OpenForWork(db) || IsFailed(db.BeginTransaction())) return failed();
    int stored = -1;
    const Rows rows = ReadRows(db, slot, stored);
    // Inserting after a failed read could add a second row of the type.
    if (rows.read == Read::Failed) return failed();
    // Leaving without a commit lets the closing database drop the transaction.
    if (rows.valid >= 1 && rows.count == 1 && slot.keepsStored(value, stored)) return Stored::Yes;

    bool written = true;
    if (rows.valid == 0) {
        // No row yet, or only damaged ones, which stay as they are.
        written = Insert(db, slot, value);
    } else if (rows.count == 1) {
        written = !IsFailed(db.ExecuteSql(slot.updateSql(value), true));
    } else {
        // Several rows: the one read is written, the other sound rows of the
        // type go, so the type is one row again (damaged ones stay ignored).
        if (slot.keepsStored(value, stored)) value = stored;
        written = RunOnRow(db, drop_OtherRowsOfType_sql, {slot.type, rows.keyId}) &&
                  (value == stored || RunOnRow(db, update_RowValue_sql, {value, rows.keyId}));
    }
    if (!written) return failed();
    return IsFailed(db.CommitTransaction()) ? failed() : Stored::Yes;
}

StoreRetry::Outcome AsOutcome(Stored stored) {
    return stored == Stored::Yes ? StoreRetry::Outcome::Stored
           : stored == Stored::Busy ? StoreRetry::Outcome::Busy
                                    : StoreRetry::Outcome::Failed;
}

bool BestNotBeaten(int offered, int stored) { return offered <= stored; }
bool SameIndex(int offered, int stored) { return offered == stored; }
// A lower best is never the true one: every best was once the highest (the
// earliest of equal ones is kept).
bool Higher(int later, int sofar) { return later > sofar; }
bool Always(int, int) { return true; }

const Slot kHighestScore = {select_HighestScore_sql, add_HighestScore_sql, 1, BuildHighestScoreUpdateSql,
                            BestNotBeaten, Higher, "best-score"};
const Slot kIndexOfBg = {select_IndexOfBg_sql, add_IndexOfBg_sql, 2, BuildIndexOfBgUpdateSql, SameIndex, Always,
                         "background"};

// What waits for a busy file, and the last best read, which answers while
// the file is held: the time-up screen asks on every frame.
int g_pendingBest = 0;
int g_pendingIndex = 0;
bool g_hasReadBest = false;
int g_readBest = 0;
unsigned g_readGeneration = 0;
const char* const kBestKey = StoreRetry::kBestScoreKey;
const char* const kIndexKey = "background";

// Whether a best the file refused is the player's new best: beyond what the
// file holds (when it can still be read) and what already waits.
bool BeatsWhatIsKnown(int value, int pending, const char* key) {
    if (StoreRetry::IsPending(key) && value <= pending) return false;
    int stored = 0;
    bool gotValue = false;
    const Read read = ReadValue(kHighestScore, stored, &gotValue);
    return !(read == Read::Found && gotValue && value <= stored);
}

// One try within the frame; a busy file keeps the write for later tries. A
// new best the file refuses outright is kept the same way, with the reason,
// so that it shows, is tried again and is said if it is lost; other values
// are only the player's choices and are not worth a notice.
bool Store(const Slot& slot, int value, int& pending, const char* key, bool (*merge)(int, int)) {
    const Stored outcome = StoreOnce(slot, value, StoreRetry::kFrameWaitMs);
    if (outcome == Stored::Yes) return true;
    std::string failure;
    if (outcome == Stored::No) {
        if (&slot != &kHighestScore || !BeatsWhatIsKnown(value, pending, key)) return false;
        failure = Database::LastFailure();
        if (failure.empty()) failure = "the store cannot be written";
    }
    if (!StoreRetry::IsPending(key) || merge(value, pending)) pending = value;
    const std::string what = std::string("the ") + key + " " + std::to_string(pending);
    StoreRetry::Keep(
        key, what, [&slot, &pending](int waitMs) { return AsOutcome(StoreOnce(slot, pending, waitMs)); }, failure);
    return false;
}

}  // namespace

bool FileScoreStore::CreateDataBase() {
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

bool FileScoreStore::GetHighestScore(int& score) {
    const bool cached = g_hasReadBest && g_readGeneration == StoreRetry::Generation();
    // While the best waits for a busy file, the file is not asked on every
    // frame: the retries probe it, and the answer is known.
    if (StoreRetry::IsPending(kBestKey) && cached) {
        score = g_pendingBest > g_readBest ? g_pendingBest : g_readBest;
        return true;
    }
    int read = score;
    bool gotValue = false;
    Read outcome = ReadValue(kHighestScore, read, &gotValue);
    if (outcome == Read::Found && gotValue) {
        g_hasReadBest = true;
        g_readBest = read;
        g_readGeneration = StoreRetry::Generation();
    }
    if (outcome == Read::Busy && cached) {
        read = g_readBest;
        outcome = Read::Found;
    }
    // A best still waiting for the file is the player's best all the same.
    if (StoreRetry::IsPending(kBestKey) && (outcome != Read::Found || g_pendingBest > read)) {
        read = g_pendingBest;
        outcome = Read::Found;
    }
    if (outcome == Read::Found) score = read;
    return outcome == Read::Found;
}

bool FileScoreStore::GetIndexOfBg(int& index) { return ReadValue(kIndexOfBg, index) == Read::Found; }

bool FileScoreStore::UpdateHighestScore(int score) { return Store(kHighestScore, score, g_pendingBest, kBestKey, Higher); }

bool FileScoreStore::UpdateIndexOfBg(int index) { return Store(kIndexOfBg, index, g_pendingIndex, kIndexKey, Always); }

bool MemoryScoreStore::CreateDataBase() { return true; }

bool MemoryScoreStore::GetHighestScore(int& score) {
    if (m_hasBest) score = m_best;
    return m_hasBest;
}

bool MemoryScoreStore::GetIndexOfBg(int& index) {
    if (m_hasIndex) index = m_index;
    return m_hasIndex;
}

bool MemoryScoreStore::UpdateHighestScore(int score) {
    if (!m_hasBest || score > m_best) m_best = score;
    m_hasBest = true;
    return true;
}

bool MemoryScoreStore::UpdateIndexOfBg(int index) {
    m_index = index;
    m_hasIndex = true;
    return true;
}

namespace {
bool g_bestHeld = false;
FileScoreStore g_playerFile;
ScoreStore* g_store = &g_playerFile;
}  // namespace

void ScoreDbManager::UseStore(ScoreStore* store) { g_store = store ? store : &g_playerFile; }

bool ScoreDbManager::CreateDataBase() { return g_store->CreateDataBase(); }
bool ScoreDbManager::GetHighestScore(int& score) { return g_store->GetHighestScore(score); }
bool ScoreDbManager::GetIndexOfBg(int& index) { return g_store->GetIndexOfBg(index); }

void ScoreDbManager::HoldBestScore(bool held) { g_bestHeld = held; }

bool ScoreDbManager::UpdateHighestScore(int score) { return g_bestHeld || g_store->UpdateHighestScore(score); }

bool ScoreDbManager::UpdateIndexOfBg(int index) { return g_store->UpdateIndexOfBg(index); }
