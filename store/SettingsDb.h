// SPDX-License-Identifier: Zlib
// SettingsDb.h: the player's sound settings, the six volumes and the silent
// switch, kept between runs in a table of their own (Settings) beside Score
// in "/Home/Tarvik.Db". Like the score store, every call opens the file and
// closes it again, and a write is one transaction: a kill at any moment
// leaves either the old settings or the new ones, never a mix. All calls come
// from one thread.
#pragma once

constexpr int SETTINGS_VOLUME_COUNT = 6;

class SettingsDb {
public:
    // Reads the six volumes (platform units 0..100) into the caller's array;
    // false (array untouched) unless all six are stored and in range.
    static bool GetVolumes(int (&volumes)[SETTINGS_VOLUME_COUNT]);
    // Reads the silent switch; false (silent untouched) when none is stored.
    static bool GetSilent(bool& silent);
    // Store the six volumes together / the silent switch; false when the
    // file cannot be opened or the write is not committed (the stored values
    // are then as before). A file held by another process is waited for
    // only briefly: the write is then kept for a later try (StoreRetry) and
    // true comes back.
    static bool StoreVolumes(const int (&volumes)[SETTINGS_VOLUME_COUNT]);
    static bool StoreSilent(bool silent);
};
