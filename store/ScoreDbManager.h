// SPDX-License-Identifier: Zlib
// ScoreDbManager.h: the best score and the chosen background. The game calls
// the operations by these names; where they keep their values is chosen by
// whoever runs the game (UseStore): the player's file for play, memory for a
// run that only checks a game.
//
// The player's file: one small SQL table in "/Home/Tarvik.Db". Every operation opens the database,
// does its work and closes it, so a best stored by anyone shows on the next
// call. Readers leave the caller's int untouched
// when no value is stored, so every caller presets its default. All calls
// come from one thread; other processes may share the file.
#pragma once

// Where the operations go. The calls keep ScoreDbManager's contracts below
// (readers leave the int untouched when nothing is stored; a best is never
// lowered), all but the hold of the best, which ScoreDbManager keeps itself.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    virtual bool CreateDataBase() = 0;
    virtual bool GetHighestScore(int& score) = 0;
    virtual bool GetIndexOfBg(int& index) = 0;
    virtual bool UpdateHighestScore(int score) = 0;
    virtual bool UpdateIndexOfBg(int index) = 0;
};

// The player's file, as described below (the default store).
class FileScoreStore : public ScoreStore {
public:
    bool CreateDataBase() override;
    bool GetHighestScore(int& score) override;
    bool GetIndexOfBg(int& index) override;
    bool UpdateHighestScore(int score) override;
    bool UpdateIndexOfBg(int index) override;
};

// Values kept for the life of the object, touching no file: a verified
// replay plays on it, from the court it names and no best.
class MemoryScoreStore : public ScoreStore {
public:
    MemoryScoreStore() = default;
    explicit MemoryScoreStore(int court) : m_index(court), m_hasIndex(true) {}
    bool CreateDataBase() override;
    bool GetHighestScore(int& score) override;
    bool GetIndexOfBg(int& index) override;
    bool UpdateHighestScore(int score) override;
    bool UpdateIndexOfBg(int index) override;

private:
    int m_best = 0;
    bool m_hasBest = false;
    int m_index = 0;
    bool m_hasIndex = false;
};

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

    // Sends every operation to store from now on (not owned; it must
    // outlive its use); null goes back to the player's file.
    static void UseStore(ScoreStore* store);
};
