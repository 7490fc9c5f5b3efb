// SPDX-License-Identifier: Zlib
// Store.h: players, runs, replays and boards, over either database.
//
// Every write that a reply acknowledges is committed before the call returns.
// A connection lost in the middle of a call is retried on a fresh one, and
// the retries are written so that a commit whose answer was lost is found
// again instead of being done twice.
#pragma once

#include <string>
#include <vector>

#include "server/Db.h"

enum class StoreStatus { Ok, NameTaken, NotFound, Twice, Unavailable };

struct Player {
    long long id = 0;
    std::string name;
};

struct Run {
    long long id = 0;
    long long player = 0;
    std::string board;  // "daily" or "open"
    unsigned seed = 0;
    std::string day;    // YYYY-MM-DD (UTC) of the daily game, or the day it was issued
    bool ranked = false;
    long long issuedMs = 0;
};

struct BoardEntry {
    long long rank = 0;
    std::string name;
    int score = 0;
    long long atMs = 0;
    long long replay = 0;
};

struct BoardPage {
    std::vector<BoardEntry> entries;
    long long of = 0;
};

struct Submitted {
    int score = 0;
    long long rank = 0;  // 0: on no board (a practice run)
    long long of = 0;
};

class Store {
public:
    explicit Store(Db& db) : m_db(db) {}

    StoreStatus CreatePlayer(const std::string& name, const std::string& secretHash, long long nowMs, Player& out);
    StoreStatus FindPlayer(const std::string& secretHash, Player& out);
    StoreStatus Rename(long long player, const std::string& name);
    StoreStatus CreateRun(long long player, const std::string& board, unsigned seed, const std::string& day,
                          long long nowMs, Run& out);
    StoreStatus FindRun(long long id, Run& out);
    // Twice when the run has a replay already (another text).
    StoreStatus Submit(const Run& run, const std::string& text, int score, long long nowMs, Submitted& out);
    StoreStatus Board(const std::string& key, int limit, long long around, BoardPage& out);
    StoreStatus ReplayText(long long id, std::string& out);
    // The secret kept in the database, or candidate when none was (now kept).
    StoreStatus SharedSecret(const std::string& candidate, std::string& out);
    // Fills a board directly (bench and operations): count entries from runs
    // numbered first.., spread over players.
    StoreStatus Fill(const std::string& key, long long first, long long count, const std::vector<long long>& players);

    // The boards an entry goes on.
    static std::string DailyKey(const std::string& day) { return "daily:" + day; }
    static std::string OpenWeekKey(const std::string& week) { return "open-week:" + week; }
    static std::string OpenAllKey() { return "open-all"; }
    // The board whose rank a submission reports; empty for a practice run.
    static std::string HomeKey(const Run& run);

private:
    Db& m_db;
};

// Case-folded name, the key of uniqueness (names are ASCII only).
std::string NameKey(const std::string& name);
