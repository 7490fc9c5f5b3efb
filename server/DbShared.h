// SPDX-License-Identifier: Zlib
// DbShared.h: what the two backends (DbSqlite.cpp, DbPostgres.cpp) run alike:
// the schema's steps after the first, the walk that applies them, and every
// named statement. Each backend keeps its own first step (the tables in its
// own column types) and its own way to begin a transaction. The statements
// are written once with SQLite's numbered parameters (?1); PostgreSQL's
// backend turns them into its own ($1), so one text serves both and a fix
// reaches both.
#pragma once

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

using DbMigrationStep = std::vector<const char*>;

// Forward-only: a new version appends a step, never edits a shipped one.
// The schema's steps, oldest first: the backend's own first step, then these.
inline std::vector<DbMigrationStep> DbMigrations(const DbMigrationStep& first) {
    return {
        first,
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
}

// Brings a schema at `version` to the newest of `steps`: each step's
// statements, then its row in schema_version, through exec. With
// stepTransactions each step runs in a transaction of its own (rolled back
// when it fails); without, the caller holds one round them all. False, with
// error, when the database is newer than this server or a statement fails.
inline bool DbApplyMigrations(const std::vector<DbMigrationStep>& steps, int version, bool stepTransactions,
                              const std::function<bool(const std::string& sql, std::string& error)>& exec,
                              std::string& error) {
    if (version > static_cast<int>(steps.size())) {
        error = "the database's schema is version " + std::to_string(version) + ", newer than this server's " +
                std::to_string(steps.size());
        return false;
    }
    for (std::size_t v = static_cast<std::size_t>(version); v < steps.size(); ++v) {
        if (stepTransactions && !exec("BEGIN", error)) return false;
        bool ok = true;
        for (const char* sql : steps[v])
            if (ok) ok = exec(sql, error);
        if (ok) ok = exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(v + 1) + ")", error);
        if (ok && stepTransactions) ok = exec("COMMIT", error);
        if (!ok) {
            std::string ignored;
            if (stepTransactions) exec("ROLLBACK", ignored);
            return false;
        }
    }
    return true;
}

// Every statement by name, its parameters ?1, ?2 ...; begin: how the
// backend opens a writing transaction; beginRead: a reading one that sees
// one state of the database throughout.
inline std::map<std::string, std::string> DbStatements(const char* begin, const char* beginRead) {
    return {
        {"begin", begin},
        {"begin_read", beginRead},
        {"commit", "COMMIT"},
        {"rollback", "ROLLBACK"},
        {"player_insert",
         "INSERT INTO players (name, name_key, secret_hash, created_ms) VALUES (?1, ?2, ?3, ?4) RETURNING id"},
        {"player_by_secret", "SELECT id, name, secret_hash FROM players WHERE secret_hash = ?1"},
        {"player_rename", "UPDATE players SET name = ?2, name_key = ?3 WHERE id = ?1"},
        {"run_insert",
         "INSERT INTO runs (player_id, board, seed, day, ranked, issued_ms) VALUES (?1, ?2, ?3, ?4, 0, ?5) RETURNING id"},
        {"daily_claim", "INSERT INTO daily_ranked (player_id, day, run_id) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING"},
        // The player's ranked run of a day while it has no replay yet.
        {"daily_unplayed", "SELECT d.run_id FROM daily_ranked d WHERE d.player_id = ?1 AND d.day = ?2"
                           " AND NOT EXISTS (SELECT 1 FROM replays r WHERE r.run_id = d.run_id)"},
        {"run_rank", "UPDATE runs SET ranked = 1 WHERE id = ?1"},
        {"run_by_id", "SELECT player_id, board, seed, day, ranked, issued_ms FROM runs WHERE id = ?1"},
        {"replay_insert",
         "INSERT INTO replays (run_id, text, score, submitted_ms) VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING"},
        {"replay_text", "SELECT text FROM replays WHERE run_id = ?1"},
        {"replay_of_run", "SELECT text, score, submitted_ms FROM replays WHERE run_id = ?1"},
        {"entry_insert", "INSERT INTO entries (board_key, run_id, player_id, score, at_ms) VALUES (?1, ?2, ?3, ?4, ?5)"},
        {"count_bump",
         "INSERT INTO board_counts (board_key, n) VALUES (?1, 1) ON CONFLICT (board_key) DO UPDATE"
         " SET n = board_counts.n + 1"},
        {"count_of", "SELECT n FROM board_counts WHERE board_key = ?1"},
        {"score_bump",
         "INSERT INTO score_counts (board_key, score, n) VALUES (?1, ?2, 1) ON CONFLICT (board_key, score) DO UPDATE"
         " SET n = score_counts.n + 1"},
        {"score_set",
         "INSERT INTO score_counts (board_key, score, n) SELECT board_key, score, count(*) FROM entries"
         " WHERE board_key = ?1 GROUP BY board_key, score ON CONFLICT (board_key, score) DO UPDATE SET n = excluded.n"},
        // A rank: the entries of higher scores, then those of the same score submitted earlier.
        {"above_bands", "SELECT coalesce(sum(n), 0) FROM band_counts WHERE board_key = ?1 AND band > ?2"},
        {"above_in_band",
         "SELECT coalesce(sum(n), 0) FROM score_counts WHERE board_key = ?1 AND score > ?2 AND score < ?3"},
        {"band_bump",
         "INSERT INTO band_counts (board_key, band, n) VALUES (?1, ?2, 1) ON CONFLICT (board_key, band) DO UPDATE"
         " SET n = band_counts.n + 1"},
        {"band_set",
         "INSERT INTO band_counts (board_key, band, n) SELECT board_key, score / 64, count(*) FROM entries"
         " WHERE board_key = ?1 GROUP BY board_key, score / 64 ON CONFLICT (board_key, band) DO UPDATE SET n = excluded.n"},
        {"tie_count",
         "SELECT count(*) FROM entries WHERE board_key = ?1 AND score = ?2 AND (at_ms, run_id) < (?3, ?4)"},
        // The entries just ahead of one (nearest first) and from it on, each a
        // bounded walk of the board's index from that entry.
        {"ahead_same",
         "SELECT run_id, player_id, score, at_ms FROM entries WHERE board_key = ?1 AND score = ?2"
         " AND (at_ms, run_id) < (?3, ?4) ORDER BY at_ms DESC, run_id DESC LIMIT ?5"},
        {"ahead_higher",
         "SELECT run_id, player_id, score, at_ms FROM entries WHERE board_key = ?1 AND score > ?2"
         " ORDER BY score, at_ms DESC, run_id DESC LIMIT ?3"},
        {"from_same",
         "SELECT run_id, player_id, score, at_ms FROM entries WHERE board_key = ?1 AND score = ?2"
         " AND (at_ms, run_id) >= (?3, ?4) ORDER BY at_ms, run_id LIMIT ?5"},
        {"from_lower",
         "SELECT run_id, player_id, score, at_ms FROM entries WHERE board_key = ?1 AND score < ?2"
         " ORDER BY score DESC, at_ms, run_id LIMIT ?3"},
        {"player_name", "SELECT name FROM players WHERE id = ?1"},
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
}

// The statements with PostgreSQL's parameters: ?N becomes $N (no statement
// holds a '?' of its own).
inline std::map<std::string, std::string> DbDollarParameters(std::map<std::string, std::string> statements) {
    for (auto& kv : statements)
        for (std::size_t i = 0; i + 1 < kv.second.size(); ++i)
            if (kv.second[i] == '?' && std::isdigit(static_cast<unsigned char>(kv.second[i + 1]))) kv.second[i] = '$';
    return statements;
}
