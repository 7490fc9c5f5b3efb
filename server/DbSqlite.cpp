// SPDX-License-Identifier: Zlib
// DbSqlite.cpp: the board in one SQLite file, with every statement it runs.
//
// One connection serves the whole process behind a mutex: SQLite writes one
// transaction at a time anyway, and a board read takes well under a
// millisecond. WAL with synchronous=FULL makes a commit durable before the
// reply that acknowledges it.
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "Db.h"

namespace {

// Forward-only: a new version appends a step, never edits a shipped one.
const std::vector<std::vector<const char*>> kMigrations = {
    {
        "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,"
        " secret_hash TEXT NOT NULL UNIQUE, created_ms INTEGER NOT NULL)",
        "CREATE TABLE runs (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),"
        " board TEXT NOT NULL, seed INTEGER NOT NULL, day TEXT NOT NULL, ranked INTEGER NOT NULL,"
        " issued_ms INTEGER NOT NULL)",
        "CREATE TABLE daily_ranked (player_id INTEGER NOT NULL, day TEXT NOT NULL, run_id INTEGER NOT NULL,"
        " PRIMARY KEY (player_id, day))",
        "CREATE TABLE replays (run_id INTEGER PRIMARY KEY REFERENCES runs(id), text TEXT NOT NULL,"
        " score INTEGER NOT NULL, submitted_ms INTEGER NOT NULL)",
        "CREATE TABLE entries (board_key TEXT NOT NULL, run_id INTEGER NOT NULL, player_id INTEGER NOT NULL,"
        " score INTEGER NOT NULL, at_ms INTEGER NOT NULL, PRIMARY KEY (board_key, run_id))",
        "CREATE INDEX entries_order ON entries (board_key, score DESC, at_ms, run_id)",
        "CREATE INDEX entries_player ON entries (board_key, player_id, score DESC, at_ms, run_id)",
        "CREATE TABLE board_counts (board_key TEXT PRIMARY KEY, n INTEGER NOT NULL)",
        "CREATE TABLE server_secret (id INTEGER PRIMARY KEY CHECK (id = 1), secret TEXT NOT NULL)",
    },
};

const std::map<std::string, const char*> kStatements = {
    {"begin", "BEGIN IMMEDIATE"},
    {"commit", "COMMIT"},
    {"rollback", "ROLLBACK"},
    {"player_insert",
     "INSERT INTO players (name, name_key, secret_hash, created_ms) VALUES (?1, ?2, ?3, ?4) RETURNING id"},
    {"player_by_secret", "SELECT id, name, secret_hash FROM players WHERE secret_hash = ?1"},
    {"player_rename", "UPDATE players SET name = ?2, name_key = ?3 WHERE id = ?1"},
    {"run_insert",
     "INSERT INTO runs (player_id, board, seed, day, ranked, issued_ms) VALUES (?1, ?2, ?3, ?4, 0, ?5) RETURNING id"},
    {"daily_claim", "INSERT INTO daily_ranked (player_id, day, run_id) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING"},
    {"run_rank", "UPDATE runs SET ranked = 1 WHERE id = ?1"},
    {"run_by_id", "SELECT player_id, board, seed, day, ranked, issued_ms FROM runs WHERE id = ?1"},
    {"replay_insert",
     "INSERT INTO replays (run_id, text, score, submitted_ms) VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING"},
    {"replay_text", "SELECT text FROM replays WHERE run_id = ?1"},
    {"replay_of_run", "SELECT text, score, submitted_ms FROM replays WHERE run_id = ?1"},
    {"entry_insert", "INSERT INTO entries (board_key, run_id, player_id, score, at_ms) VALUES (?1, ?2, ?3, ?4, ?5)"},
    {"count_bump",
     "INSERT INTO board_counts (board_key, n) VALUES (?1, 1) ON CONFLICT (board_key) DO UPDATE SET n = n + 1"},
    {"count_of", "SELECT n FROM board_counts WHERE board_key = ?1"},
    {"rank_of",
     "SELECT count(*) + 1 FROM entries WHERE board_key = ?1 AND (score > ?2 OR (score = ?2 AND (at_ms < ?3 OR"
     " (at_ms = ?3 AND run_id < ?4))))"},
    // The page first, then its names: the join must not lead the plan, or a
    // player with many entries makes the database sort the whole board.
    {"board_page",
     "SELECT e.run_id, p.name, e.score, e.at_ms FROM (SELECT run_id, player_id, score, at_ms FROM entries"
     " WHERE board_key = ?1 ORDER BY score DESC, at_ms, run_id LIMIT ?2 OFFSET ?3) e"
     " JOIN players p ON p.id = e.player_id ORDER BY e.score DESC, e.at_ms, e.run_id"},
    {"player_best",
     "SELECT score, at_ms, run_id FROM entries WHERE board_key = ?1 AND player_id = ?2"
     " ORDER BY score DESC, at_ms, run_id LIMIT 1"},
    {"secret_get", "SELECT secret FROM server_secret WHERE id = 1"},
    {"secret_put", "INSERT INTO server_secret (id, secret) VALUES (1, ?1) ON CONFLICT DO NOTHING"},
    // Bench and operations only: fills a board without going through runs.
    {"bulk_entry", "INSERT INTO entries (board_key, run_id, player_id, score, at_ms) VALUES (?1, ?2, ?3, ?4, ?5)"},
    {"count_set",
     "INSERT INTO board_counts (board_key, n) VALUES (?1, ?2) ON CONFLICT (board_key) DO UPDATE SET n = ?2"},
};

// A parameter that is a plain decimal integer binds as one, so that LIMIT and
// integer comparisons see numbers; anything else (leading zeros included)
// stays text, so no text changes on its way in.
bool CanonicalInteger(const std::string& s, sqlite3_int64& v) {
    if (s.empty() || s.size() > 18) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size() || (s[i] == '0' && s.size() > i + 1)) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    if (s == "-0") return false;
    v = std::stoll(s);
    return true;
}

class SqliteDb;

class SqliteSession : public DbSession {
public:
    SqliteSession(SqliteDb& db);
    ~SqliteSession() override;
    DbResult Run(const std::string& name, const std::vector<std::string>& params) override;

private:
    SqliteDb& m_db;
    std::unique_lock<std::mutex> m_lock;
};

class SqliteDb : public Db {
public:
    ~SqliteDb() override {
        for (auto& kv : m_prepared) sqlite3_finalize(kv.second);
        if (m_handle) sqlite3_close(m_handle);
    }

    bool Start(const std::string& path, std::string& error) {
        if (sqlite3_open_v2(path.c_str(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            error = "cannot open " + path + ": " + (m_handle ? sqlite3_errmsg(m_handle) : "out of memory");
            return false;
        }
        sqlite3_busy_timeout(m_handle, 5000);
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
            if (!Exec(pragma, error)) return false;
        }
        return true;
    }

    bool Exec(const std::string& sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = std::string(message ? message : "error") + " in: " + sql;
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    bool Migrate(std::string& error) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (!Exec("BEGIN IMMEDIATE", error)) return false;
        auto fail = [&] {
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        };
        if (!Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error)) return fail();
        int version = 0;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_handle, "SELECT coalesce(max(version), 0) FROM schema_version", -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (version > static_cast<int>(kMigrations.size())) {
            error = "the database's schema is version " + std::to_string(version) + ", newer than this server's " +
                    std::to_string(kMigrations.size());
            return fail();
        }
        for (std::size_t v = version; v < kMigrations.size(); ++v) {
            for (const char* sql : kMigrations[v])
                if (!Exec(sql, error)) return fail();
            if (!Exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(v + 1) + ")", error))
                return fail();
        }
        if (!Exec("COMMIT", error)) return fail();
        for (const auto& kv : kStatements) {
            sqlite3_stmt* prepared = nullptr;
            if (sqlite3_prepare_v3(m_handle, kv.second, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
                SQLITE_OK) {
                error = "cannot prepare " + kv.first + ": " + sqlite3_errmsg(m_handle);
                return false;
            }
            m_prepared[kv.first] = prepared;
        }
        return true;
    }

    std::unique_ptr<DbSession> Open(std::string&) override { return std::make_unique<SqliteSession>(*this); }
    const char* Name() const override { return "sqlite"; }

    DbResult Run(const std::string& name, const std::vector<std::string>& params) {
        DbResult result;
        auto found = m_prepared.find(name);
        if (found == m_prepared.end()) {
            result.status = DbStatus::Failed;
            result.error = "no statement " + name;
            return result;
        }
        sqlite3_stmt* st = found->second;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        for (std::size_t i = 0; i < params.size(); ++i) {
            sqlite3_int64 v = 0;
            const int at = static_cast<int>(i + 1);
            if (CanonicalInteger(params[i], v))
                sqlite3_bind_int64(st, at, v);
            else
                sqlite3_bind_text(st, at, params[i].data(), static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<std::string> row;
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                const unsigned char* text = sqlite3_column_text(st, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
            }
            result.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            const int extended = sqlite3_extended_errcode(m_handle);
            result.status = (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
                                ? DbStatus::Unique
                                : DbStatus::Failed;
            result.error = sqlite3_errmsg(m_handle);
        } else {
            result.changes = sqlite3_changes(m_handle);
        }
        sqlite3_reset(st);
        return result;
    }

    std::mutex m_mutex;

private:
    sqlite3* m_handle = nullptr;
    std::map<std::string, sqlite3_stmt*> m_prepared;
};

SqliteSession::SqliteSession(SqliteDb& db) : m_db(db), m_lock(db.m_mutex) {}
SqliteSession::~SqliteSession() = default;
DbResult SqliteSession::Run(const std::string& name, const std::vector<std::string>& params) {
    return m_db.Run(name, params);
}

}  // namespace

std::unique_ptr<Db> OpenSqliteDb(const std::string& path, std::string& error) {
    auto db = std::make_unique<SqliteDb>();
    if (!db->Start(path, error)) return nullptr;
    return db;
}
