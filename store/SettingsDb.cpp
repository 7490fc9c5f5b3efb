// SPDX-License-Identifier: Zlib
// SettingsDb.cpp: the table Settings (name, value), one row per setting:
// names 1 to 6 are the volumes of the six players, 7 the silent switch.
// Rows are written with INSERT OR REPLACE on the primary key, so a setting
// never gets a second row and a first write needs no read before it.
#include "SettingsDb.h"

#include "OspIo.h"
#include "StoreFile.h"

namespace {

using Osp::Base::IsFailed;
using Osp::Io::Database;
using Osp::Io::DbEnumerator;
using Osp::Io::DbStatement;

const wchar_t* const kCreateSettingsSql =
    L"CREATE TABLE IF NOT EXISTS Settings ( name INTEGER PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
const wchar_t* const kSelectSettingsSql = L"SELECT name, value FROM Settings";
const wchar_t* const kPutSettingSql = L"INSERT OR REPLACE INTO Settings(name, value) VALUES (?, ?)";

constexpr int kFirstVolumeName = 1;  // player 1's volume; players 2..6 follow
constexpr int kSilentName = 7;
constexpr int kLowestVolume = 0;
constexpr int kHighestVolume = 100;

bool OpenForWork(Database& db) { return OpenStoreFile(db, {kCreateSettingsSql}); }

struct Row {
    int name;
    int value;
};

// Writes the rows in one transaction; leaving without a commit lets the
// closing database drop all of them.
template <int N>
bool Put(const Row (&rows)[N]) {
    Database db;
    if (!OpenForWork(db)) return false;
    if (IsFailed(db.BeginTransaction())) return false;
    DbStatement* put = db.CreateStatementN(kPutSettingSql);
    if (!put) return false;
    bool written = true;
    for (const Row& row : rows) {
        put->BindInt(0, row.name);
        put->BindInt(1, row.value);
        DbEnumerator* none = db.ExecuteStatementN(*put);
        delete none;
        if (IsFailed(db.GetLastResult())) {
            written = false;
            break;
        }
    }
    delete put;
    return written && !IsFailed(db.CommitTransaction());
}

// Calls take(name, value) for every stored row; false when the table cannot be read.
template <typename Take>
bool ReadAll(Take take) {
    Database db;
    if (!OpenForWork(db)) return false;
    DbEnumerator* rows = db.QueryN(kSelectSettingsSql);
    if (!rows) return !IsFailed(db.GetLastResult());
    while (!IsFailed(rows->MoveNext())) {
        int name = 0, value = 0;
        if (IsFailed(rows->GetIntAt(0, name)) || IsFailed(rows->GetIntAt(1, value))) continue;
        take(name, value);
    }
    delete rows;
    return true;
}

}  // namespace

bool SettingsDb::GetVolumes(int (&volumes)[SETTINGS_VOLUME_COUNT]) {
    int read[SETTINGS_VOLUME_COUNT];
    bool found[SETTINGS_VOLUME_COUNT] = {};
    const bool ok = ReadAll([&](int name, int value) {
        const int i = name - kFirstVolumeName;
        if (i < 0 || i >= SETTINGS_VOLUME_COUNT || value < kLowestVolume || value > kHighestVolume) return;
        read[i] = value;
        found[i] = true;
    });
    if (!ok) return false;
    for (bool f : found)
        if (!f) return false;
    for (int i = 0; i < SETTINGS_VOLUME_COUNT; ++i) volumes[i] = read[i];
    return true;
}

bool SettingsDb::GetSilent(bool& silent) {
    int value = -1;
    if (!ReadAll([&](int name, int v) {
            if (name == kSilentName) value = v;
        }))
        return false;
    if (value != 0 && value != 1) return false;
    silent = value == 1;
    return true;
}

bool SettingsDb::StoreVolumes(const int (&volumes)[SETTINGS_VOLUME_COUNT]) {
    Row rows[SETTINGS_VOLUME_COUNT];
    for (int i = 0; i < SETTINGS_VOLUME_COUNT; ++i) rows[i] = {kFirstVolumeName + i, volumes[i]};
    return Put(rows);
}

bool SettingsDb::StoreSilent(bool silent) {
    const Row rows[] = {{kSilentName, silent ? 1 : 0}};
    return Put(rows);
}
