// SPDX-License-Identifier: Zlib
// The store killed in the middle of its writes: a helper program stores
// ever higher best scores and is killed with SIGKILL at a random moment,
// over and over. After every kill the file must pass SQLite's integrity
// check, hold at most one row per type, keep every best the helper saw
// stored, never go below the best before the run, and still take writes.
// The seed is fixed; TARVIK_KILL_SEED picks another.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "DbTestSupport.h"
#include "OspIo.h"
#include "ScoreDbManager.h"
#include "SettingsDb.h"
#include "TestSupport.h"

namespace {

using namespace tarvik_test;

constexpr int kKills = 200;
constexpr int kFreshInstallEvery = 20;  // runs that start with no file at all
// The kill comes after 0 to kMostWritesSeen stored bests and then a wait of
// up to about one write (a read, a commit with its syncs, a second commit),
// so that it falls anywhere in a write whatever the machine's speed.
constexpr int kMostWritesSeen = 2;
constexpr int kLongestWaitUs = 5000;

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
    const std::string first = std::to_string(firstScore);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(TARVIK_STORE_KILLER, TARVIK_STORE_KILLER, home.c_str(), first.c_str(), mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return run;
    }
    char byte = 0;
    run.started = read(out[0], &byte, 1) == 1 && byte == 'S';
    int value = 0;
    for (int i = 0; run.started && i < writesSeen; ++i) {
        if (read(out[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) run.lastStored = value;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    while (read(out[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) run.lastStored = value;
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

        int best = -1;
        if (PathExists(file)) {
            RawDb raw(file);
            ASSERT_TRUE(raw.IsOpen());
            ASSERT_EQ(raw.QueryText("PRAGMA integrity_check"), "ok");
            const bool hasTable = raw.QueryInt("SELECT count(*) FROM sqlite_master WHERE name = 'Score'") == 1;
            if (hasTable) {
                EXPECT_LE(raw.QueryInt("SELECT count(*) FROM Score WHERE type = 1"), 1);
                EXPECT_LE(raw.QueryInt("SELECT count(*) FROM Score WHERE type = 2"), 1);
                best = static_cast<int>(raw.QueryInt("SELECT value FROM Score WHERE type = 1", -1));
            }
        }
        EXPECT_GE(best, bestBefore) << "the stored best went down";
        EXPECT_GE(best, run.lastStored) << "a best reported stored was lost";
        if (best != bestBefore) {
            EXPECT_EQ((best - first) % 25, 0) << "a best nobody wrote: " << best;
        }

        // Whatever the kill left, the game must still be able to store.
        const int offer = best < 0 ? 0 : best;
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
        int volumes[6] = {-1, -1, -1, -1, -1, -1};
        const bool stored = SettingsDb::GetVolumes(volumes);
        if (run.lastStored >= 0) {
            ASSERT_TRUE(stored) << "a write reported stored was lost";
            EXPECT_TRUE(volumes[0] == run.lastStored || volumes[0] == (run.lastStored + 1) % 101) << volumes[0];
        }
        for (int v : volumes) EXPECT_EQ(v, volumes[0]) << "a mix of two writes";
    }
}

}  // namespace
