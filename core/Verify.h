// SPDX-License-Identifier: Zlib
// Verify.h: a replay played again with the game's rules, and the verdict.
// The game runs from the file's seed and court with no demo, up to its
// claimed time-up frame and a small margin; it is verified only when it
// runs out of time at the claimed frame with the claimed score, the file
// matches its digest, its version is one this program replays alike and a
// daily claim's seed is that day's. Nothing is opened but the resources:
// the best score and the court live in memory, and no sound device starts.
//
// Not reentrant (the game keeps process-wide state): one verification at a
// time per process.
#pragma once

#include <string>
#include <vector>

#include "core/Replay.h"

struct VerifyOptions {
    std::string resFolder;  // the game's res/ folder; empty: the one the program already uses
    bool draw = false;      // draw every frame's picture, as a player would see it
};

struct VerifyOutcome {
    enum class Kind { Verified, BadFile, Differs, Failed, Interrupted };
    Kind kind = Kind::Failed;
    // When not Verified: "format" (unreadable or ill-formed: the message
    // names the line), "digest", "claim" (an impossible or false claim of
    // the header: its version or its daily day), "time-up", "score"; for
    // Failed "run", for Interrupted "stopped".
    std::string check;
    std::string message;  // a sentence for a person (the first failed check's)
    Replay replay;        // the file as parsed; valid unless BadFile
    int timeUpFrame = 0;  // the frame the replayed game ran out of time, 0 if it did not
    int score = 0;        // the replayed score
    // Every failed check's sentence, in the order checked (Differs).
    std::vector<std::string> failures;
    int stopSignal = 0;   // the signal that interrupted it (Interrupted)
};

VerifyOutcome VerifyReplayText(const std::string& text, const VerifyOptions& options);

// The replay a player's program makes of a game: the script played from the
// seed on the court (no picture) up to lastFrame, its time-up frame and score
// as played, the events up to the time-up, this program's version and the
// given start (UTC, "2025-03-04T05:06:07Z"). False when the time never ran
// out by lastFrame. For tests and tools that need games which verify.
bool RecordReplay(unsigned seed, int court, const std::vector<Osp::Host::InputEvent>& script, int lastFrame,
                  const std::string& date, Replay& replay);
