// SPDX-License-Identifier: Zlib
// StoreRetry.cpp: the queue of writes waiting for a busy file.
#include "store/StoreRetry.h"

#include <chrono>
#include <deque>

#include "platform/OspLog.h"

namespace StoreRetry {
namespace {

struct Pending {
    std::string key;
    std::string what;
    std::function<Outcome(int)> write;
    std::string failure;  // why the last try failed, when it was no busy file
};

std::deque<Pending> g_pending;
constexpr int kFinalTryMs = 250;
std::chrono::steady_clock::time_point g_lastTry;

}  // namespace

void Keep(const std::string& key, const std::string& what, std::function<Outcome(int)> write,
          const std::string& failure) {
    for (Pending& p : g_pending) {
        if (p.key != key) continue;
        p.what = what;
        p.write = std::move(write);
        p.failure = failure;
        return;
    }
    if (g_pending.empty()) g_lastTry = std::chrono::steady_clock::now();
    g_pending.push_back({key, what, std::move(write), failure});
    if (failure.empty())
        Osp::Log::SayOnce("busy " + key, "db", "the file is busy (another copy of the game holds it), so this waits "
                          "and is tried again: %s", what.c_str());
    else
        Osp::Log::SayOnce("failed " + key, "db", "%s cannot be stored (%s): it is kept in memory and tried again",
                          what.c_str(), failure.c_str());
}

std::string FailureOf(const std::string& key) {
    for (const Pending& p : g_pending)
        if (p.key == key) return p.failure;
    return std::string();
}

bool IsPending(const std::string& key) {
    for (const Pending& p : g_pending)
        if (p.key == key) return true;
    return false;
}

bool AnyPending() { return !g_pending.empty(); }

void RetryPending() {
    if (g_pending.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - g_lastTry < std::chrono::milliseconds(kRetryEveryMs)) return;
    g_lastTry = now;
    // The write may keep itself again (a busy try), replacing this entry.
    Pending first = g_pending.front();
    const Outcome outcome = first.write(kFrameWaitMs);
    if (outcome == Outcome::Busy) return;
    for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
        if (it->key != first.key) continue;
        // A failure keeps waiting for the fault to be mended, at the back.
        if (outcome == Outcome::Failed && !it->failure.empty()) {
            Pending again = *it;
            g_pending.erase(it);
            g_pending.push_back(again);
            return;
        }
        g_pending.erase(it);
        break;
    }
    if (outcome == Outcome::Failed)
        Osp::Log::Say("db", "%s could not be stored", first.what.c_str());
}

bool FinishPending() {
    bool allStored = true;
    // One wait for all of them: a file held that long is held for good.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinalWaitMs);
    while (!g_pending.empty()) {
        Pending p = g_pending.front();
        g_pending.pop_front();
        // Tries of a usual busy wait each: a lock can change hands between
        // other copies many times over the whole wait.
        Outcome outcome = p.write(kFinalTryMs);
        while (outcome == Outcome::Busy && std::chrono::steady_clock::now() < giveUp) outcome = p.write(kFinalTryMs);
        if (outcome == Outcome::Stored) continue;
        allStored = false;
        if (p.failure.empty())
            Osp::Log::Say("db", "%s was not stored: the file stayed busy or failed until the run ended",
                          p.what.c_str());
        else
            Osp::Log::Say("db", "%s was not stored: %s", p.what.c_str(), p.failure.c_str());
    }
    return allStored;
}

unsigned g_generation = 0;

void Forget() {
    g_pending.clear();
    ++g_generation;
}

unsigned Generation() { return g_generation; }

}  // namespace StoreRetry
