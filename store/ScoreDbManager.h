// SPDX-License-Identifier: Zlib
// ScoreDbManager.h: the best score and the chosen background, kept in one
// small SQL table in "/Home/Tarvik.Db". Every operation opens the database,
// does its work and closes it, so a best stored by anyone shows on the next
// call. Readers leave the caller's int untouched
// when no value is stored, so every caller presets its default. All calls
// come from one thread; other processes may share the file.
#pragma once

class ScoreDbManager {
public:
    virtual ~ScoreDbManager() {}

    // Creates the file (exclusively) and the table; removes the file again if
    // it cannot set it up, but only when this call made it and nobody has
    // written to it since. Called by the others when the file does not exist.
    static bool CreateDataBase();
    // Reads the best score / background index into the caller's int; false
    // (int untouched) when nothing is stored or the store cannot be read.
    // Should a type have several rows, the best score reads as the highest
    // of them and the background as the last.
    static bool GetHighestScore(int& score);
    static bool GetIndexOfBg(int& index);
    // Stores score when it beats the stored best (never lowers it); true
    // also when there was nothing to store. The read and the write are one
    // transaction, so another copy of the game on the same folder cannot
    // slip a higher best in between; while that copy holds the file, the
    // write is tried again for a few seconds. Extra rows of the type are
    // collapsed into one. False when the store cannot be read or the write
    // is not committed: nothing is inserted after a failed read, so a type
    // never gets a second row.
    static bool UpdateHighestScore(int score);
    // While held, UpdateHighestScore stores nothing and returns true: the
    // games the demo bot plays are no player's best. Not held at start.
    static void HoldBestScore(bool held);
    // Stores index when it differs from the stored one; otherwise as above.
    static bool UpdateIndexOfBg(int index);
};
