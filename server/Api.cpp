// SPDX-License-Identifier: Zlib
// Api.cpp: the routes of the board.
#include "server/Api.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>
#include <vector>

#include "server/Crypto.h"
#include "server/Site.h"
#include "server/TimeText.h"

using nlohmann::json;

namespace {

// The game's frame period: a replay's game time is its time-up frame times this.
constexpr long long kFrameMs = 34;
// Slack for clocks and the network between issuing a run and its first frame.
constexpr long long kPaceSlackMs = 2000;
constexpr long long kDayMs = 86400000;
constexpr int kDefaultLimit = 10;
constexpr int kMostLimit = 100;
const char* const kRetryAfterSeconds = "2";

// Sends body as compact JSON. The replace handler matters because a message can quote a request
// path or a verifier's text: dump throws on bytes that are not UTF-8, while with it they become
// U+FFFD and the answer still goes out.
void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

// The number on the header's "# seed N" line, when there is one; the worker
// reads the file properly, this only spares it a replay of another run.
bool HeaderSeed(const std::string& text, unsigned& seed) {
    // The leading newline ties the match to the start of a line; a seed on the very first line of
    // the text is therefore not found.
    const std::string key = "\n# seed ";
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return false;
    const std::size_t from = at + key.size(), end = text.find_first_of("\r\n", from);
    const std::string digits = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    // Ten digits hold the largest 32-bit number, 4294967295, and keep stoull from overflowing;
    // 9999999999 passes here and fails the range test below. A sign, a space or an empty value
    // counts as no seed.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long v = std::stoull(digits);
    if (v > 0xFFFFFFFFull) return false;
    seed = static_cast<unsigned>(v);
    return true;
}

// The line (from 1) of the first byte that keeps text from being UTF-8
// without zero bytes, or 0 when there is none. A replay is text, served as
// UTF-8, and a database's text column takes neither.
int FirstBadLine(const std::string& text, std::string& why) {
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            why = "holds a zero byte";
            return line;
        }
        if (c == '\n') ++line;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence, and the least code point of that length.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        // Keeps the payload bits of the lead byte; each continuation byte then adds six more. For
        // C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
        unsigned long cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : c & 0x1Fu;
        // The last byte of the sequence must lie inside text, so one cut short at the end is bad.
        // A stray continuation byte has extra -1 and stops at the first test, before the cast
        // could make it a huge number.
        bool ok = extra > 0 && c <= 0xF4 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3Fu);
        }
        const unsigned long least = extra == 3 ? 0x10000 : extra == 2 ? 0x800 : 0x80;
        // Catches what the bit patterns alone let through: overlong forms (C0 80 gives 0, below
        // 0x80), numbers past 0x10FFFF, and surrogates (ED A0 80 gives 0xD800).
        if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            why = "holds a byte that is not UTF-8";
            return line;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return 0;
}

// Whether path fits a route's pattern: a plain path, or one with a single
// "([^/]+)" standing for one segment.
bool PathFits(const std::string& pattern, const std::string& path) {
    const std::string segment = "([^/]+)";
    const std::size_t at = pattern.find(segment);
    if (at == std::string::npos) return pattern == path;
    const std::string before = pattern.substr(0, at), after = pattern.substr(at + segment.size());
    // The <= makes the segment at least one character long, so "/api/v1/replays/" alone does not
    // fit. It also keeps before and after from overlapping in a short path.
    if (path.size() <= before.size() + after.size() || path.compare(0, before.size(), before) != 0 ||
        path.compare(path.size() - after.size(), after.size(), after) != 0)
        return false;
    // The first slash after the prefix must not lie inside the segment. With "/replay" behind the
    // segment, the slash found is the suffix's own; with nothing behind it, find gives npos, which
    // passes too.
    return path.find('/', before.size()) >= path.size() - after.size();
}

// Reads a positive decimal number, be it an id from a path or a query parameter such as limit.
// Eighteen digits fit in a long long, so stoll cannot overflow. Signs, spaces and 0 are refused;
// leading zeros pass ("007" is 7).
bool ParseId(const std::string& text, long long& id) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    id = std::stoll(text);
    return id > 0;
}

// The host part of an Origin ("https://example.org:8443" -> "example.org:8443").
std::string OriginHost(const std::string& origin) {
    const std::size_t at = origin.find("://");
    return at == std::string::npos ? origin : origin.substr(at + 3);
}

}  // namespace

// Plain ranges rather than isalnum, so the answer does not hang on the locale or the sign of char.
// With ASCII alone let in, the byte count is also the character count.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 16) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// No seed has to be stored: the same secret and day give the same number again, after a restart or
// on another server with that secret. A changed secret changes the seed for later runs of the same
// day.
unsigned Api::DailySeed(const std::string& secret, const std::string& day) { return Crypto::HmacU32(secret, day); }

// The second number given to each limiter is a quarter of the per-minute one, with a floor: for
// addresses 600 gives 150 and 20 gives 10. store, pool and metrics are held by reference and must
// outlive this object.
Api::Api(const ApiSettings& settings, Store& store, VerifyPool& pool, Metrics& metrics)
    : m_settings(settings),
      m_store(store),
      m_pool(pool),
      m_metrics(metrics),
      m_byAddress(settings.addressPerMinute, std::max(10, settings.addressPerMinute / 4)),
      m_byPlayer(settings.playerPerMinute, std::max(5, settings.playerPerMinute / 4)) {}

// Handlers say no through here, so that a refusal is counted under its check name and keeps the
// common shape. 503 and 429 are passing states, so they also tell the client when to come back.
void Api::Refuse(httplib::Response& res, int status, const std::string& check, const std::string& text) {
    m_metrics.Refusal(check);
    Answer(res, status, {{"error", text}, {"check", check}});
    if (status == 503 || status == 429) res.set_header("Retry-After", kRetryAfterSeconds);
}

// First step of the handlers that use the store. The order counts: the address limit covers reads
// too, while Origin and draining are tested for writes alone, so boards and replays can still be
// read during a shutdown.
bool Api::Admit(const httplib::Request& req, httplib::Response& res) {
    if (!m_byAddress.Allow(req.remote_addr)) {
        Refuse(res, 429, "rate", "too many requests from this address; try again shortly");
        return false;
    }
    if (req.method == "GET" || req.method == "HEAD") return true;
    // A page of another site may not act for a player: browsers send Origin
    // on every cross-origin write, and it must name this server.
    const std::string origin = req.get_header_value("Origin");
    // A missing Origin passes, since programs other than browsers need not send one. The port
    // takes part: a page on example.org:8443 does not match a Host of example.org.
    if (!origin.empty() && OriginHost(origin) != req.get_header_value("Host")) {
        Refuse(res, 403, "origin", "requests from another site's page are not accepted");
        return false;
    }
    if (m_draining) {
        Refuse(res, 503, "busy", "the server is shutting down; try again shortly");
        return false;
    }
    return true;
}

// Fills player from the bearer secret. Called after Admit, so a run of wrong secrets meets the
// address limit before it costs more database lookups.
bool Api::Authorize(const httplib::Request& req, httplib::Response& res, Player& player) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.compare(0, prefix.size(), prefix) != 0 || header.size() == prefix.size()) {
        Refuse(res, 401, "auth", "send the player's secret as 'Authorization: Bearer SECRET'");
        return false;
    }
    const std::string hash = Crypto::Sha256Hex(header.substr(prefix.size()));
    const StoreStatus st = m_store.FindPlayer(hash, player);
    // Kept apart from the 401 below: a client told that its secret is unknown might discard it,
    // when the database was merely out of reach.
    if (st == StoreStatus::Unavailable) {
        Refuse(res, 503, "busy", "the board's database cannot be reached; try again shortly");
        return false;
    }
    if (st != StoreStatus::Ok) {
        Refuse(res, 401, "auth", "no player has this secret");
        return false;
    }
    if (!m_byPlayer.Allow(std::to_string(player.id))) {
        Refuse(res, 429, "rate", "too many requests for this player; try again shortly");
        return false;
    }
    return true;
}

void Api::CreatePlayer(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Refuse(res, 400, "format", "the body is not a JSON object");
    // The tests must stay in this order: operator[] on a const json needs the key to exist, and
    // get needs a string.
    if (!body.contains("name") || !body["name"].is_string() || !ValidName(body["name"].get<std::string>()))
        return Refuse(res, 400, "name",
                      "a name is 1 to 16 letters, digits, spaces, '.', '_' or '-'");
    const std::string name = body["name"].get<std::string>();
    // 32 bytes make 64 hex digits. The store is given the hash alone, so this answer is the
    // player's one chance to learn the secret.
    const std::string secret = Crypto::RandomHex(32);
    if (secret.empty()) return Refuse(res, 503, "busy", "no random numbers to be had; try again shortly");
    Player player;
    const StoreStatus st = m_store.CreatePlayer(name, Crypto::Sha256Hex(secret), NowMs(), player);
    if (st == StoreStatus::NameTaken) return Refuse(res, 409, "name-taken", "another player has this name");
    if (st != StoreStatus::Ok) return Refuse(res, 503, "busy", "the board's database cannot be reached");
    Answer(res, 201, {{"player", player.id}, {"secret", secret}, {"name", player.name}});
}

void Api::RenamePlayer(const httplib::Request& req, httplib::Response& res) {
    Player player;
    if (!Admit(req, res) || !Authorize(req, res, player)) return;
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Refuse(res, 400, "format", "the body is not a JSON object");
    if (!body.contains("name") || !body["name"].is_string() || !ValidName(body["name"].get<std::string>()))
        return Refuse(res, 400, "name", "a name is 1 to 16 letters, digits, spaces, '.', '_' or '-'");
    const std::string name = body["name"].get<std::string>();
    const StoreStatus st = m_store.Rename(player.id, name);
    if (st == StoreStatus::NameTaken) return Refuse(res, 409, "name-taken", "another player has this name");
    if (st != StoreStatus::Ok) return Refuse(res, 503, "busy", "the board's database cannot be reached");
    Answer(res, 200, {{"player", player.id}, {"name", name}});
}

void Api::CreateRun(const httplib::Request& req, httplib::Response& res) {
    Player player;
    if (!Admit(req, res) || !Authorize(req, res, player)) return;
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Refuse(res, 400, "format", "the body is not a JSON object");
    const std::string board = body.contains("board") && body["board"].is_string() ? body["board"].get<std::string>() : "";
    if (board != "daily" && board != "open")
        return Refuse(res, 400, "board", "\"board\" is \"daily\" or \"open\"");
    // Read once, so that the day and the issue time agree even when midnight passes during the
    // request.
    const long long now = NowMs();
    const std::string day = DayOf(now);
    unsigned seed = 0;
    if (board == "daily") {
        // Follows from the day, so daily runs of one day share a seed, while an open run draws its
        // own.
        seed = DailySeed(m_settings.secret, day);
    } else {
        std::uint32_t random = 0;
        if (!Crypto::RandomU32(random)) return Refuse(res, 503, "busy", "no random numbers to be had");
        seed = random;
    }
    Run run;
    if (m_store.CreateRun(player.id, board, seed, day, now, run) != StoreStatus::Ok)
        return Refuse(res, 503, "busy", "the board's database cannot be reached");
    Answer(res, 201,
           {{"run", run.id}, {"board", run.board}, {"seed", run.seed}, {"day", run.day}, {"ranked", run.ranked},
            {"issued", InstantText(run.issuedMs)}});
}

// Runs its checks from cheap to dear: ownership, size, expiry, an earlier replay, the header's
// seed and the encoding all come before a verifier is taken. Only a replay that is Verified
// reaches Store::Submit.
void Api::SubmitReplay(const httplib::Request& req, httplib::Response& res) {
    Player player;
    if (!Admit(req, res) || !Authorize(req, res, player)) return;
    long long id = 0;
    Run run;
    if (!ParseId(req.matches[1], id)) return Refuse(res, 404, "not-found", "no such run");
    const StoreStatus found = m_store.FindRun(id, run);
    if (found == StoreStatus::Unavailable) return Refuse(res, 503, "busy", "the board's database cannot be reached");
    // Another player's run is no more to be found than one that does not exist.
    if (found != StoreStatus::Ok || run.player != player.id) return Refuse(res, 404, "not-found", "no such run");
    if (req.body.size() > kMaxReplayBody) return Refuse(res, 413, "too-large", "a replay is at most 256 KiB");
    // Taken before the verification, so that time spent waiting for a verifier cannot make a run
    // expire.
    const long long received = NowMs();
    long long dayStart = 0;
    ParseDay(run.day, dayStart);
    // With the default grace of one hour, a daily run lasts until an hour after its day ends. An
    // open run of 30 minutes gets 30 * 60000 = 1800000 ms from its issue; the LL keeps that
    // product in 64 bits. A replay received exactly at the limit is still in time.
    const long long expires = run.board == "daily" ? dayStart + kDayMs + m_settings.dailyGraceMs
                                                   : run.issuedMs + m_settings.openRunMinutes * 60000LL;
    if (received > expires)
        return Refuse(res, 410, "expired", "the run expired at " + InstantText(expires) + "; start another");
    std::string kept;
    // Spares the verifier another replay of a finished run. Two requests can still both pass here,
    // which is why the Twice status of Submit is handled further down.
    const StoreStatus had = m_store.ReplayText(run.id, kept);
    if (had == StoreStatus::Ok) return Refuse(res, 409, "twice", "this run has its replay already");
    if (had == StoreStatus::Unavailable) return Refuse(res, 503, "busy", "the board's database cannot be reached");

    unsigned claimed = 0;
    if (HeaderSeed(req.body, claimed) && claimed != run.seed)
        return Refuse(res, 422, "seed",
                      "the replay plays seed " + std::to_string(claimed) + ", the run's is " +
                          std::to_string(run.seed));

    std::string why;
    if (const int line = FirstBadLine(req.body, why))
        return Refuse(res, 400, "format", "line " + std::to_string(line) + ": " + why + "; a replay is UTF-8 text");

    Verification v;
    // False means that no verdict was reached. Nothing has been stored by then, so the client can
    // send the same replay again.
    if (!m_pool.Verify(req.body, v)) return Refuse(res, 503, "busy", "every verifier is busy; try again shortly");
    m_metrics.Verification(KindName(v.kind), v.seconds);
    using Kind = Verification::Kind;
    if (v.kind == Kind::BadFile) return Refuse(res, 400, "format", v.message);
    if (v.kind == Kind::Verified || v.kind == Kind::Differs) {
        // Compared before the Differs branch, so a replay of another run is reported as a seed
        // mismatch and not by whichever claim failed.
        if (v.seed != run.seed)
            return Refuse(res, 422, "seed",
                          "the replay plays seed " + std::to_string(v.seed) + ", the run's is " +
                              std::to_string(run.seed));
        if (v.daily != 0)
            return Refuse(res, 400, "format", "a replay of a server's run says '# daily 0': its board is the run's");
    }
    if (v.kind == Kind::Differs) {
        if (v.check == "time-up") return Refuse(res, 422, "time-up", v.message);
        if (v.check == "score") return Refuse(res, 422, "score", v.message);
        // The digest or another claim of the file is false: the file itself is bad.
        return Refuse(res, 400, "format", v.message);
    }
    // These two are put down to the replay, as 422. Any other kind left over says nothing about it
    // and becomes a 503 that invites another try.
    if (v.kind == Kind::TimedOut || v.kind == Kind::Crashed)
        return Refuse(res, 422, "verify", v.message);
    if (v.kind != Kind::Verified)
        return Refuse(res, 503, "busy", "the replay could not be checked now; try again shortly");
    if (v.timeUpFrame <= 0) return Refuse(res, 422, "time-up", "the game does not reach its time-up");
    const long long gameMs = v.timeUpFrame * kFrameMs;
    const long long now = NowMs();
    // 3000 frames make 3000 * 34 = 102000 ms of play, so with the slack at least 100000 ms must
    // have passed since the issue. At 99999 ms the test reads 102000 > 101999 and the replay is
    // refused.
    if (m_settings.paceCheck && gameMs > now - run.issuedMs + kPaceSlackMs)
        return Refuse(res, 422, "pace",
                      "the game lasts " + std::to_string(gameMs / 1000) + " s, more than the time since the run was issued");
    Submitted out;
    // The score handed over is the verifier's, and the time is the one just used for the pace
    // check.
    const StoreStatus st = m_store.Submit(run, req.body, v.score, now, out);
    if (st == StoreStatus::Twice) return Refuse(res, 409, "twice", "this run has its replay already");
    if (st != StoreStatus::Ok) return Refuse(res, 503, "busy", "the board's database cannot be reached");
    json reply = {{"score", out.score}, {"replay", run.id}, {"ranked", run.ranked}};
    reply["rank"] = out.rank > 0 ? json(out.rank) : json(nullptr);
    reply["of"] = out.of;
    Answer(res, 200, reply);
}

void Api::SendBoard(const std::string& key, const httplib::Request& req, httplib::Response& res) {
    int limit = kDefaultLimit;
    if (req.has_param("limit")) {
        long long v = 0;
        // ParseId already refuses 0 and signs, so with the upper bound the limit is 1 to 100 and
        // fits an int.
        if (!ParseId(req.get_param_value("limit"), v) || v > kMostLimit)
            return Refuse(res, 400, "format", "limit is 1 to " + std::to_string(kMostLimit));
        limit = static_cast<int>(v);
    }
    long long around = 0;
    if (req.has_param("around") && !ParseId(req.get_param_value("around"), around))
        return Refuse(res, 400, "format", "around is a player's number");
    BoardPage page;
    if (m_store.Board(key, limit, around, page) != StoreStatus::Ok)
        return Refuse(res, 503, "busy", "the board's database cannot be reached");
    // Made an array up front: a plain json starts as null, and an empty board would then answer
    // null instead of [].
    json entries = json::array();
    for (const BoardEntry& e : page.entries)
        entries.push_back(
            {{"rank", e.rank}, {"name", e.name}, {"score", e.score}, {"at", InstantText(e.atMs)}, {"replay", e.replay}});
    Answer(res, 200, {{"entries", entries}, {"of", page.of}});
}

void Api::DailyBoard(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    const std::string day = req.matches[1];
    long long start = 0;
    if (!ParseDay(day, start)) return Refuse(res, 400, "format", "a day is YYYY-MM-DD, a real date");
    SendBoard(Store::DailyKey(day), req, res);
}

void Api::OpenBoard(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    const std::string period = req.has_param("period") ? req.get_param_value("period") : "week";
    if (period == "all") return SendBoard(Store::OpenAllKey(), req, res);
    if (period != "week") return Refuse(res, 400, "format", "period is week or all");
    SendBoard(Store::OpenWeekKey(IsoWeek(DayOf(NowMs()))), req, res);
}

// Goes through neither Admit nor the store: it shows that the process answers, not that the
// database does, and is not rate limited.
void Api::Health(const httplib::Request&, httplib::Response& res) { Answer(res, 200, {{"ok", true}}); }

void Api::MetricsText(const httplib::Request&, httplib::Response& res) {
    res.set_content(m_metrics.Text(), "text/plain; version=0.0.4");
}

void Api::GetReplay(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    long long id = 0;
    std::string text;
    // The id is the run's, as SubmitReplay returned it under "replay". There is no Authorize here:
    // replays are read without a secret.
    if (!ParseId(req.matches[1], id)) return Refuse(res, 404, "not-found", "no such replay");
    const StoreStatus st = m_store.ReplayText(id, text);
    if (st == StoreStatus::NotFound) return Refuse(res, 404, "not-found", "no such replay");
    if (st != StoreStatus::Ok) return Refuse(res, 503, "busy", "the board's database cannot be reached");
    res.status = 200;
    res.set_header("Content-Disposition", "inline; filename=\"tarvik-" + std::to_string(id) + ".replay\"");
    // The charset holds because SubmitReplay stores only text that passed FirstBadLine.
    res.set_content(text, "text/plain; charset=utf-8");
}

namespace {
// The route a request went to, as the metrics name it.
std::string RouteOf(const httplib::Request& req) {
    // The names form a fixed set, so the ids and days in paths do not each become a name of their
    // own. rfind(x, 0) == 0 tests for a prefix; "/api/" must come after the longer ones, which it
    // would swallow.
    const std::string& p = req.path;
    if (p == "/api/v1/players") return "players";
    if (p == "/api/v1/players/me") return "players_me";
    if (p == "/api/v1/runs") return "runs";
    if (p.rfind("/api/v1/runs/", 0) == 0) return "replay_submit";
    if (p.rfind("/api/v1/boards/daily/", 0) == 0) return "board_daily";
    if (p == "/api/v1/boards/open") return "board_open";
    if (p.rfind("/api/v1/replays/", 0) == 0) return "replay";
    if (p == "/healthz") return "healthz";
    if (p == "/metrics") return "metrics";
    if (p.rfind("/api/", 0) == 0) return "api_other";
    return "site";
}
}  // namespace

// The handlers set here capture this, so the Api must outlive the server's use of them.
void Api::Install(httplib::Server& s) {
    using Req = const httplib::Request&;
    using Res = httplib::Response&;
    using Handler = void (Api::*)(Req, Res);
    struct Route {
        const char* method;
        const char* path;
        Handler handler;
    };
    const Route routes[] = {
        {"POST", "/api/v1/players", &Api::CreatePlayer},
        {"PATCH", "/api/v1/players/me", &Api::RenamePlayer},
        {"POST", "/api/v1/runs", &Api::CreateRun},
        {"POST", R"(/api/v1/runs/([^/]+)/replay)", &Api::SubmitReplay},
        {"GET", R"(/api/v1/boards/daily/([^/]+))", &Api::DailyBoard},
        {"GET", "/api/v1/boards/open", &Api::OpenBoard},
        {"GET", R"(/api/v1/replays/([^/]+))", &Api::GetReplay},
        {"GET", "/healthz", &Api::Health},
        {"GET", "/metrics", &Api::MetricsText},
    };
    // Each route's path with the methods it takes: the library answers a
    // known path asked with another method as if the path were unknown.
    auto methods = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    for (const Route& route : routes) {
        const Handler handler = route.handler;
        const auto call = [this, handler](Req q, Res r) { (this->*handler)(q, r); };
        const std::string method = route.method;
        if (method == "POST")
            s.Post(route.path, call);
        else if (method == "PATCH")
            s.Patch(route.path, call);
        else
            s.Get(route.path, call);
        methods->emplace_back(route.path, method == "GET" ? "GET, HEAD" : method);
    }
    const std::string site = m_settings.siteFolder;
    // Added last, since the library tries handlers in the order they were added and this pattern
    // also matches /healthz and /metrics. The lookahead leaves /api/ paths out, so a mistyped one
    // gets the JSON 404 below.
    if (!site.empty()) s.Get(R"(/(?!api/).*)", [site](Req q, Res r) { ServeSiteFile(site, q, r); });
    // Refusals made by the library itself (no route, a body too large, a
    // header too long) get the same shape as the API's own.
    s.set_error_handler(httplib::Server::HandlerWithResponse([this, methods](Req q, Res r) {
        // A body means that a handler has already written its answer, which is left as it is.
        if (!r.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        switch (r.status) {
            case 413: Refuse(r, 413, "too-large", "a request body is at most 256 KiB"); break;
            case 404: {
                // GET /api/v1/players, for example, arrives as a 404; the path fits the first
                // route, allow becomes "POST", and the answer turns into a 405. A path that fits
                // no route stays a 404.
                std::string allow;
                for (const auto& m : *methods)
                    if (PathFits(m.first, q.path)) allow += (allow.empty() ? "" : ", ") + m.second;
                if (allow.empty()) {
                    Refuse(r, 404, "not-found", "no such resource: " + q.path);
                } else {
                    Refuse(r, 405, "method", q.path + " takes " + allow + ", not " + q.method);
                    r.set_header("Allow", allow);
                }
                break;
            }
            case 405: Refuse(r, 405, "method", "this resource takes another method"); break;
            case 414: Refuse(r, 414, "too-large", "the request line is too long"); break;
            default: Refuse(r, r.status, "format", "the request could not be read"); break;
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    // The library bounds a body by its Content-Length alone: one sent in
    // chunks would be read whole, however large, before any route saw it.
    // No client of the board needs chunks, so such a body is refused unread.
    s.set_pre_routing_handler([this](Req q, Res r) {
        if (!q.has_header("Transfer-Encoding")) return httplib::Server::HandlerResponse::Unhandled;
        Refuse(r, 411, "too-large", "send the body with its Content-Length (at most 256 KiB), not in chunks");
        // The rest of the body may still be on its way, so the client is told not to send another
        // request behind it.
        r.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    // Counts by route and final status, whereas Refuse counts by check, so a refused request shows
    // up in both.
    s.set_logger([this](Req q, const httplib::Response& r) { m_metrics.Request(RouteOf(q), r.status); });
}
