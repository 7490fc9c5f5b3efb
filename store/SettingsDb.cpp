// SPDX-License-Identifier: Zlib
// SettingsDb.cpp: the table Settings (name, value), one row per setting:
// names 1 to 6 are the volumes of the six players, 7 the silent switch.
// Rows are written with INSERT OR REPLACE on the primary key, so a setting
// never gets a second row and a first write needs no read before it.
#include "SettingsDb.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "OspIo.h"
#include "StoreFile.h"
#include "StoreRetry.h"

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

// Writes the rows in one transaction, waiting up to waitMs for another's
// lock; leaving without a commit lets the closing database drop all of them.
template <int N>
bool PutOnce(Database& db, const Row (&rows)[N], int waitMs) {
    db.SetWaitLimit(waitMs);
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

// A volume key or the silent switch comes inside a frame: a file held by
// another process is waited for only briefly, and the rows are kept for a
// later try (a later change of the same setting replaces them).
template <int N>
bool Put(const Row (&rows)[N], const char* key) {
    Database db;
    if (PutOnce(db, rows, StoreRetry::kFrameWaitMs)) return true;
    if (!db.WasBusy()) return false;
    std::array<Row, N> copy;
    std::copy(std::begin(rows), std::end(rows), copy.begin());
    StoreRetry::Keep(key, std::string("the ") + key, [copy](int waitMs) {
        Row again[N];
        std::copy(copy.begin(), copy.end(), again);
        Database retry;
        if (PutOnce(retry, again, waitMs)) return StoreRetry::Outcome::Stored;
        return retry.WasBusy() ? StoreRetry::Outcome::Busy : StoreRetry::Outcome::Failed;
    });
    return true;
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
    return Put(rows, "volumes");
}

bool SettingsDb::StoreSilent(bool silent) {
    const Row rows[] = {{kSilentName, silent ? 1 : 0}};
    return Put(rows, "silent switch");
}
