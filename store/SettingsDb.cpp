// SPDX-License-Identifier: Zlib
// SettingsDb.cpp: the tables Volumes (effect, value) and Switches (name,
// value), one row per setting, written with INSERT OR REPLACE on the primary
// key, so a setting never gets a second row and a first write needs no read
// before it. The names go into the statements as text literals: they are
// the program's own constants, checked to be plain words.
#include "store/SettingsDb.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/OspIo.h"
#include "store/StoreFile.h"
#include "store/StoreRetry.h"

namespace {

using Osp::Base::IsFailed;
using Osp::Base::String;
using Osp::Io::Database;
using Osp::Io::DbEnumerator;

const wchar_t* const kCreateVolumesSql =
    L"CREATE TABLE IF NOT EXISTS Volumes ( effect TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
const wchar_t* const kCreateSwitchesSql =
    L"CREATE TABLE IF NOT EXISTS Switches ( name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
const char* const kSilentName = "silent";
constexpr int kLowestVolume = 0;
constexpr int kHighestVolume = 100;

// The earlier layout, table Settings (name INTEGER, value): names 1..6 were
// the volumes of the six effects in the order they had then, 7 the switch.
const char* const kOldVolumeNames[] = {"rebound", "basket", "clean", "yehaa", "airhorn", "pip"};
constexpr int kOldSilentName = 7;

bool PlainName(const char* name) {
    if (!name || !*name) return false;
    for (const char* c = name; *c; ++c)
        if (!std::islower(static_cast<unsigned char>(*c)) && !std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

String Sql(const std::string& text) { return String(text.c_str()); }

std::string PutSql(const char* table, const char* key, const char* name, int value) {
    return std::string("INSERT OR REPLACE INTO ") + table + "(" + key + ", value) VALUES ('" + name + "', " +
           std::to_string(value) + ")";
}

// The one int a query gives; false for no row or a failure.
bool QueryInt(Database& db, const std::string& sql, int& value) {
    DbEnumerator* rows = db.QueryN(Sql(sql));
    if (!rows) return false;
    const bool ok = !IsFailed(rows->MoveNext()) && !IsFailed(rows->GetIntAt(0, value));
    delete rows;
    return ok;
}

// Moves the rows of an earlier version's table into ours and drops it, in
// one transaction: a kill leaves the old table whole or the new rows whole.
// False only when the file cannot be read or the move is not committed.
bool MigrateOldTable(Database& db) {
    int tables = 0;
    if (!QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Settings'", tables))
        return false;
    if (tables == 0) return true;
    if (IsFailed(db.BeginTransaction())) return false;
    std::vector<std::string> moves;
    DbEnumerator* rows = db.QueryN(L"SELECT name, value FROM Settings");
    if (!rows && IsFailed(db.GetLastResult())) return false;
    while (rows && !IsFailed(rows->MoveNext())) {
        int name = 0, value = 0;
        if (IsFailed(rows->GetIntAt(0, name)) || IsFailed(rows->GetIntAt(1, value))) continue;
        // The old table exists only when it was written after our last move
        // (which drops it): its values are the newer ones.
        if (name >= 1 && name <= int(sizeof kOldVolumeNames / sizeof *kOldVolumeNames))
            moves.push_back(PutSql("Volumes", "effect", kOldVolumeNames[name - 1], value));
        else if (name == kOldSilentName)
            moves.push_back(PutSql("Switches", "name", kSilentName, value));
    }
    delete rows;
    moves.push_back("DROP TABLE Settings");
    for (const std::string& sql : moves)
        if (IsFailed(db.ExecuteSql(Sql(sql), false))) return false;
    return !IsFailed(db.CommitTransaction());
}

bool OpenForWork(Database& db) {
    return OpenStoreFile(db, {kCreateVolumesSql, kCreateSwitchesSql}) && MigrateOldTable(db);
}

// Runs the statements in one transaction, waiting up to waitMs for another's
// lock; leaving without a commit lets the closing database drop all of them.
bool PutOnce(Database& db, const std::vector<std::string>& statements, int waitMs) {
    db.SetWaitLimit(waitMs);
    if (!OpenForWork(db)) return false;
    if (IsFailed(db.BeginTransaction())) return false;
    for (const std::string& sql : statements)
        if (IsFailed(db.ExecuteSql(Sql(sql), false))) return false;
    return !IsFailed(db.CommitTransaction());
}

// A volume key or the silent switch comes inside a frame: a file held by
// another process is waited for only briefly, and the statements are kept
// for a later try (a later change of the same setting replaces them).
bool PutAll(const std::vector<std::string>& statements, const char* key) {
    Database db;
    if (PutOnce(db, statements, StoreRetry::kFrameWaitMs)) return true;
    if (!db.WasBusy()) return false;
    StoreRetry::Keep(key, std::string("the ") + key, [statements](int waitMs) {
        Database retry;
        if (PutOnce(retry, statements, waitMs)) return StoreRetry::Outcome::Stored;
        return retry.WasBusy() ? StoreRetry::Outcome::Busy : StoreRetry::Outcome::Failed;
    });
    return true;
}

}  // namespace

bool SettingsDb::GetVolumes(NamedVolume* volumes, int count) {
    Database db;
    if (!OpenForWork(db)) return false;
    std::vector<int> read(count);
    for (int i = 0; i < count; ++i) {
        if (!PlainName(volumes[i].effect)) return false;
        if (!QueryInt(db, std::string("SELECT value FROM Volumes WHERE effect = '") + volumes[i].effect + "'", read[i]))
            return false;
        if (read[i] < kLowestVolume || read[i] > kHighestVolume) return false;
    }
    for (int i = 0; i < count; ++i) volumes[i].value = read[i];
    return true;
}

bool SettingsDb::GetSwitch(const char* name, bool& on) {
    if (!PlainName(name)) return false;
    Database db;
    int value = -1;
    if (!OpenForWork(db) ||
        !QueryInt(db, std::string("SELECT value FROM Switches WHERE name = '") + name + "'", value))
        return false;
    if (value != 0 && value != 1) return false;
    on = value == 1;
    return true;
}

bool SettingsDb::GetSilent(bool& silent) { return GetSwitch(kSilentName, silent); }

bool SettingsDb::StoreVolumes(const NamedVolume* volumes, int count) {
    std::vector<std::string> statements;
    for (int i = 0; i < count; ++i) {
        if (!PlainName(volumes[i].effect)) return false;
        statements.push_back(PutSql("Volumes", "effect", volumes[i].effect, volumes[i].value));
    }
    return PutAll(statements, "volumes");
}

bool SettingsDb::StoreSwitch(const char* name, bool on) {
    if (!PlainName(name)) return false;
    return PutAll({PutSql("Switches", "name", name, on ? 1 : 0)}, name);
}

bool SettingsDb::StoreSilent(bool silent) {
    return PutAll({PutSql("Switches", "name", kSilentName, silent ? 1 : 0)}, "silent switch");
}
