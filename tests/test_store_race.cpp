// SPDX-License-Identifier: Zlib
// Several copies of the game on one data folder, each offering its best at
// the same instant: round after round, a fresh install (every copy also
// racing to create the file) or a file from elsewhere holding three rows of
// bests. Every round must end with exactly one row holding the highest best
// ever offered, every copy told its offer was handled, and no copy seeing
// its file broken under it. TARVIK_RACE_ROUNDS sets the number of rounds,
// TARVIK_KILL_SEED the offers.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store/ScoreDbManager.h"
#include "tests/ChildProcess.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

constexpr int kCopies = 6;
// A round normally ends in well under a second; this only stops a hang.
constexpr std::chrono::milliseconds kRoundLimit(30000);
// Every fourth round starts from a file holding these bests, as rows an
// older version or a hand edit may have left.
constexpr int kForeignRows[] = {100, 900, 50};

int Rounds() {
    if (const char* text = std::getenv("TARVIK_RACE_ROUNDS")) return std::max(1, std::atoi(text));
    // About 3.5 s, and 8 s under the sanitizers.
    return 200;
}

unsigned Seed() {
    const char* text = std::getenv("TARVIK_KILL_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261222u;
}

TEST(StoreRaceTest, CopiesOfferingBestsAtOnceKeepExactlyTheHighest) {
    const unsigned seed = Seed();
    SCOPED_TRACE(::testing::Message() << "TARVIK_KILL_SEED=" << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offerOf(0, 80);
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        TempDir dir;
        int highest = -1;
        if (round % 4 == 3) {
            Osp::Host::SetHomeFolder(dir.Path());
            ASSERT_TRUE(ScoreDbManager::CreateDataBase());
            RawDb raw(dir.File("Tarvik.Db"));
            for (int value : kForeignRows) {
                ASSERT_TRUE(raw.Exec("INSERT INTO Score(type, value) VALUES (1, " + std::to_string(value) + ")"));
                highest = std::max(highest, value);
            }
        }

        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> copies;
        std::vector<std::string> errors;
        for (int i = 0; i < kCopies; ++i) {
            const int offer = offerOf(random) * 25;
            highest = std::max(highest, offer);
            errors.push_back(dir.File("stderr-" + std::to_string(i)));
            const int err = open(errors.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(err, 0);
            copies.push_back(SpawnChild({TARVIK_STORE_RACER, dir.Path(), std::to_string(offer)}, go[0], -1, err));
            close(err);
            ASSERT_GT(copies.back(), 0);
        }
        close(go[0]);
        close(go[1]);  // all copies go at once

        for (int i = 0; i < kCopies; ++i) {
            int status = 0;
            ASSERT_TRUE(WaitForChild(copies[i], kRoundLimit, status)) << "copy " << i << " hangs";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "copy " << i << " was not told its offer was handled: " << FileBytes(errors[i]);
            const std::string said = FileBytes(errors[i]);
            EXPECT_EQ(said.find("disk I/O error"), std::string::npos) << "copy " << i << ": " << said;
        }
        RawDb raw(dir.File("Tarvik.Db"));
        ASSERT_TRUE(raw.IsOpen());
        EXPECT_EQ(raw.QueryText("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM Score WHERE type = 1"), 1);
        EXPECT_EQ(raw.QueryInt("SELECT max(value) FROM Score WHERE type = 1"), highest);
        if (::testing::Test::HasFailure()) break;  // one broken round tells all
    }
}

}  // namespace
