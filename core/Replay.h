// SPDX-License-Identifier: Zlib
// Replay.h: a game as a standalone file. The file is an input script (every
// line the --input format takes, its `# seed` line included) with a header of
// comment lines before it:
//   # tarvik replay 1
//   # version 1.0
//   # date 2025-03-04T05:06:07Z
//   # court 2
//   # daily 20250304        (0 for an ordinary game)
//   # frames 2712           (the frame at which the time ran out)
//   # score 450             (the claim that replaying checks)
//   # digest 0123456789abcdef
//   # seed 1234
//   1 press 300 150
//   ...
// The digest is FNV-1a (64 bits) of every header line (version, date, court,
// daily, frames, score), the seed and every event line, so that no claim can
// be changed unseen. Files of format 1 (the first line "# tarvik replay 1")
// still read: their digest covers only the seed, court, frames and events,
// so their other header lines prove nothing.
#pragma once

#include <string>
#include <vector>

#include "host/HostScript.h"

struct Replay {
    int format = 2;       // 1: the digest leaves the header's claims out
    std::string version;  // the program's version that played it
    std::string date;     // when it started, UTC
    unsigned seed = 0;
    int court = 0;
    int daily = 0;
    int frames = 0;
    int score = 0;
    std::vector<Osp::Host::InputEvent> events;
};

// Files larger than this are refused unread: a 90-second game, even with a
// move on every frame, stays far below it.
constexpr long kMaxReplayBytes = 4L * 1024 * 1024;

std::string ReplayDigest(const Replay& replay);
// The yyyymmdd of a moment as the header writes it ("2025-03-04T05:06:07Z"),
// or 0 when it is not one (a day the calendar lacks included).
int DayOfMoment(const std::string& moment);

// Frames a replayed game may run past its claimed time-up before the check
// gives up on it (the time-up frame itself must match exactly).
constexpr int kReplayMarginFrames = 30;
// The last frame at which a replay's game could possibly run out of time:
// after its last input (and its first shot) at most the game's length plus
// a clean basket's bonus for each of up to four passes per shot, at the
// frame period. A claim beyond it is no game at all.
int LatestPossibleTimeUp(const std::vector<Osp::Host::InputEvent>& events);
// The version number of a header's version text ("1.0", "1.2.3"), or -1.
int VersionNumber(const std::string& text);
std::string FormatReplay(const Replay& replay);
// Reads a replay from untrusted text: every header line once and in range,
// the script checked line by line as --input checks it, every event at or
// before the time-up frame. False with a message naming the line otherwise.
// digestOk says whether the script matches the digest in the header.
bool ParseReplay(const std::string& text, Replay& replay, bool& digestOk, std::string& error);
// The text of a replay file: false with a message when it cannot be read,
// is larger than kMaxReplayBytes or holds a zero byte.
bool ReadReplayText(const std::string& path, std::string& text, std::string& error);
// As ParseReplay, from a file no larger than kMaxReplayBytes.
bool LoadReplay(const std::string& path, Replay& replay, bool& digestOk, std::string& error);

// "1.0" for 10000, "1.2.3" for 10203.
std::string VersionText(int version);
// This program's version number (major * 10000 + minor * 100 + patch), the
// one it writes into the history and the replays it makes.
int ProgramVersion();
// The oldest version whose games this one replays alike.
constexpr int kOldestReplayableVersion = 10000;
