// SPDX-License-Identifier: Zlib
// The real executable on a history damaged from outside: input rows that no
// game could have had, totals that no longer match the games, and several
// copies reading a file of an older version at once. The games themselves
// are sound, so what can be told from them is told; what cannot is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ChildProcess.h"
#include "tests/DbTestSupport.h"
#include "tests/HostileRun.h"

namespace {

using namespace tarvik_test;

const std::string kRes = TARVIK_TEST_RES;

// Three shots of seed 20 (two rebounds and baskets among them), then the
// time-up: one kept game of 225 with its inputs.
const char* const kShots = "# seed 20\n10 press 324 167\n11 move 209 5\n12 release 209 5\n110 press 191 171\n"
                           "111 move 137 5\n112 release 137 5\n210 press 191 171\n211 move 137 5\n212 release 137 5\n";

class DamagedHistory : public Hostile {
protected:
    // Plays one kept game into the data folder.
    void PlayAGame() {
        Write(m_dir.File("shots.txt"), kShots);
        const Outcome run = Run({"--headless", "--input", m_dir.File("shots.txt"), "--frames", "2750"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    std::string Db() const { return m_home.File("Tarvik.Db"); }
    // --stats --json on the data folder; its output and status.
    Outcome Stats(std::string& json) {
        const std::string out = m_out.File("stats.json");
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string errFile = m_out.File("stats.err");
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid =
            SpawnChild({kTarvik, "--res", kRes, "--home", m_home.Path(), "--stats", "--json"}, -1, fd, err);
        close(fd);
        close(err);
        Outcome outcome;
        int status = 0;
        if (pid > 0 && WaitForChild(pid, kRunLimit, status) && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.err = Bytes(errFile);
        json = Bytes(out);
        return outcome;
    }
    // Makes the file one of a version that kept no totals: their tables,
    // triggers and indexes go.
    static void MakeOlder(RawDb& raw) {
        for (const char* sql :
             {"DROP TRIGGER HistoryTotalsAdd", "DROP TRIGGER HistoryTotalsDrop", "DROP TRIGGER HistorySpotTotalsAdd",
              "DROP TRIGGER HistorySpotTotalsDrop", "DROP INDEX HistoryByScore", "DROP INDEX HistoryByDaily",
              "DROP INDEX HistoryByRun", "DROP TABLE HistoryTotals", "DROP TABLE HistorySpotTotals"})
            EXPECT_TRUE(raw.Exec(sql)) << sql;
    }
};

TEST_F(DamagedHistory, AnInputRowNoGameCouldHaveHadIsRefusedByTheExport) {
    PlayAGame();
    const std::string sound = Bytes(Db());
    // The sound game exports and verifies.
    const std::string file = m_out.File("r.txt");
    const Outcome exported = Run({"--export-replay", "last", file});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Outcome verified = Run({"--verify", file});
    ASSERT_EQ(verified.status, 0) << verified.err;

    const struct {
        const char* column;
        const char* value;
    } cases[] = {
        {"x", "99999"}, {"x", "-5"},  {"x", "NULL"}, {"x", "'abc'"}, {"x", "1e300"}, {"y", "240"},
        {"y", "NULL"},  {"kind", "77"}, {"kind", "NULL"}, {"frame", "0"}, {"frame", "'x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        Write(Db(), sound);
        {
            RawDb raw(Db());
            ASSERT_TRUE(raw.Exec(std::string("UPDATE HistoryInput SET ") + c.column + " = " + c.value +
                                 " WHERE rowid = (SELECT min(rowid) FROM HistoryInput WHERE kind = 0)"));
        }
        const std::string damaged = m_out.File("damaged.txt");
        std::filesystem::remove(damaged);
        const Outcome run = Run({"--export-replay", "last", damaged});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(damaged)) << "a file was written that would fail --verify";
    }
}

TEST_F(DamagedHistory, TotalsThatDoNotAgreeWithTheGamesAreSummedAgainFromThem) {
    PlayAGame();
    std::string sound;
    ASSERT_EQ(Stats(sound).status, 0);
    ASSERT_NE(sound.find("\"games\":1,"), std::string::npos) << sound;
    const std::string file = Bytes(Db());
    const char* const damages[] = {
        "UPDATE HistoryTotals SET games = NULL",   "UPDATE HistoryTotals SET games = 'x'",
        "UPDATE HistoryTotals SET shots = 'x'",    "UPDATE HistoryTotals SET games = 7",
        "DELETE FROM HistoryTotals",               "UPDATE HistorySpotTotals SET baskets = NULL",
        "INSERT INTO HistoryTotals(id, games, shots, baskets, cleans, exact) VALUES (2, 1, 1, 1, 1, 1)",
    };
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        Write(Db(), file);
        {
            RawDb raw(Db());
            ASSERT_TRUE(raw.Exec(damage));
        }
        std::string json;
        const Outcome stats = Stats(json);
        EXPECT_EQ(stats.status, 0) << stats.err;
        EXPECT_EQ(json, sound) << "the figures read from the games";
        EXPECT_NE(stats.err.find("db: the history's totals did not agree with its games"), std::string::npos)
            << stats.err;
        // Mended in the file: the next game adds to sound totals.
        RawDb raw(Db());
        EXPECT_EQ(raw.QueryInt("SELECT games FROM HistoryTotals WHERE id = 1"), 1);
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM HistoryTotals"), 1);
    }
    // Damaged, then another game played: still read from the games.
    {
        RawDb raw(Db());
        ASSERT_TRUE(raw.Exec("UPDATE HistoryTotals SET games = 'x'"));
    }
    PlayAGame();
    std::string json;
    EXPECT_EQ(Stats(json).status, 0);
    EXPECT_NE(json.find("\"games\":2,"), std::string::npos) << json;
}

// A file of an older version has its totals made at the start, before the
// first frame: a run of one frame, which writes no game, leaves them made.
TEST_F(DamagedHistory, AnOlderFilesTotalsAreMadeBeforeTheFirstFrame) {
    PlayAGame();
    {
        RawDb raw(Db());
        MakeOlder(raw);
    }
    const Outcome run = Run({"--headless", "--frames", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    RawDb raw(Db());
    EXPECT_EQ(raw.QueryInt("SELECT games FROM HistoryTotals WHERE id = 1"), 1);
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), 4);
}

// Several copies on an older file at once: one makes its totals (a long
// write for many games), the others wait for it instead of calling the
// history unreadable.
TEST_F(DamagedHistory, CopiesReadingAnOlderFileBeingUpgradedWaitForIt) {
    PlayAGame();
    {
        RawDb raw(Db());
        MakeOlder(raw);
        // Enough games that making the totals takes a good part of a second.
        ASSERT_TRUE(raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
                             "INSERT INTO History(dayUtc, timeUtc, seed, court, score, shots, baskets, cleans, "
                             "longestRun, topMultiplier, version, daily, frames, tally) SELECT 20260101, 0, i, 0, "
                             "25 * (i % 40), 10, 4, 1, 2, 1, 1, 0, 2650, 1 FROM n"));
    }
    constexpr int kCopies = 4;
    std::vector<pid_t> pids;
    for (int i = 0; i < kCopies; ++i) {
        const std::string err = m_out.File("err" + std::to_string(i));
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int out = open((err + ".json").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pids.push_back(SpawnChild({kTarvik, "--res", kRes, "--home", m_home.Path(), "--stats", "--json"}, -1, out, fd));
        close(fd);
        close(out);
    }
    for (int i = 0; i < kCopies; ++i) {
        SCOPED_TRACE(i);
        int status = 0;
        ASSERT_TRUE(WaitForChild(pids[i], kRunLimit, status));
        const std::string err = m_out.File("err" + std::to_string(i));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Bytes(err);
        EXPECT_EQ(Bytes(err).find("cannot be read"), std::string::npos) << Bytes(err);
        EXPECT_EQ(Bytes(err).find("locked"), std::string::npos) << Bytes(err);
        EXPECT_NE(Bytes(err + ".json").find("\"games\":400001,"), std::string::npos) << Bytes(err + ".json").substr(0, 200);
    }
}

// The best the time-up screen shows (the stored one, 9000 from before the
// history was kept) and the best kept game (225) are told apart, labelled.
TEST_F(DamagedHistory, TheStatisticsShowTheStoredBestBesideTheBestKeptGame) {
    PlayAGame();
    {
        RawDb raw(Db());
        ASSERT_TRUE(raw.Exec("UPDATE Score SET value = 9000 WHERE type = 1"));
    }
    std::string json;
    ASSERT_EQ(Stats(json).status, 0);
    EXPECT_NE(json.find("\"best\":225,\"best_score_stored\":9000,"), std::string::npos) << json;
    const Outcome table = RunProgram({"/bin/bash", "-c", "\"$0\" --res \"$1\" --home \"$2\" --stats > \"$3\"", kTarvik,
                                      kRes, m_home.Path(), m_out.File("table.txt")});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::string text = Bytes(m_out.File("table.txt"));
    EXPECT_NE(text.find("\nbest kept game             225\nbest score stored          9000\n"), std::string::npos)
        << text;
}

}  // namespace
