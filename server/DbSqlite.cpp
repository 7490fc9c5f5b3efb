// SPDX-License-Identifier: Zlib
// DbSqlite.cpp: the board in one SQLite file, with every statement it runs.
//
// A small pool of connections: WAL lets reads run side by side while one
// transaction writes, and writers take turns on the file's lock. WAL with
// synchronous=FULL makes a commit durable before the reply that acknowledges
// it.
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "server/Db.h"
#include "server/DbShared.h"

namespace {

// The first step of the schema, in this backend's column types; the later
// steps are shared (DbShared.h).
const std::vector<DbMigrationStep> kMigrations = DbMigrations({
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
});

// BEGIN IMMEDIATE takes the write lock at once, so a writer waits for its turn there and not
// halfway through, where a transaction that began by reading can be refused the lock. BEGIN
// DEFERRED takes no write lock, and its first read fixes the state it sees.
const std::map<std::string, std::string> kStatements = DbStatements("BEGIN IMMEDIATE", "BEGIN DEFERRED");

// A parameter that is a plain decimal integer binds as one, so that LIMIT and
// integer comparisons see numbers; anything else (leading zeros included)
// stays text, so no text changes on its way in.
bool CanonicalInteger(const std::string& s, sqlite3_int64& v) {
    // Eighteen digits always fit in 64 bits (the largest value has nineteen), so std::stoll below
    // cannot overflow. Longer numbers stay text.
    if (s.empty() || s.size() > 18) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    // Turns away a lone "-" (i equals the size) and leading zeros such as "007" or "-07"; a plain
    // "0" passes.
    if (i == s.size() || (s[i] == '0' && s.size() > i + 1)) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    // "-0" passes the checks above but would read back as "0".
    if (s == "-0") return false;
    v = std::stoll(s);
    return true;
}

// One connection and its prepared statements; used by one session at a time.
class SqliteConnection {
public:
    // Statements go before the handle, because sqlite3_close refuses to close a connection that
    // still has some.
    ~SqliteConnection() {
        for (auto& kv : m_prepared) sqlite3_finalize(kv.second);
        if (m_handle) sqlite3_close(m_handle);
    }

    bool Start(const std::string& path, std::string& error) {
        // NOMUTEX turns off SQLite's own locking of the connection, so two threads must never use
        // one at the same time; the pool's busy flag sees to that. A failed open usually still
        // yields a handle, which holds the message and is closed by the destructor.
        if (sqlite3_open_v2(path.c_str(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            error = "cannot open " + path + ": " + (m_handle ? sqlite3_errmsg(m_handle) : "out of memory");
            return false;
        }
        // Writers take turns on the file's lock; a turn is a few milliseconds.
        sqlite3_busy_timeout(m_handle, 10000);
        // WAL mode stays with the file, but synchronous and foreign_keys belong to the connection,
        // so each connection of the pool has to set them itself.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
            if (!Exec(pragma, error)) return false;
        }
        return true;
    }

    bool Exec(const std::string& sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = std::string(message ? message : "error") + " in: " + sql;
            // SQLite allocated the message, so its own free must release it; null is fine.
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // Holds the write lock from before the version is read until the commit. A second process
    // starting on the same file therefore waits, then finds the steps already applied. A failing
    // step undoes them all.
    bool Migrate(std::string& error) {
        if (!Exec("BEGIN IMMEDIATE", error)) return false;
        auto fail = [&] {
            // The rollback's own error is dropped so that the caller still sees the one that led
            // here.
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        };
        if (!Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error)) return fail();
        int version = 0;
        sqlite3_stmt* st = nullptr;
        // An empty table gives 0, so all steps run; a file at version 1 gets only the second and
        // third.
        sqlite3_prepare_v2(m_handle, "SELECT coalesce(max(version), 0) FROM schema_version", -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        // Passes false for stepTransactions because SQLite does not nest BEGIN and a transaction
        // is already open here.
        if (!DbApplyMigrations(kMigrations, version, false,
                               [&](const std::string& sql, std::string& e) { return Exec(sql, e); }, error))
            return fail();
        return Exec("COMMIT", error) || fail();
    }

    bool Prepare(std::string& error) {
        // Preparing resolves table and column names, so the schema must be in place first.
        for (const auto& kv : kStatements) {
            sqlite3_stmt* prepared = nullptr;
            if (sqlite3_prepare_v3(m_handle, kv.second.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
                SQLITE_OK) {
                error = "cannot prepare " + kv.first + ": " + sqlite3_errmsg(m_handle);
                return false;
            }
            m_prepared[kv.first] = prepared;
        }
        return true;
    }

    // Binds the parameters in order, steps through all the rows and copies each value out as text,
    // so the result does not depend on the statement afterwards.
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
        // A reset keeps the old bindings. Clearing them makes a parameter the caller leaves out
        // NULL instead of the last call's value.
        sqlite3_clear_bindings(st);
        for (std::size_t i = 0; i < params.size(); ++i) {
            sqlite3_int64 v = 0;
            // SQLite numbers parameters from 1, so params[0] goes to ?1.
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
                // The text is fetched before its byte count, since the fetch may convert the value
                // and change its length. NULL comes out as an empty string.
                const unsigned char* text = sqlite3_column_text(st, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
            }
            result.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            // The plain result code says only that some constraint failed; the extended one tells
            // a duplicate key from, say, a missing foreign key.
            const int extended = sqlite3_extended_errcode(m_handle);
            result.status = (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
                                ? DbStatus::Unique
                                : DbStatus::Failed;
            result.error = sqlite3_errmsg(m_handle);
        } else {
            // Zero after an ON CONFLICT DO NOTHING insert means the row was already there, as when
            // daily_claim finds the day taken. A SELECT does not update this count, so it has
            // meaning only after a write.
            result.changes = sqlite3_changes(m_handle);
        }
        sqlite3_reset(st);
        return result;
    }

    // Guarded by SqliteDb's mutex: Open sets it and Release clears it.
    bool busy = false;

private:
    sqlite3* m_handle = nullptr;
    std::map<std::string, sqlite3_stmt*> m_prepared;
};

class SqliteDb;

// A loan of one connection, handed back by the destructor. Handing back only clears the busy flag,
// so the caller ends its transaction first, and the session must not outlive the SqliteDb.
class SqliteSession : public DbSession {
public:
    SqliteSession(SqliteDb& db, SqliteConnection& c) : m_db(db), m_c(c) {}
    ~SqliteSession() override;
    DbResult Run(const std::string& name, const std::vector<std::string>& params) override {
        return m_c.Run(name, params);
    }

private:
    SqliteDb& m_db;
    SqliteConnection& m_c;
};

// A few connections to one file: in WAL mode readers go on side by side and
// beside the one writer.
class SqliteDb : public Db {
public:
    bool Start(const std::string& path, int connections, std::string& error) {
        // At least one connection is opened, even for 0 or less: Migrate uses the first, and Open
        // would wait forever on an empty pool.
        for (int i = 0; i < std::max(1, connections); ++i) {
            m_connections.push_back(std::make_unique<SqliteConnection>());
            if (!m_connections.back()->Start(path, error)) return false;
        }
        return true;
    }

    // One connection changes the schema, then every connection prepares its own statements, which
    // cannot be shared between them. Call it before the first Open, as it neither takes the mutex
    // nor marks a connection busy.
    bool Migrate(std::string& error) override {
        if (!m_connections[0]->Migrate(error)) return false;
        for (auto& c : m_connections)
            if (!c->Prepare(error)) return false;
        return true;
    }

    // Blocks without a time limit until a connection is free, so a thread that opens a second
    // session while holding one can wait on itself.
    std::unique_ptr<DbSession> Open(std::string&) override {
        std::unique_lock<std::mutex> hold(m_mutex);
        SqliteConnection* free = nullptr;
        m_freed.wait(hold, [&] {
            for (auto& c : m_connections)
                if (!c->busy) {
                    free = c.get();
                    return true;
                }
            return false;
        });
        // Marked while the mutex is still held, so no other thread can pick the same connection.
        free->busy = true;
        return std::make_unique<SqliteSession>(*this, *free);
    }

    void Release(SqliteConnection& c) {
        std::lock_guard<std::mutex> hold(m_mutex);
        c.busy = false;
        // One freed connection can serve one waiter, so waking one is enough.
        m_freed.notify_one();
    }

    const char* Name() const override { return "sqlite"; }

private:
    // Held by pointer because a copied connection would close the same handle twice.
    std::vector<std::unique_ptr<SqliteConnection>> m_connections;
    std::mutex m_mutex;
    std::condition_variable m_freed;
};

SqliteSession::~SqliteSession() { m_db.Release(m_c); }

}  // namespace

// Only opens the file and its connections; statements can run once Migrate has been called. On
// failure the connections opened so far close with db.
std::unique_ptr<Db> OpenSqliteDb(const std::string& path, int connections, std::string& error) {
    auto db = std::make_unique<SqliteDb>();
    if (!db->Start(path, connections, error)) return nullptr;
    return db;
}
