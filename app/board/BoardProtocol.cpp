// SPDX-License-Identifier: Zlib
// BoardProtocol.cpp: the API's bodies, parsed with nlohmann-json, and the
// player's words for its answers.
#include "app/board/BoardProtocol.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>

namespace Board {

namespace {

using nlohmann::json;

// Parses text as a JSON object; false (and why) for anything else.
bool Object(const std::string& body, json& out, std::string& error) {
    // The third argument turns exceptions off, so malformed text gives a discarded value to test
    // here instead of a throw. An array or a bare number parses but is refused too, because the
    // callers look fields up by key.
    out = json::parse(body, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        error = "the answer is not a JSON object";
        return false;
    }
    return true;
}

// A missing key and a value of another type fail alike, with the key named in the reason. out is
// written only on success.
bool Text(const json& object, const char* key, std::string& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        error = std::string("the answer has no text \"") + key + "\"";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// A whole number in [low, high]; JSON floats that are whole numbers count.
bool Whole(const json& value, long long low, long long high, long long& out) {
    if (value.is_number_integer()) {
        // The library keeps non-negative parsed integers as unsigned. They are compared with high
        // before the cast, since 9223372036854775808 would come out negative as a long long. This
        // needs high itself to be non-negative.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(high)) return false;
            out = static_cast<long long>(u);
        } else {
            out = value.get<long long>();
        }
        return out >= low && out <= high;
    }
    return false;
}

// out can already hold the out-of-range value when this returns false, so a caller may use it only
// after true.
bool Number(const json& object, const char* key, long long low, long long high, long long& out,
            std::string& error) {
    const auto it = object.find(key);
    if (it == object.end() || !Whole(*it, low, high, out)) {
        error = std::string("the answer has no whole number \"") + key + "\" in range";
        return false;
    }
    return true;
}

// Text, or a number written as it is (an id may be either).
bool Id(const json& object, const char* key, std::string& out, std::string& error) {
    const auto it = object.find(key);
    // 42 becomes "42", so the rest of the program handles ids as text only. Other values go to
    // Text, which accepts a string and refuses the rest.
    if (it != object.end() && it->is_number_integer()) {
        out = it->dump();
        return true;
    }
    return Text(object, key, out, error);
}

// Kept below 2147483647, so that ranks and totals checked against it fit the int they are cast to.
constexpr long long kMostPlayers = 2000000000LL;

}  // namespace

// The status alone decides the outcome; the body only adds check and error. A body that is not
// JSON is therefore no failure here, and those two fields just stay unfilled from it.
Answer ReadAnswer(int status, const std::string& body, int retryAfterSeconds) {
    Answer answer;
    answer.status = status;
    answer.body = body;
    answer.retryAfterSeconds = retryAfterSeconds;
    const json parsed = json::parse(body, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        if (const auto it = parsed.find("check"); it != parsed.end() && it->is_string()) answer.check = *it;
        if (const auto it = parsed.find("error"); it != parsed.end() && it->is_string()) answer.error = *it;
    }
    if (status >= 200 && status < 300) {
        // The order of the tests matters: 429 has to be caught before the general 400 branch, or a
        // request worth repeating would count as refused.
        answer.outcome = Outcome::Ok;
    } else if (status == 429 || status >= 500) {
        // Too many requests, busy, or broken for now: the same request may
        // well go through later.
        answer.outcome = Outcome::Busy;
        // The server's own check wins. Without one, 429 gives "rate" and 503 gives "busy".
        if (answer.check.empty()) answer.check = status == 429 ? "rate" : "busy";
    } else if (status >= 400) {
        answer.outcome = Outcome::Refused;
    } else {
        // Reached by anything below 200 and by 300 to 399, so a redirect ends up here. The text
        // replaces any error read from the body.
        answer.outcome = Outcome::Unreachable;
        answer.error = "an unexpected HTTP status " + std::to_string(status);
    }
    return answer;
}

// dump() escapes quotes and backslashes in the name, but throws on text that is not valid UTF-8.
std::string NameBody(const std::string& name) { return json{{"name", name}}.dump(); }
std::string RunBody(const std::string& board) { return json{{"board", board}}.dump(); }

bool ParsePlayer(const std::string& body, Player& player, std::string& error) {
    json o;
    Player p;
    if (!Object(body, o, error) || !Id(o, "player", p.id, error) || !Text(o, "name", p.name, error)) return false;
    // A rename answers without a secret: the one kept stays.
    if (o.contains("secret") && !Text(o, "secret", p.secret, error)) return false;
    // Copied only once every field has passed, so a failed parse leaves the caller's player as it
    // was. The other parsers below work the same way.
    player = p;
    return true;
}

bool ParseRun(const std::string& body, Run& run, std::string& error) {
    json o;
    Run r;
    long long seed = 0;
    if (!Object(body, o, error) || !Id(o, "run", r.id, error) || !Text(o, "board", r.board, error) ||
        !Text(o, "day", r.day, error))
        return false;
    const auto s = o.find("seed");
    bool seedOk = s != o.end() && Whole(*s, 0, 4294967295LL, seed);
    // A seed may also come as decimal text. Allowing digits only keeps out "-1", which stoull
    // would wrap to a huge value, and ten digits at most cannot overflow it. "4294967296" has ten
    // digits and fails the last test.
    if (!seedOk && s != o.end() && s->is_string()) {
        const std::string t = *s;
        seedOk = !t.empty() && t.size() <= 10 && t.find_first_not_of("0123456789") == std::string::npos &&
                 std::stoull(t) <= 4294967295ULL;
        if (seedOk) seed = static_cast<long long>(std::stoull(t));
    }
    if (!seedOk) {
        error = "the answer has no seed from 0 to 4294967295";
        return false;
    }
    // BoardPlay files every board but "daily" under open, so an unknown name let through would be
    // played as an open run.
    if (r.board != "daily" && r.board != "open") {
        error = "the answer's board is neither daily nor open";
        return false;
    }
    r.seed = static_cast<unsigned>(seed);
    // ranked and issued are optional: if absent or of another type, they keep Run's defaults and
    // the answer still counts.
    if (const auto it = o.find("ranked"); it != o.end() && it->is_boolean()) r.ranked = *it;
    if (const auto it = o.find("issued"); it != o.end() && it->is_string()) r.issued = *it;
    run = r;
    return true;
}

bool ParsePlacing(const std::string& body, Placing& placing, std::string& error) {
    json o;
    Placing p;
    long long score = 0, rank = 0, of = 0;
    if (!Object(body, o, error) || !Number(o, "score", 0, 1000000000LL, score, error)) return false;
    p.score = int(score);
    // A practice run is not ranked: rank null (or absent).
    const auto r = o.find("rank");
    if (r != o.end() && !r->is_null()) {
        // rank is read first because it is the lower bound for of: rank 5 of 3 is refused.
        if (!Number(o, "rank", 1, kMostPlayers, rank, error) || !Number(o, "of", rank, kMostPlayers, of, error))
            return false;
        p.rank = int(rank);
        p.of = int(of);
    }
    if (const auto it = o.find("replay"); it != o.end() && (it->is_string() || it->is_number_integer()))
        p.replay = it->is_string() ? it->get<std::string>() : it->dump();
    placing = p;
    return true;
}

bool ParsePage(const std::string& body, Page& page, std::string& error) {
    json o;
    if (!Object(body, o, error)) return false;
    const auto list = o.find("entries");
    if (list == o.end() || !list->is_array()) {
        error = "the answer has no list \"entries\"";
        return false;
    }
    Page p;
    long long of = 0;
    if (!Number(o, "of", 0, kMostPlayers, of, error)) return false;
    p.of = int(of);
    // One bad entry refuses the whole page, while an empty list is accepted.
    for (const json& e : *list) {
        if (!e.is_object()) {
            error = "an entry is not an object";
            return false;
        }
        Entry entry;
        long long rank = 0, score = 0;
        if (!Number(e, "rank", 1, kMostPlayers, rank, error) || !Text(e, "name", entry.name, error) ||
            !Number(e, "score", 0, 1000000000LL, score, error) || !Id(e, "replay", entry.replay, error))
            return false;
        entry.rank = int(rank);
        entry.score = int(score);
        if (const auto it = e.find("at"); it != e.end() && it->is_string()) entry.at = *it;
        p.entries.push_back(entry);
    }
    page = p;
    return true;
}

bool IsValidName(const std::string& name) {
    // The length is in bytes, and the loop admits ASCII only, so an accented letter is refused.
    if (name.empty() || name.size() > 16) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string Encoded(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // unsigned char keeps bytes above 127 positive for the shift and table index below. A space
    // becomes %20 and a slash %2F.
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Grouped(int number) {
    // Widened before negating, since the lowest int has no positive int counterpart.
    std::string digits = std::to_string(number < 0 ? -static_cast<long long>(number) : number);
    // Works from the right so earlier positions stay valid: 1234567 becomes 1234,567, then
    // 1,234,567. With three digits or fewer the loop does not run.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return number < 0 ? "-" + digits : digits;
}

std::string PlacingText(const std::string& board, const Placing& placing) {
    // A rank of zero or less means unranked, so the score is shown instead. Otherwise rank 3 of
    // 1204 on daily reads "DAILY RANK 3 OF 1,204".
    if (placing.rank <= 0) return "SCORE " + Grouped(placing.score) + ": PRACTICE, NOT RANKED";
    return std::string(board == "daily" ? "DAILY RANK " : "BOARD RANK ") + Grouped(placing.rank) + " OF " +
           Grouped(placing.of);
}

std::string RefusalText(const std::string& check) {
    static const std::map<std::string, std::string> kWords = {
        {"seed", "not on the board: the game was not played on the board's spots"},
        {"time-up", "not on the board: the game did not end as the board replays it"},
        {"score", "not on the board: the board's replay scored differently"},
        {"twice", "already on the board"},
        {"pace", "not on the board: played faster than the clock allows"},
        {"expired", "not on the board: the game took too long to send"},
        {"format", "not on the board: the replay could not be read"},
        {"verify", "not on the board: the board could not check the game"},
        {"too-large", "not on the board: the replay is too large"},
        {"auth", "not on the board: the board does not know this player"},
        {"not-found", "not on the board: the board does not know this game"},
        {"name", "that name is not allowed"},
        {"name-taken", "that name is taken"},
    };
    const auto it = kWords.find(check);
    // A check with no entry, or an empty one, gets the general words, so the player always sees
    // some reason.
    return it != kWords.end() ? it->second : "not on the board: the board refused the game";
}

}  // namespace Board
