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
// The digest is FNV-1a (64 bits) of the seed, court, frames and every event
// line, so that a changed line is told apart from a changed claim.
#pragma once

#include <string>
#include <vector>

#include "HistoryDb.h"
#include "HostScript.h"

struct Replay {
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
std::string FormatReplay(const Replay& replay);
// Reads a replay from untrusted text: every header line once and in range,
// the script checked line by line as --input checks it, every event at or
// before the time-up frame. False with a message naming the line otherwise.
// digestOk says whether the script matches the digest in the header.
bool ParseReplay(const std::string& text, Replay& replay, bool& digestOk, std::string& error);
// As ParseReplay, from a file no larger than kMaxReplayBytes.
bool LoadReplay(const std::string& path, Replay& replay, bool& digestOk, std::string& error);

// A kept game and its events as a replay; false when an event is not one
// the script format knows (a damaged row).
bool ReplayFromHistory(const HistoryGame& game, const std::vector<HistoryEvent>& events, Replay& replay);
std::string VersionText(int version);
