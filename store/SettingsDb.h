// SPDX-License-Identifier: Zlib
// SettingsDb.h: the player's sound settings, each effect's volume and the
// silent switch, kept between runs in tables of their own beside Score in
// "/Home/Tarvik.Db". Like the score store, every call opens the file and
// closes it again, and a write is one transaction: a kill at any moment
// leaves either the old settings or the new ones, never a mix. All calls come
// from one thread.
//
// A volume is stored under its effect's name (the sound's role, "rebound"),
// never its position, so effects can be added or reordered; the silent
// switch lives in a table apart, where no effect's name can reach it. A file
// of an earlier version (one table, volumes by position 1..6 and the switch
// as 7) is moved to these tables in place on first use, in one transaction.
#pragma once

// One effect's volume. The name is lower-case letters and digits only; a
// call with any other name fails and touches nothing.
struct NamedVolume {
    const char* effect;
    int value = 0;  // platform units 0..100
};

class SettingsDb {
public:
    // Reads the volume of every named effect; false (values untouched)
    // unless all of them are stored and in range.
    static bool GetVolumes(NamedVolume* volumes, int count);
    // Reads the silent switch; false (silent untouched) when none is stored.
    static bool GetSilent(bool& silent);
    // Store the volumes together / the silent switch; false when the file
    // cannot be opened or the write is not committed (the stored values are
    // then as before). A file held by another process is waited for only
    // briefly: the write is then kept for a later try (StoreRetry) and true
    // comes back.
    static bool StoreVolumes(const NamedVolume* volumes, int count);
    static bool StoreSilent(bool silent);

    // Any other on/off setting kept beside the silent switch, by its plain
    // name ("hintdone"): read (false, `on` untouched, when none is stored)
    // and stored as the silent switch is.
    static bool GetSwitch(const char* name, bool& on);
    static bool StoreSwitch(const char* name, bool on);

    template <int N>
    static bool GetVolumes(NamedVolume (&volumes)[N]) { return GetVolumes(volumes, N); }
    template <int N>
    static bool StoreVolumes(const NamedVolume (&volumes)[N]) { return StoreVolumes(volumes, N); }
};
