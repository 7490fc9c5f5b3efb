// SPDX-License-Identifier: Zlib
// Replay.cpp: writing and reading replay files.
#include "core/Replay.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "core/DailySeed.h"
#include "core/GameRun.h"  // kGameFramePeriodMs
#include "game/Layout.h"   // COURT_COUNT
#include "game/TarvikGame.h"

namespace {

using Osp::Host::InputEvent;
using Osp::Host::InputKind;

// Turns a recorded game into text and back. FormatReplay writes the header, digest and seed ahead
// of the input events; ParseReplay takes such text through the magic line, the header, the script
// and a limit on the game's length, and hands over a replay only when all of them pass. Both sides
// share ReplayDigest, and a digest that differs is reported through a flag of its own, not as a
// parse error. LoadReplay puts the bounded file read in front of the parse.
const char* const kMagic = "# tarvik replay 2";
const char* const kMagicFormat1 = "# tarvik replay 1";
// The most passes through the hoop counted for one shot: a ball can come
// back through it, but four clean passes by one ball are far beyond play.
constexpr int kMostPassesPerShot = 4;
// The header keys, each required once; the seed is the script's own line.
const char* const kKeys[] = {"version", "date", "court", "daily", "frames", "score", "digest"};

// Leading zeros are kept, so 255 becomes 00000000000000ff: digests are compared as text and need
// one fixed spelling.
std::string Hex64(unsigned long long v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", v);
    return text;
}

// Leaves value alone on failure. The bounds passed must fit an int, or the narrowing below would
// change the number.
bool Number(const std::string& text, long long lo, long long hi, int& value) {
    long long v = 0;
    if (!Osp::Host::ParseDecimal(text, lo, hi, v)) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

#ifndef TARVIK_VERSION_NUMBER
#error "the build gives the program's version number"
#endif
int ProgramVersion() { return TARVIK_VERSION_NUMBER; }

// A last part of zero is dropped: 10203 reads 1.2.3, while 10200 reads 1.2.
std::string VersionText(int version) {
    std::string text = std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100);
    if (version % 100) text += "." + std::to_string(version % 100);
    return text;
}

// Reverses VersionText: 1.2 gives 10200 and 1.2.3 gives 10203. Each part is held to 0 to 99 so
// that it cannot spill into its neighbour's two digits; a part outside that range, an empty part
// or a lone number gives -1.
int VersionNumber(const std::string& text) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    std::size_t at = 0;
    while (count < 3) {
        std::size_t dot = text.find('.', at);
        const std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        if (!Number(part, 0, 99, parts[count])) return -1;
        ++count;
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    if (count < 2 || text.find('.', at) != std::string::npos) return -1;
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

// An upper bound, not an estimate. It supposes that the clock starts as late as the last event and
// that every release earns the most bonus time, so ten releases add forty clean bonuses.
int LatestPossibleTimeUp(const std::vector<InputEvent>& events) {
    long long lastFrame = 0, releases = 0;
    for (const InputEvent& e : events) {
        lastFrame = std::max<long long>(lastFrame, e.frame);
        if (e.kind == InputKind::Release) ++releases;
    }
    // No release, no shot: the clock never starts and the time never runs out.
    if (releases == 0) return 0;
    const long long playMs = GAME_LENGTH_MS + releases * kMostPassesPerShot * CLEAN_BONUS_MS;
    // The division drops a part frame, which the two extra frames more than make up for.
    const long long latest = lastFrame + playMs / kGameFramePeriodMs + 2;
    // The sums are done in long long and capped here, so the result fits an int even for a very
    // long script.
    return static_cast<int>(std::min<long long>(latest, Osp::Host::kMaxScriptFrame));
}

// Gives the day as yyyymmdd, so 2025-03-04T05:06:07Z yields 20250304. Zero can stand for failure
// because no real day has that number.
int DayOfMoment(const std::string& moment) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    char tail = 0;
    if (moment.size() != 20 || moment[4] != '-' || moment[7] != '-' || moment[10] != 'T' || moment[13] != ':' ||
        moment[16] != ':' || moment[19] != 'Z')
        return 0;
    // These are the places between the separators. They are checked one by one because sscanf
    // would also take a sign or a blank where a digit belongs.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (moment[i] < '0' || moment[i] > '9') return 0;
    // Six numbers and the closing letter make the seven conversions.
    if (std::sscanf(moment.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 7) return 0;
    const int day = y * 10000 + mo * 100 + d;
    // IsRealDay refuses days such as February 30, which the digit checks let through.
    if (!IsRealDay(day) || h > 23 || mi > 59 || sec > 59) return 0;
    return day;
}

// Hashes the values spelled out afresh, not the file's own bytes, so extra spacing between a
// header key and its value makes no difference. The wording and order of this text belong to the
// format: changing either makes the digests of existing files differ.
std::string ReplayDigest(const Replay& r) {
    std::string text = "seed " + std::to_string(r.seed) + "\ncourt " + std::to_string(r.court) + "\nframes " +
                       std::to_string(r.frames) + "\n";
    // The first format's digest leaves these four values out; hashing them there too would make
    // its files mismatch.
    if (r.format >= 2)
        text += "version " + r.version + "\ndate " + r.date + "\ndaily " + std::to_string(r.daily) + "\nscore " +
                std::to_string(r.score) + "\n";
    for (const InputEvent& e : r.events) text += Osp::Host::FormatInputEvent(e) + "\n";
    unsigned long long hash = 14695981039346656037ull;
    // The characters are taken as unsigned so that bytes above 127 hash alike whether or not plain
    // char is signed. The product is meant to wrap at 64 bits.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return Hex64(hash);
}

std::string FormatReplay(const Replay& r) {
    // A file of the first format is written only to test that it still reads.
    std::string out = std::string(r.format == 1 ? kMagicFormat1 : kMagic) + "\n";
    out += "# version " + r.version + "\n";
    out += "# date " + r.date + "\n";
    out += "# court " + std::to_string(r.court) + "\n";
    out += "# daily " + std::to_string(r.daily) + "\n";
    out += "# frames " + std::to_string(r.frames) + "\n";
    out += "# score " + std::to_string(r.score) + "\n";
    out += "# digest " + ReplayDigest(r) + "\n";
    // The seed has to close the header: ParseReplay stops collecting keys at this line, so a key
    // written after it would be reported as missing.
    out += "# seed " + std::to_string(r.seed) + "\n";
    for (const InputEvent& e : r.events) out += Osp::Host::FormatInputEvent(e) + "\n";
    return out;
}

// On failure error says why, and replay and digestOk keep what they held. True means only that the
// text is well formed, so the caller must still look at digestOk.
bool ParseReplay(const std::string& text, Replay& replay, bool& digestOk, std::string& error) {
    std::istringstream in(text);
    std::string line;
    if (std::getline(in, line) && !line.empty() && line.back() == '\r') line.pop_back();
    const int format = line == kMagic ? 2 : line == kMagicFormat1 ? 1 : 0;
    if (format == 0) {
        error = "line 1: not a Tarvik replay (expected '" + std::string(kMagic) + "')";
        return false;
    }
    // The digest of the current format covers every line it writes; any
    // other comment (a "# note I scored 99999") would be read as part of the
    // file without anything to prove it, so it is refused. A file of the
    // first format keeps the old rule: other comments are ignored.
    if (format >= 2) {
        std::istringstream all(text);
        std::string each;
        std::getline(all, each);
        // The first line is already consumed, so counting starts at 2 and the message names the
        // line as an editor shows it.
        for (int at = 2; std::getline(all, each); ++at) {
            if (each.rfind("#", 0) != 0) continue;
            // A comment with no blank after its # yields an empty key and is therefore refused.
            std::istringstream words(each.rfind("# ", 0) == 0 ? each.substr(2) : std::string());
            std::string key;
            words >> key;
            bool known = key == "seed";
            for (const char* k : kKeys) known = known || key == k;
            if (!known) {
                error = "line " + std::to_string(at) + ": " + Osp::Host::QuoteOutside(each) +
                        " is no line of a replay; every line of its header is under the digest";
                return false;
            }
        }
    }
    std::map<std::string, std::string> header;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# ", 0) != 0) break;
        std::istringstream words(line.substr(2));
        std::string key, value, extra;
        words >> key >> value;
        // The seed is left to ParseScript, which reads it below.
        if (key == "seed") break;
        bool known = false;
        for (const char* k : kKeys) known = known || key == k;
        if (!known) continue;  // other comments are allowed, and ignored
        if (value.empty() || (words >> extra)) {
            error = "line " + std::to_string(number) + ": expected one value after '# " + key + "'";
            return false;
        }
        // Without this check a second value would silently replace the first.
        if (header.count(key)) {
            error = "line " + std::to_string(number) + ": '# " + key + "' given twice";
            return false;
        }
        header[key] = value;
    }
    for (const char* k : kKeys)
        if (!header.count(k)) {
            error = std::string("the header has no '# ") + k + "' line";
            return false;
        }
    Replay r;
    r.format = format;
    r.version = header["version"];
    r.date = header["date"];
    if (r.version.size() > 16 || r.date.size() > 32) {
        error = "the version or date in the header is too long";
        return false;
    }
    // Only the current format demands a real moment; a first-format date may be any single word
    // within the length limit above.
    if (format >= 2 && DayOfMoment(r.date) == 0) {
        error = "the date must be a UTC moment as yyyy-mm-ddThh:mm:ssZ, got " + Osp::Host::QuoteOutside(r.date);
        return false;
    }
    if (!Number(header["court"], 0, COURT_COUNT - 1, r.court)) {
        error = "the court must be 0 to " + std::to_string(COURT_COUNT - 1) + ", got '" + header["court"] + "'";
        return false;
    }
    if (!Number(header["daily"], 0, 99991231, r.daily)) {
        error = "the daily day must be 0 or a date as yyyymmdd, got '" + header["daily"] + "'";
        return false;
    }
    if (!Number(header["frames"], 1, Osp::Host::kMaxScriptFrame, r.frames)) {
        error = "the frames must be 1 to " + std::to_string(Osp::Host::kMaxScriptFrame) + ", got '" + header["frames"] + "'";
        return false;
    }
    if (!Number(header["score"], 0, 2147483647LL, r.score)) {
        error = "the score must be a whole number from 0 to 2147483647, got '" + header["score"] + "'";
        return false;
    }
    // The script parser gets the whole text again, header included, because the seed line is one
    // of its own.
    std::istringstream script(text);
    Osp::Host::Script parsed;
    if (!Osp::Host::ParseScript(script, parsed, error)) return false;
    if (!parsed.hasSeed) {
        error = "the script has no '# seed' line";
        return false;
    }
    // Only the last event is looked at, which relies on the events being in frame order.
    if (!parsed.events.empty() && parsed.events.back().frame > r.frames) {
        error = "an event comes at frame " + std::to_string(parsed.events.back().frame) + ", after the time-up at frame " +
                std::to_string(r.frames);
        return false;
    }
    // With no release the limit is 0, and since frames is at least 1 such a script is always
    // refused.
    const int latest = LatestPossibleTimeUp(parsed.events);
    if (r.frames > latest) {
        error = latest == 0 ? "the script shoots no ball, so its time never runs out; it cannot end at frame " +
                                  std::to_string(r.frames)
                            : "no game of this script can last until frame " + std::to_string(r.frames) +
                                  " (at most " + std::to_string(latest) + ")";
        return false;
    }
    r.seed = parsed.seed;
    r.events = std::move(parsed.events);
    // The seed and events must be in place before this, as the digest covers them.
    digestOk = ReplayDigest(r) == header["digest"];
    replay = std::move(r);
    return true;
}

bool ReadReplayText(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // Room for one byte beyond the limit lets an oversized file be told from one exactly at it,
    // without reading the rest.
    text.assign(static_cast<std::size_t>(kMaxReplayBytes) + 1, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early, which is the normal case; the count of bytes got trims
    // the padding, which would otherwise trip the zero byte check.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (static_cast<long>(text.size()) > kMaxReplayBytes) {
        error = path + " is larger than " + std::to_string(kMaxReplayBytes) + " bytes; no replay is that long";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = path + " holds a zero byte; a replay is text";
        return false;
    }
    return true;
}

// The parse runs only if the read succeeded, so error comes from whichever step failed first.
bool LoadReplay(const std::string& path, Replay& replay, bool& digestOk, std::string& error) {
    std::string text;
    return ReadReplayText(path, text, error) && ParseReplay(text, replay, digestOk, error);
}
