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

namespace {

// Forward-only: a new version appends a step, never edits a shipped one.
const std::vector<std::vector<const char*>> kMigrations = {
    {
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
    },
    {
        // Entries per score, so that a rank costs a sum over the board's
        // distinct scores instead of a walk over its entries.
        "CREATE TABLE score_counts (board_key TEXT NOT NULL, score INTEGER NOT NULL, n BIGINT NOT NULL,"
        " PRIMARY KEY (board_key, score))",
        "INSERT INTO score_counts (board_key, score, n) SELECT board_key, score, count(*) FROM entries"
        " GROUP BY board_key, score",
    },
    {
        // Entries per band of 64 scores, so that a rank sums a few bands and
        // the scores of one band, not every score above it.
        "CREATE TABLE band_counts (board_key TEXT NOT NULL, band INTEGER NOT NULL, n BIGINT NOT NULL,"
        " PRIMARY KEY (board_key, band))",
        "INSERT INTO band_counts (board_key, band, n) SELECT board_key, score / 64, count(*) FROM entries"
        " GROUP BY board_key, score / 64",
    },
};

const std::map<std::string, const char*> kStatements = {
    {"begin", "BEGIN"},
    {"commit", "COMMIT"},
    {"rollback", "ROLLBACK"},
    {"player_insert",
     "INSERT INTO players (name, name_key, secret_hash, created_ms) VALUES ($1, $2, $3, $4) RETURNING id"},
    {"player_by_secret", "SELECT id, name, secret_hash FROM players WHERE secret_hash = $1"},
    {"player_rename", "UPDATE players SET name = $2, name_key = $3 WHERE id = $1"},
    {"run_insert",
     "INSERT INTO runs (player_id, board, seed, day, ranked, issued_ms) VALUES ($1, $2, $3, $4, 0, $5) RETURNING id"},
    {"daily_claim", "INSERT INTO daily_ranked (player_id, day, run_id) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
    {"run_rank", "UPDATE runs SET ranked = 1 WHERE id = $1"},
    {"run_by_id", "SELECT player_id, board, seed, day, ranked, issued_ms FROM runs WHERE id = $1"},
    {"replay_insert",
     "INSERT INTO replays (run_id, text, score, submitted_ms) VALUES ($1, $2, $3, $4) ON CONFLICT DO NOTHING"},
    {"replay_text", "SELECT text FROM replays WHERE run_id = $1"},
    {"replay_of_run", "SELECT text, score, submitted_ms FROM replays WHERE run_id = $1"},
    {"entry_insert", "INSERT INTO entries (board_key, run_id, player_id, score, at_ms) VALUES ($1, $2, $3, $4, $5)"},
    {"count_bump",
     "INSERT INTO board_counts (board_key, n) VALUES ($1, 1) ON CONFLICT (board_key) DO UPDATE"
     " SET n = board_counts.n + 1"},
    {"count_of", "SELECT n FROM board_counts WHERE board_key = $1"},
    {"score_bump",
     "INSERT INTO score_counts (board_key, score, n) VALUES ($1, $2, 1) ON CONFLICT (board_key, score) DO UPDATE"
     " SET n = score_counts.n + 1"},
    {"score_set",
     "INSERT INTO score_counts (board_key, score, n) SELECT board_key, score, count(*) FROM entries"
     " WHERE board_key = $1 GROUP BY board_key, score ON CONFLICT (board_key, score) DO UPDATE SET n = excluded.n"},
    // A rank: the entries of higher scores, then those of the same score submitted earlier.
    {"above_bands", "SELECT coalesce(sum(n), 0) FROM band_counts WHERE board_key = $1 AND band > $2"},
    {"above_in_band",
     "SELECT coalesce(sum(n), 0) FROM score_counts WHERE board_key = $1 AND score > $2 AND score < $3"},
    {"band_bump",
     "INSERT INTO band_counts (board_key, band, n) VALUES ($1, $2, 1) ON CONFLICT (board_key, band) DO UPDATE"
     " SET n = band_counts.n + 1"},
    {"band_set",
     "INSERT INTO band_counts (board_key, band, n) SELECT board_key, score / 64, count(*) FROM entries"
     " WHERE board_key = $1 GROUP BY board_key, score / 64 ON CONFLICT (board_key, band) DO UPDATE SET n = excluded.n"},
    {"tie_count",
     "SELECT count(*) FROM entries WHERE board_key = $1 AND score = $2 AND (at_ms, run_id) < ($3, $4)"},
    // The entries just ahead of one (nearest first) and from it on, each a
    // bounded walk of the board's index from that entry.
    {"ahead_same",
     "SELECT run_id, player_id, score, at_ms FROM entries WHERE board_key = $1 AND score = $2"
     " AND (at_ms, run_id) < ($3, $4) ORDER BY at_ms DESC, run_id DESC LIMIT $5"},
    {"ahead_higher",
     "SELECT run_id, player_id, score, at_ms FROM entries WHERE board_key = $1 AND score > $2"
     " ORDER BY score, at_ms DESC, run_id DESC LIMIT $3"},
    {"from_same",
     "SELECT run_id, player_id, score, at_ms FROM entries WHERE board_key = $1 AND score = $2"
     " AND (at_ms, run_id) >= ($3, $4) ORDER BY at_ms, run_id LIMIT $5"},
    {"from_lower",
     "SELECT run_id, player_id, score, at_ms FROM entries WHERE board_key = $1 AND score < $2"
     " ORDER BY score DESC, at_ms, run_id LIMIT $3"},
    {"player_name", "SELECT name FROM players WHERE id = $1"},
    // The page first, then its names: the join must not lead the plan, or a
    // player with many entries makes the database sort the whole board.
    {"board_page",
     "SELECT e.run_id, p.name, e.score, e.at_ms FROM (SELECT run_id, player_id, score, at_ms FROM entries"
     " WHERE board_key = $1 ORDER BY score DESC, at_ms, run_id LIMIT $2 OFFSET $3) e"
     " JOIN players p ON p.id = e.player_id ORDER BY e.score DESC, e.at_ms, e.run_id"},
    {"player_best",
     "SELECT score, at_ms, run_id FROM entries WHERE board_key = $1 AND player_id = $2"
     " ORDER BY score DESC, at_ms, run_id LIMIT 1"},
    {"secret_get", "SELECT secret FROM server_secret WHERE id = 1"},
    {"secret_put", "INSERT INTO server_secret (id, secret) VALUES (1, $1) ON CONFLICT DO NOTHING"},
    {"bulk_entry", "INSERT INTO entries (board_key, run_id, player_id, score, at_ms) VALUES ($1, $2, $3, $4, $5)"},
    {"count_set",
     "INSERT INTO board_counts (board_key, n) VALUES ($1, $2) ON CONFLICT (board_key) DO UPDATE SET n = $2"},
};

// Held while migrating, so that servers started together migrate one by one.
constexpr long long kMigrationLock = 0x7461727669;  // "tarvi"

bool Exec(PGconn* conn, const std::string& sql, std::string& error) {
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (!ok) error = std::string(PQerrorMessage(conn)) + " in: " + sql;
    PQclear(r);
    return ok;
}

struct Connection {
    PGconn* conn = nullptr;
    bool busy = false;
    bool ready = false;  // connected and every statement prepared
};

class PostgresDb;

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
    PostgresDb(const std::string& uri, int pool) : m_uri(uri), m_connections(pool > 0 ? pool : 1) {}
    ~PostgresDb() override {
        for (Connection& c : m_connections)
            if (c.conn) PQfinish(c.conn);
    }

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
        if (!m_migrated) return true;
        for (const auto& kv : kStatements) {
            PGresult* r = PQprepare(c.conn, kv.first.c_str(), kv.second, 0, nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!ok) {
                error = "cannot prepare " + kv.first + ": " + PQerrorMessage(c.conn);
                return false;
            }
        }
        c.ready = true;
        return true;
    }

    bool Migrate(std::string& error) override {
        Connection& c = m_connections[0];
        if (!Connect(c, error)) return false;
        if (!Exec(c.conn, "SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")", error)) return false;
        bool ok = MigrateLocked(c.conn, error);
        std::string ignored;
        Exec(c.conn, "SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")", ignored);
        if (!ok) return false;
        m_migrated = true;
        return Connect(c, error);
    }

    bool MigrateLocked(PGconn* conn, std::string& error) {
        if (!Exec(conn, "SET client_min_messages = warning", error)) return false;
        if (!Exec(conn, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error)) return false;
        PGresult* r = PQexec(conn, "SELECT coalesce(max(version), 0) FROM schema_version");
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            error = PQerrorMessage(conn);
            PQclear(r);
            return false;
        }
        const int version = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        if (version > static_cast<int>(kMigrations.size())) {
            error = "the database's schema is version " + std::to_string(version) + ", newer than this server's " +
                    std::to_string(kMigrations.size());
            return false;
        }
        for (std::size_t v = version; v < kMigrations.size(); ++v) {
            if (!Exec(conn, "BEGIN", error)) return false;
            bool ok = true;
            for (const char* sql : kMigrations[v])
                if (ok) ok = Exec(conn, sql, error);
            if (ok) ok = Exec(conn, "INSERT INTO schema_version (version) VALUES (" + std::to_string(v + 1) + ")", error);
            if (ok) ok = Exec(conn, "COMMIT", error);
            if (!ok) {
                std::string ignored;
                Exec(conn, "ROLLBACK", ignored);
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<DbSession> Open(std::string& error) override {
        std::unique_lock<std::mutex> hold(m_mutex);
        Connection* free = nullptr;
        m_freed.wait(hold, [&] {
            for (Connection& c : m_connections)
                if (!c.busy) {
                    free = &c;
                    return true;
                }
            return false;
        });
        free->busy = true;
        hold.unlock();
        if (!Connect(*free, error)) {
            Release(*free);
            return nullptr;
        }
        return std::make_unique<PostgresSession>(*this, *free);
    }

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
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    PGresult* r = PQexecPrepared(m_c.conn, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                 nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    if (s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK) {
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < rows; ++i) {
            std::vector<std::string> row;
            for (int c = 0; c < cols; ++c) row.emplace_back(PQgetvalue(r, i, c), PQgetlength(r, i, c));
            result.rows.push_back(std::move(row));
        }
        const char* tuples = PQcmdTuples(r);
        result.changes = tuples && *tuples ? std::atoll(tuples) : 0;
    } else {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        result.error = PQerrorMessage(m_c.conn);
        if (PQstatus(m_c.conn) != CONNECTION_OK || !state) {
            result.status = DbStatus::Lost;
            m_c.ready = false;
        } else if (std::strcmp(state, "23505") == 0) {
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
        if (db->Migrate(error)) return db;
        if (attempt >= 20) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}
