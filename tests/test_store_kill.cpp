// SPDX-License-Identifier: Zlib
// The store killed in the middle of its writes: a helper program stores
// ever higher best scores and is killed with SIGKILL at a random moment,
// over and over. After every kill the store, opening the file its own way
// (rolling back what the kill left half done), must read a best no lower
// than before and no lower than any the helper saw stored; the file must
// then pass SQLite's integrity check with at most one row per type, and take
// a higher best. A helper that hangs fails the test instead of stalling it.
// The seed is fixed; TARVIK_KILL_SEED picks another.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/OspIo.h"
#include "store/ScoreDbManager.h"
#include "store/SettingsDb.h"
#include "tests/ChildProcess.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

constexpr int kKills = 200;
constexpr int kFreshInstallEvery = 20;  // runs that start with no file at all
// The kill comes after 0 to kMostWritesSeen stored bests and then a wait of
// up to about one write (a read, a commit with its syncs, a second commit),
// so that it falls anywhere in a write whatever the machine's speed.
constexpr int kMostWritesSeen = 2;
constexpr int kLongestWaitUs = 5000;
// Far more than the helper ever needs to start or to store a best.
constexpr std::chrono::milliseconds kHelperLimit(10000);

unsigned Seed() {
    const char* text = std::getenv("TARVIK_KILL_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261222u;
}

// One run of the helper: started, let store writesSeen bests, given waitUs
// more, then killed. lastStored is the last best it reported stored, or -1.
struct KilledRun {
    bool started = false;
    bool killed = false;
    int lastStored = -1;
};

KilledRun RunAndKill(const std::string& home, int firstScore, int writesSeen, int waitUs, const char* mode = nullptr) {
    KilledRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    std::vector<std::string> argv = {TARVIK_STORE_KILLER, home, std::to_string(firstScore)};
    if (mode) argv.push_back(mode);
    const pid_t pid = SpawnChild(argv, -1, out[1], -1);
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return run;
    }
    char byte = 0;
    run.started = ReadWithin(out[0], &byte, 1, kHelperLimit) && byte == 'S';
    int value = 0;
    for (int i = 0; run.started && i < writesSeen; ++i) {
        if (ReadWithin(out[0], &value, sizeof value, kHelperLimit)) run.lastStored = value;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
    kill(pid, SIGKILL);
    int status = 0;
    run.killed = WaitForChild(pid, kHelperLimit, status) && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    while (ReadWithin(out[0], &value, sizeof value, kHelperLimit)) run.lastStored = value;
    close(out[0]);
    return run;
}

TEST(StoreKillTest, AKillAtAnyMomentLeavesASoundFileAndNeverLowersTheBest) {
    ScopedHome home;
    const std::string file = home.Dir().File("Tarvik.Db");
    const unsigned seed = Seed();
    SCOPED_TRACE(::testing::Message() << "TARVIK_KILL_SEED=" << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> writesSeen(0, kMostWritesSeen);
    std::uniform_int_distribution<int> waitUs(0, kLongestWaitUs);

    int bestBefore = -1;  // -1: no best stored yet
    int killsInAWrite = 0;  // kills that left a journal to roll back
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE(::testing::Message() << "kill " << i);
        if (i % kFreshInstallEvery == 0) {
            Osp::Io::Database::Delete(L"/Home/Tarvik.Db");
            bestBefore = -1;
        }
        const int first = bestBefore < 0 ? 25 : bestBefore + 25;
        const int seen = writesSeen(random);
        const KilledRun run = RunAndKill(home.Dir().Path(), first, seen, waitUs(random));
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.killed);
        if (PathExists(file + "-journal")) ++killsInAWrite;

        // The store's own open comes first: a raw connection would roll
        // back a hot journal itself and hide a store that cannot.
        int best = -1;
        const bool fileLeft = PathExists(file);
        if (fileLeft) {
            int read = -1;
            if (ScoreDbManager::GetHighestScore(read)) best = read;
            RawDb raw(file);
            ASSERT_TRUE(raw.IsOpen());
            ASSERT_EQ(raw.QueryText("PRAGMA integrity_check"), "ok");
            const bool hasTable = raw.QueryInt("SELECT count(*) FROM sqlite_master WHERE name = 'Score'") == 1;
            if (hasTable) {
                EXPECT_LE(raw.QueryInt("SELECT count(*) FROM Score WHERE type = 1"), 1);
                EXPECT_LE(raw.QueryInt("SELECT count(*) FROM Score WHERE type = 2"), 1);
                EXPECT_EQ(raw.QueryInt("SELECT value FROM Score WHERE type = 1", -1), best);
            }
        }
        EXPECT_GE(best, bestBefore) << "the stored best went down";
        EXPECT_GE(best, run.lastStored) << "a best reported stored was lost";
        if (best != bestBefore) {
            EXPECT_EQ((best - first) % 25, 0) << "a best nobody wrote: " << best;
        }

        // Whatever the kill left, the game must still be able to store, and
        // a best above the stored one is a real write.
        const int offer = best + 1;
        ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(offer));
        int read = -1;
        ASSERT_TRUE(ScoreDbManager::GetHighestScore(read));
        ASSERT_EQ(read, offer);
        bestBefore = offer;
    }
    // Had the kills all fallen between writes, they would prove nothing.
    EXPECT_GT(killsInAWrite, kKills / 10);
}

// The six volumes are one write: a kill leaves all six old or all six new,
// and a value reported stored is never lost.
TEST(StoreKillTest, AKillDuringASettingsWriteLeavesTheSixVolumesWhole) {
    ScopedHome home;
    const unsigned seed = Seed();
    SCOPED_TRACE(::testing::Message() << "TARVIK_KILL_SEED=" << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> writesSeen(0, kMostWritesSeen);
    std::uniform_int_distribution<int> waitUs(0, kLongestWaitUs);
    for (int i = 0; i < kKills / 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "kill " << i);
        const KilledRun run = RunAndKill(home.Dir().Path(), 0, writesSeen(random), waitUs(random), "settings");
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.killed);
        NamedVolume volumes[] = {{"rebound", -1}, {"basket", -1}, {"clean", -1},
                                 {"yehaa", -1},   {"airhorn", -1}, {"pip", -1}};
        const bool stored = SettingsDb::GetVolumes(volumes);
        const int first = volumes[0].value;
        if (run.lastStored >= 0) {
            ASSERT_TRUE(stored) << "a write reported stored was lost";
            EXPECT_TRUE(first == run.lastStored || first == (run.lastStored + 1) % 101) << first;
        }
        for (const NamedVolume& v : volumes) EXPECT_EQ(v.value, first) << "a mix of two writes";
    }
}

}  // namespace
