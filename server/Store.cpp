// SPDX-License-Identifier: Zlib
// Store.cpp: the board's writes as transactions, its reads as pages.
#include "server/Store.h"

#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>

#include "server/TimeText.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Why a transaction stopped: a StoreStatus, or a database failure to retry.
struct Outcome {
    StoreStatus status = StoreStatus::Ok;
    DbStatus db = DbStatus::Ok;
    std::string error;
};

Outcome FromDb(const DbResult& r) {
    Outcome o;
    o.status = StoreStatus::Unavailable;
    o.db = r.status;
    o.error = r.error;
    return o;
}

constexpr int kAttempts = 4;

// Runs body in one transaction (or none, for reads), again on a fresh
// connection when the old one was lost.
// Read: each statement on its own (one statement needs no more). Snapshot:
// several reads that must agree with each other. Write: all or nothing.
enum class Txn { Read, Snapshot, Write };

StoreStatus Transact(Db& db, Txn mode, const std::function<Outcome(DbSession&)>& body) {
    const bool write = mode == Txn::Write;
    std::string lastError;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string error;
        auto session = db.Open(error);
        if (!session) {
            lastError = error;
            continue;
        }
        if (mode != Txn::Read) {
            const DbResult b = session->Run(write ? "begin" : "begin_read");
            if (!b.Ok()) {
                lastError = b.error;
                continue;
            }
        }
        Outcome o = body(*session);
        if (o.status == StoreStatus::Ok && write) {
            const DbResult c = session->Run("commit");
            if (c.Ok()) return StoreStatus::Ok;
            // A commit can fail and leave its transaction open (SQLite does
            // on a busy or full file): the connection would go on inside it,
            // seeing the refused writes and holding the write lock for good.
            session->Run("rollback");
            o = FromDb(c);
        } else if (mode != Txn::Read) {
            session->Run("rollback");
        }
        if (o.db == DbStatus::Ok) return o.status;
        lastError = o.error;
        if (o.db != DbStatus::Lost) break;
    }
    std::fprintf(stderr, "db: %s: %s\n", db.Name(), lastError.c_str());
    return StoreStatus::Unavailable;
}

long long Number(const std::string& s) { return s.empty() ? 0 : std::stoll(s); }

// The width of a band of band_counts; the schema's migration writes it too.
constexpr long long kScoreBand = 64;

// The rank of the entry (score, at, run) on key: one more than the entries of
// higher scores and those of its score submitted before it.
bool RankOf(DbSession& s, const std::string& key, const std::string& score, const std::string& at,
            const std::string& run, long long& rank, DbResult& failed) {
    const long long band = Number(score) / kScoreBand;
    const DbResult above = s.Run("above_bands", {key, std::to_string(band)});
    if (!above.Ok()) {
        failed = above;
        return false;
    }
    const DbResult inBand = s.Run("above_in_band", {key, score, std::to_string((band + 1) * kScoreBand)});
    if (!inBand.Ok()) {
        failed = inBand;
        return false;
    }
    const DbResult ties = s.Run("tie_count", {key, score, at, run});
    if (!ties.Ok()) {
        failed = ties;
        return false;
    }
    rank = 1 + (above.rows.empty() ? 0 : Number(above.rows[0][0])) +
           (inBand.rows.empty() ? 0 : Number(inBand.rows[0][0])) + (ties.rows.empty() ? 0 : Number(ties.rows[0][0]));
    return true;
}

Outcome FindRunIn(DbSession& s, long long id, Run& out) {
    const DbResult r = s.Run("run_by_id", {std::to_string(id)});
    if (!r.Ok()) return FromDb(r);
    if (r.rows.empty()) return Outcome{StoreStatus::NotFound, DbStatus::Ok, ""};
    const auto& row = r.rows[0];
    out.id = id;
    out.player = Number(row[0]);
    out.board = row[1];
    out.seed = static_cast<unsigned>(Number(row[2]));
    out.day = row[3];
    // Open runs are stored unranked and are always on their board; only a
    // daily run's flag says which of a player's runs that day counts.
    out.ranked = out.board == "open" || Number(row[4]) != 0;
    out.issuedMs = Number(row[5]);
    return Outcome();
}

}  // namespace

std::string NameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::string Store::HomeKey(const Run& run) {
    if (run.board == "daily") return run.ranked ? DailyKey(run.day) : "";
    return OpenWeekKey(IsoWeek(run.day));
}

StoreStatus Store::CreatePlayer(const std::string& name, const std::string& secretHash, long long nowMs, Player& out) {
    return Transact(m_db, Txn::Write, [&](DbSession& s) {
        // A commit whose answer was lost: the player is there already.
        const DbResult mine = s.Run("player_by_secret", {secretHash});
        if (!mine.Ok()) return FromDb(mine);
        if (!mine.rows.empty()) {
            out.id = Number(mine.rows[0][0]);
            out.name = mine.rows[0][1];
            return Outcome();
        }
        const DbResult r = s.Run("player_insert", {name, NameKey(name), secretHash, std::to_string(nowMs)});
        if (r.status == DbStatus::Unique) return Outcome{StoreStatus::NameTaken, DbStatus::Ok, ""};
        if (!r.Ok() || r.rows.empty()) return FromDb(r);
        out.id = Number(r.rows[0][0]);
        out.name = name;
        return Outcome();
    });
}

StoreStatus Store::FindPlayer(const std::string& secretHash, Player& out) {
    return Transact(m_db, Txn::Read, [&](DbSession& s) {
        const DbResult r = s.Run("player_by_secret", {secretHash});
        if (!r.Ok()) return FromDb(r);
        if (r.rows.empty()) return Outcome{StoreStatus::NotFound, DbStatus::Ok, ""};
        out.id = Number(r.rows[0][0]);
        out.name = r.rows[0][1];
        return Outcome();
    });
}

StoreStatus Store::Rename(long long player, const std::string& name) {
    return Transact(m_db, Txn::Write, [&](DbSession& s) {
        const DbResult r = s.Run("player_rename", {std::to_string(player), name, NameKey(name)});
        if (r.status == DbStatus::Unique) return Outcome{StoreStatus::NameTaken, DbStatus::Ok, ""};
        if (!r.Ok()) return FromDb(r);
        if (r.changes == 0) return Outcome{StoreStatus::NotFound, DbStatus::Ok, ""};
        return Outcome();
    });
}

StoreStatus Store::CreateRun(long long player, const std::string& board, unsigned seed, const std::string& day,
                             long long nowMs, Run& out) {
    // The run an attempt made, looked for again when its commit lost its
    // answer: issued a second time, a daily run would be practice and the
    // ranked one lost to the player.
    long long made = 0;
    return Transact(m_db, Txn::Write, [&](DbSession& s) {
        if (made > 0) {
            Run kept;
            const Outcome o = FindRunIn(s, made, kept);
            if (o.db != DbStatus::Ok) return o;
            if (o.status == StoreStatus::Ok && kept.player == player && kept.issuedMs == nowMs && kept.board == board) {
                out = kept;
                return Outcome();
            }
        }
        if (board == "daily") {
            // Asked again before its game came, the day's ranked run is handed
            // out again: a practice run plays the same seed, so one issued
            // meanwhile would let the best of many games go in as the ranked one.
            const DbResult open = s.Run("daily_unplayed", {std::to_string(player), day});
            if (!open.Ok()) return FromDb(open);
            if (!open.rows.empty()) return FindRunIn(s, Number(open.rows[0][0]), out);
        }
        const DbResult r = s.Run("run_insert", {std::to_string(player), board, std::to_string(seed), day,
                                                std::to_string(nowMs)});
        if (!r.Ok() || r.rows.empty()) return FromDb(r);
        out.id = Number(r.rows[0][0]);
        made = out.id;
        out.player = player;
        out.board = board;
        out.seed = seed;
        out.day = day;
        out.issuedMs = nowMs;
        out.ranked = board == "open";
        if (board == "daily") {
            // The first daily run of a player's day is the ranked one.
            const DbResult claim = s.Run("daily_claim", {std::to_string(player), day, std::to_string(out.id)});
            if (!claim.Ok()) return FromDb(claim);
            if (claim.changes == 1) {
                const DbResult rank = s.Run("run_rank", {std::to_string(out.id)});
                if (!rank.Ok()) return FromDb(rank);
                out.ranked = true;
            }
        }
        return Outcome();
    });
}

StoreStatus Store::FindRun(long long id, Run& out) {
    return Transact(m_db, Txn::Read, [&](DbSession& s) { return FindRunIn(s, id, out); });
}

StoreStatus Store::Submit(const Run& run, const std::string& text, int score, long long nowMs, Submitted& out) {
    const std::string id = std::to_string(run.id), home = HomeKey(run);
    return Transact(m_db, Txn::Write, [&](DbSession& s) {
        const DbResult r = s.Run("replay_insert", {id, text, std::to_string(score), std::to_string(nowMs)});
        if (!r.Ok()) return FromDb(r);
        long long atMs = nowMs;
        if (r.changes == 0) {
            // Either another replay came first, or this one's commit lost its answer.
            const DbResult kept = s.Run("replay_of_run", {id});
            if (!kept.Ok()) return FromDb(kept);
            if (kept.rows.empty() || kept.rows[0][0] != text) return Outcome{StoreStatus::Twice, DbStatus::Ok, ""};
            atMs = Number(kept.rows[0][2]);
        } else {
            std::vector<std::string> keys;
            if (run.board == "daily" && run.ranked) keys.push_back(DailyKey(run.day));
            if (run.board == "open") keys = {OpenWeekKey(IsoWeek(run.day)), OpenAllKey()};
            for (const std::string& key : keys) {
                const DbResult e = s.Run("entry_insert", {key, id, std::to_string(run.player), std::to_string(score),
                                                          std::to_string(nowMs)});
                if (!e.Ok()) return FromDb(e);
                const DbResult c = s.Run("count_bump", {key});
                if (!c.Ok()) return FromDb(c);
                const DbResult n = s.Run("score_bump", {key, std::to_string(score)});
                if (!n.Ok()) return FromDb(n);
                const DbResult band = s.Run("band_bump", {key, std::to_string(score / kScoreBand)});
                if (!band.Ok()) return FromDb(band);
            }
        }
        out.score = score;
        out.rank = 0;
        out.of = 0;
        if (!home.empty()) {
            DbResult failed;
            if (!RankOf(s, home, std::to_string(score), std::to_string(atMs), id, out.rank, failed))
                return FromDb(failed);
            const DbResult of = s.Run("count_of", {home});
            if (!of.Ok()) return FromDb(of);
            out.of = of.rows.empty() ? 0 : Number(of.rows[0][0]);
        }
        return Outcome();
    });
}

StoreStatus Store::Board(const std::string& key, int limit, long long around, BoardPage& out) {
    // A submission between its reads would number the page around a player
    // one off, or count more entries than it shows.
    return Transact(m_db, Txn::Snapshot, [&](DbSession& s) {
        out = BoardPage();
        const DbResult of = s.Run("count_of", {key});
        if (!of.Ok()) return FromDb(of);
        out.of = of.rows.empty() ? 0 : Number(of.rows[0][0]);
        std::vector<std::string> best;
        if (around > 0) {
            const DbResult found = s.Run("player_best", {key, std::to_string(around)});
            if (!found.Ok()) return FromDb(found);
            if (!found.rows.empty()) best = found.rows[0];  // score, at_ms, run_id
        }
        if (best.empty()) {
            const DbResult page = s.Run("board_page", {key, std::to_string(limit), "0"});
            if (!page.Ok()) return FromDb(page);
            long long rank = 0;
            for (const auto& row : page.rows)
                out.entries.push_back({++rank, row[1], static_cast<int>(Number(row[2])), Number(row[3]), Number(row[0])});
            return Outcome();
        }
        // Around an entry: walk the index both ways from it, never from the top.
        long long rank = 0;
        DbResult failed;
        if (!RankOf(s, key, best[0], best[1], best[2], rank, failed)) return FromDb(failed);
        const std::string& score = best[0];
        const int wantAhead = std::min<long long>(limit / 2, rank - 1);
        Rows ahead;
        const DbResult same = s.Run("ahead_same", {key, score, best[1], best[2], std::to_string(wantAhead)});
        if (!same.Ok()) return FromDb(same);
        ahead = same.rows;
        if (static_cast<int>(ahead.size()) < wantAhead) {
            const DbResult higher = s.Run("ahead_higher", {key, score, std::to_string(wantAhead - ahead.size())});
            if (!higher.Ok()) return FromDb(higher);
            ahead.insert(ahead.end(), higher.rows.begin(), higher.rows.end());
        }
        Rows rows(ahead.rbegin(), ahead.rend());
        const long long wantFrom = limit - static_cast<long long>(rows.size());
        const DbResult from = s.Run("from_same", {key, score, best[1], best[2], std::to_string(wantFrom)});
        if (!from.Ok()) return FromDb(from);
        rows.insert(rows.end(), from.rows.begin(), from.rows.end());
        if (static_cast<long long>(from.rows.size()) < wantFrom) {
            const DbResult lower =
                s.Run("from_lower", {key, score, std::to_string(wantFrom - static_cast<long long>(from.rows.size()))});
            if (!lower.Ok()) return FromDb(lower);
            rows.insert(rows.end(), lower.rows.begin(), lower.rows.end());
        }
        std::map<std::string, std::string> names;
        long long at = rank - static_cast<long long>(ahead.size());
        for (const auto& row : rows) {  // run_id, player_id, score, at_ms
            auto name = names.find(row[1]);
            if (name == names.end()) {
                const DbResult n = s.Run("player_name", {row[1]});
                if (!n.Ok()) return FromDb(n);
                name = names.emplace(row[1], n.rows.empty() ? "" : n.rows[0][0]).first;
            }
            out.entries.push_back({at++, name->second, static_cast<int>(Number(row[2])), Number(row[3]), Number(row[0])});
        }
        return Outcome();
    });
}

StoreStatus Store::ReplayText(long long id, std::string& out) {
    return Transact(m_db, Txn::Read, [&](DbSession& s) {
        const DbResult r = s.Run("replay_text", {std::to_string(id)});
        if (!r.Ok()) return FromDb(r);
        if (r.rows.empty()) return Outcome{StoreStatus::NotFound, DbStatus::Ok, ""};
        out = r.rows[0][0];
        return Outcome();
    });
}

StoreStatus Store::SharedSecret(const std::string& candidate, std::string& out) {
    return Transact(m_db, Txn::Write, [&](DbSession& s) {
        const DbResult put = s.Run("secret_put", {candidate});
        if (!put.Ok()) return FromDb(put);
        const DbResult get = s.Run("secret_get");
        if (!get.Ok() || get.rows.empty()) return FromDb(get);
        out = get.rows[0][0];
        return Outcome();
    });
}

StoreStatus Store::Fill(const std::string& key, long long first, long long count,
                        const std::vector<long long>& players) {
    constexpr long long kBatch = 20000;
    for (long long done = 0; done < count; done += kBatch) {
        const StoreStatus st = Transact(m_db, Txn::Write, [&](DbSession& s) {
            for (long long i = done; i < std::min(count, done + kBatch); ++i) {
                // Scores spread with many ties, so the order's second key counts.
                const long long player = players[static_cast<std::size_t>(i) % players.size()];
                const DbResult r = s.Run("bulk_entry", {key, std::to_string(first + i), std::to_string(player),
                                                        std::to_string((i * 7919) % 20000),
                                                        std::to_string(1000000 + i)});
                if (!r.Ok()) return FromDb(r);
            }
            const DbResult c = s.Run("count_set", {key, std::to_string(std::min(count, done + kBatch))});
            if (!c.Ok()) return FromDb(c);
            return Outcome();
        });
        if (st != StoreStatus::Ok) return st;
    }
    return Transact(m_db, Txn::Write, [&](DbSession& s) {
        const DbResult n = s.Run("score_set", {key});
        if (!n.Ok()) return FromDb(n);
        const DbResult band = s.Run("band_set", {key});
        return band.Ok() ? Outcome() : FromDb(band);
    });
}
