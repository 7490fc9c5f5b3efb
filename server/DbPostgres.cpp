// SPDX-License-Identifier: Zlib
// DbPostgres.cpp: the board in PostgreSQL, with every statement it runs.
//
// Any number of servers share one database and keep nothing of their own, so
// whatever one commits every other reads at once. Each server keeps a small
// pool of connections, every statement prepared on each; a connection that
// fails is reopened (and its statements prepared again) the next time it is
// taken, so a database that restarts costs the requests in flight, no more.
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "server/Db.h"
#include "server/DbShared.h"

namespace {

// The first step of the schema, in this backend's column types; the later
// steps are shared (DbShared.h).
const std::vector<DbMigrationStep> kMigrations = DbMigrations({
    "CREATE TABLE players (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE, secret_hash TEXT NOT NULL UNIQUE, created_ms BIGINT NOT NULL)",
    "CREATE TABLE runs (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " player_id BIGINT NOT NULL REFERENCES players(id), board TEXT NOT NULL, seed BIGINT NOT NULL,"
    " day TEXT NOT NULL, ranked INTEGER NOT NULL, issued_ms BIGINT NOT NULL)",
    "CREATE TABLE daily_ranked (player_id BIGINT NOT NULL, day TEXT NOT NULL, run_id BIGINT NOT NULL,"
    " PRIMARY KEY (player_id, day))",
    "CREATE TABLE replays (run_id BIGINT PRIMARY KEY REFERENCES runs(id), text TEXT NOT NULL,"
    " score INTEGER NOT NULL, submitted_ms BIGINT NOT NULL)",
    "CREATE TABLE entries (board_key TEXT NOT NULL, run_id BIGINT NOT NULL, player_id BIGINT NOT NULL,"
    " score INTEGER NOT NULL, at_ms BIGINT NOT NULL, PRIMARY KEY (board_key, run_id))",
    "CREATE INDEX entries_order ON entries (board_key, score DESC, at_ms, run_id)",
    "CREATE INDEX entries_player ON entries (board_key, player_id, score DESC, at_ms, run_id)",
    "CREATE TABLE board_counts (board_key TEXT PRIMARY KEY, n BIGINT NOT NULL)",
    "CREATE TABLE server_secret (id INTEGER PRIMARY KEY CHECK (id = 1), secret TEXT NOT NULL)",
});

// The second text opens a read-only transaction at repeatable read, in which all statements see
// one snapshot, whatever other servers commit meanwhile.
const std::map<std::string, std::string> kStatements = DbDollarParameters(DbStatements("BEGIN", "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));

// Held while migrating, so that servers started together migrate one by one.
constexpr long long kMigrationLock = 0x7461727669;  // "tarvi"

// Runs SQL whose rows are not needed and keeps only success or the message. A null result, as
// libpq gives when out of memory, counts as a failure, and PQclear accepts it.
bool Exec(PGconn* conn, const std::string& sql, std::string& error) {
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (!ok) error = std::string(PQerrorMessage(conn)) + " in: " + sql;
    PQclear(r);
    return ok;
}

// One slot of the pool. busy is guarded by the pool's mutex; conn and ready belong to whoever has
// the slot busy.
struct Connection {
    PGconn* conn = nullptr;
    bool busy = false;
    bool ready = false;  // connected and every statement prepared
};

class PostgresDb;

// A borrowed slot of the pool. The destructor gives it back, so a session must end before the
// PostgresDb it came from.
class PostgresSession : public DbSession {
public:
    PostgresSession(PostgresDb& db, Connection& c) : m_db(db), m_c(c) {}
    ~PostgresSession() override;
    DbResult Run(const std::string& name, const std::vector<std::string>& params) override;

private:
    PostgresDb& m_db;
    Connection& m_c;
};

class PostgresDb : public Db {
public:
    // The vector keeps this size for good, as sessions hold references into it.
    PostgresDb(const std::string& uri, int pool) : m_uri(uri), m_connections(pool > 0 ? pool : 1) {}
    ~PostgresDb() override {
        for (Connection& c : m_connections)
            if (c.conn) PQfinish(c.conn);
    }

    // Leaves c open with its statements prepared: a slot already in that state is reused, any
    // other is started over. PQstatus repeats what libpq last saw and asks the server nothing, so
    // a broken link is noticed in Run, which clears ready.
    bool Connect(Connection& c, std::string& error) {
        if (c.conn && PQstatus(c.conn) == CONNECTION_OK && c.ready) return true;
        if (c.conn) PQfinish(c.conn);
        c.ready = false;
        c.conn = PQconnectdb(m_uri.c_str());
        if (PQstatus(c.conn) != CONNECTION_OK) {
            error = PQerrorMessage(c.conn);
            PQfinish(c.conn);
            c.conn = nullptr;
            return false;
        }
        // Before the migration the tables may not exist, and preparing would fail. ready stays
        // false, so the Connect at the end of Migrate opens a fresh connection and prepares there.
        if (!m_migrated) return true;
        for (const auto& kv : kStatements) {
            PGresult* r = PQprepare(c.conn, kv.first.c_str(), kv.second.c_str(), 0, nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!ok) {
                // The connection stays open but not ready; the next Connect closes it and starts
                // anew.
                error = "cannot prepare " + kv.first + ": " + PQerrorMessage(c.conn);
                return false;
            }
        }
        c.ready = true;
        return true;
    }

    bool Migrate(std::string& error) override {
        // Uses the first slot without marking it busy, so no session may be open yet:
        // OpenPostgresDb calls this before it hands the database out.
        Connection& c = m_connections[0];
        if (!Connect(c, error)) return false;
        if (!Exec(c.conn, "SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")", error)) return false;
        bool ok = MigrateLocked(c.conn, error);
        std::string ignored;
        // A failure here is ignored because the lock belongs to the connection, and the next
        // Connect closes this one, ready being false.
        Exec(c.conn, "SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")", ignored);
        if (!ok) return false;
        m_migrated = true;
        return Connect(c, error);
    }

    bool MigrateLocked(PGconn* conn, std::string& error) {
        if (!Exec(conn, "SET client_min_messages = warning", error)) return false;
        if (!Exec(conn, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error)) return false;
        // max over an empty table is NULL, which coalesce turns into 0, so a new database also
        // yields one number to read.
        PGresult* r = PQexec(conn, "SELECT coalesce(max(version), 0) FROM schema_version");
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            error = PQerrorMessage(conn);
            PQclear(r);
            return false;
        }
        const int version = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        return DbApplyMigrations(kMigrations, version, true,
                                 [&](const std::string& sql, std::string& e) { return Exec(conn, sql, e); }, error);
    }

    std::unique_ptr<DbSession> Open(std::string& error) override {
        std::unique_lock<std::mutex> hold(m_mutex);
        Connection* free = nullptr;
        // Tests and picks a slot under the mutex. There is no timeout, so a thread that holds the
        // last connection must not ask for another.
        m_freed.wait(hold, [&] {
            for (Connection& c : m_connections)
                if (!c.busy) {
                    free = &c;
                    return true;
                }
            return false;
        });
        free->busy = true;
        // Connecting can take long, so it happens outside the mutex; busy already keeps others off
        // the slot.
        hold.unlock();
        if (!Connect(*free, error)) {
            Release(*free);
            return nullptr;
        }
        return std::make_unique<PostgresSession>(*this, *free);
    }

    // Takes the mutex itself, so a caller must not hold it. One freed slot serves one waiter,
    // hence notify_one.
    void Release(Connection& c) {
        std::lock_guard<std::mutex> hold(m_mutex);
        c.busy = false;
        m_freed.notify_one();
    }

    const char* Name() const override { return "postgresql"; }

private:
    std::string m_uri;
    std::vector<Connection> m_connections;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    bool m_migrated = false;
};

PostgresSession::~PostgresSession() { m_db.Release(m_c); }

DbResult PostgresSession::Run(const std::string& name, const std::vector<std::string>& params) {
    DbResult result;
    // Pointers into params, good for the length of the call. As no lengths or formats are passed,
    // each is read as text up to its first zero byte.
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    PGresult* r = PQexecPrepared(m_c.conn, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                 nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    if (s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK) {
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < rows; ++i) {
            std::vector<std::string> row;
            // Copied by length while the result still lives. A SQL NULL arrives as an empty
            // string.
            for (int c = 0; c < cols; ++c) row.emplace_back(PQgetvalue(r, i, c), PQgetlength(r, i, c));
            result.rows.push_back(std::move(row));
        }
        // Empty for statements such as BEGIN that have no row count, hence the test.
        const char* tuples = PQcmdTuples(r);
        result.changes = tuples && *tuples ? std::atoll(tuples) : 0;
    } else {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        result.error = PQerrorMessage(m_c.conn);
        // Without an SQLSTATE the error came from libpq, not from the server. Clearing ready makes
        // the next Connect reopen the slot.
        if (PQstatus(m_c.conn) != CONNECTION_OK || !state) {
            result.status = DbStatus::Lost;
            m_c.ready = false;
        } else if (std::strcmp(state, "23505") == 0) {
            // 23505 is PostgreSQL's code for a unique violation; the connection stays usable.
            result.status = DbStatus::Unique;
        } else if (std::strncmp(state, "57P", 3) == 0 || std::strncmp(state, "08", 2) == 0) {
            // The server is shutting down or the link broke.
            result.status = DbStatus::Lost;
            m_c.ready = false;
        } else {
            result.status = DbStatus::Failed;
        }
    }
    PQclear(r);
    return result;
}

}  // namespace

std::unique_ptr<Db> OpenPostgresDb(const std::string& uri, int pool, std::string& error) {
    auto db = std::make_unique<PostgresDb>(uri, pool);
    // Servers may start before the database does: wait a little for it.
    for (int attempt = 0;; ++attempt) {
        // Up to 21 tries with 20 pauses of half a second, so ten seconds of waiting besides the
        // tries themselves; error then holds the last message.
        if (db->Migrate(error)) return db;
        if (attempt >= 20) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}
