// SPDX-License-Identifier: Zlib
// StoreRetry.h: the store's writes that found the file held by another
// process. A write offered inside a frame (the best at time-up, a finished
// game, the court) waits at most kFrameWaitMs for the file; when it is still
// busy, the write is kept here and tried again, at most one try every
// kRetryEveryMs, until it goes in or the run ends. Nothing is lost quietly:
// what could not be stored by the end is said, and the caller fails the run.
// A write that failed outright waits the same way, with its reason.
// All calls come from the one thread that runs the game.
#pragma once

#include <functional>
#include <string>

namespace StoreRetry {

// A frame's store call waits this long for another's lock: a few of them
// still leave the frame far inside its 34 ms.
constexpr int kFrameWaitMs = 8;
// A pending write is tried again no more often than this.
constexpr int kRetryEveryMs = 100;
// At the end of the run the pending writes wait up to this long, together.
constexpr int kFinalWaitMs = 3000;

enum class Outcome { Stored, Busy, Failed };

// The key of the best score's write, for whoever shows that it waits.
constexpr const char kBestScoreKey[] = "best score";

// Keeps a write to try again; key names it, and a later write of the same
// key replaces it (a higher best, the court chosen last). what is said if
// it is lost.
// A write that failed for another reason than a busy file (a full disk, a
// read-only mount, a folder in the file's place) is kept the same way, with
// failure its reason: the fault may be mended while the game runs.
void Keep(const std::string& key, const std::string& what, std::function<Outcome(int waitMs)> write,
          const std::string& failure = std::string());
// Why the write of key last failed, when it waits because of a failure
// rather than a busy file; empty otherwise.
std::string FailureOf(const std::string& key);
// Whether a write of key is waiting.
bool IsPending(const std::string& key);
// Whether any write is waiting.
bool AnyPending();
// Called once a frame: tries the oldest pending write when kRetryEveryMs
// have passed since the last try.
void RetryPending();
// At the end of the run: tries every pending write once more, waiting up to
// kFinalWaitMs in all; says on stderr ("db: ...") each write that is lost.
// True when nothing was lost.
bool FinishPending();
// Drops every pending write unsaid, and whatever the store kept to answer
// while the file is busy (tests, a change of data folder).
void Forget();
// Counts the calls of Forget: what was kept under another count is stale.
unsigned Generation();

}  // namespace StoreRetry
