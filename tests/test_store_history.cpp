// SPDX-License-Identifier: Zlib
// The history tables beside Score: a file of an older version gains them
// and keeps its rows; a game comes back as it went in; pruning keeps the
// newest games and the best one; a kill in the middle of a history write
// loses at most that game, never the best score or the games before it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "store/HistoryDb.h"
#include "store/ScoreDbManager.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

HistoryGame Game(int score, int day = 20250101) {
    HistoryGame g;
    g.dayUtc = day;
    g.timeUtc = 235959;
    g.seed = 4000000000u;  // above INT_MAX: its bits must survive the int column
    g.court = 2;
    g.score = score;
    g.shots = 9;
    g.baskets = 4;
    g.cleans = 1;
    g.longestRun = 3;
    g.topMultiplier = 3;
    g.version = 10000;
    g.daily = day;
    g.frames = 2700;
    return g;
}

TEST(HistoryStore, AFileOfAnOlderVersionGainsTheTablesAndKeepsItsScores) {
    ScopedHome home;
    const std::string file = home.Dir().File("Tarvik.Db");
    {
        // What an older version leaves: the Score table with a best and a court.
        ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(725));
        ASSERT_TRUE(ScoreDbManager::UpdateIndexOfBg(3));
        RawDb raw(file);
        ASSERT_TRUE(raw.IsOpen());
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM sqlite_master WHERE name = 'History'"), 0);
    }
    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    EXPECT_TRUE(games.empty());
    RawDb raw(file);
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM sqlite_master WHERE name IN ('History', 'HistorySpot', "
                           "'HistoryInput')"),
              3);
    int best = 0, court = 0;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_TRUE(ScoreDbManager::GetIndexOfBg(court));
    EXPECT_EQ(best, 725);
    EXPECT_EQ(court, 3);
}

TEST(HistoryStore, AFreshFileIsOneTheScoreStoreCanUse) {
    ScopedHome home;
    HistoryGame g = Game(100);
    ASSERT_TRUE(HistoryDb::AddGame(g, {}, {}));
    EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(100));
    int best = 0;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 100);
}

TEST(HistoryStore, AGameComesBackAsItWentIn) {
    ScopedHome home;
    HistoryGame in = Game(450);
    in.board = kHistoryBoardDaily;
    const std::vector<HistorySpot> spots = {{0, 3, 1}, {18, 6, 3}};
    const std::vector<HistoryEvent> replay = {{5, 0, 265, 190}, {6, 1, 175, 86}, {8, 2, 175, 86}, {9, 9, 0, 0}};
    ASSERT_TRUE(HistoryDb::AddGame(in, spots, replay));
    EXPECT_GT(in.id, 0);

    HistoryGame out;
    std::vector<HistoryEvent> events;
    ASSERT_TRUE(HistoryDb::GetReplay(in.id, out, events));
    EXPECT_EQ(out.seed, 4000000000u);
    const int a[] = {in.id, in.dayUtc, in.timeUtc, in.court, in.score, in.shots, in.baskets, in.cleans,
                     in.longestRun, in.topMultiplier, in.version, in.daily, in.frames, in.board};
    const int b[] = {out.id, out.dayUtc, out.timeUtc, out.court, out.score, out.shots, out.baskets, out.cleans,
                     out.longestRun, out.topMultiplier, out.version, out.daily, out.frames, out.board};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(a[i], b[i]) << "field " << i;
    ASSERT_EQ(events.size(), replay.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].frame, replay[i].frame);
        EXPECT_EQ(events[i].kind, replay[i].kind);
        EXPECT_EQ(events[i].x, replay[i].x);
        EXPECT_EQ(events[i].y, replay[i].y);
    }
    std::vector<HistorySpot> summed;
    HistoryGame again = Game(10);
    ASSERT_TRUE(HistoryDb::AddGame(again, {{18, 2, 2}}, {}));
    ASSERT_TRUE(HistoryDb::GetSpots(summed));
    ASSERT_EQ(summed.size(), 2u);
    EXPECT_EQ(summed[1].spot, 18);
    EXPECT_EQ(summed[1].shots, 8);
    EXPECT_EQ(summed[1].baskets, 5);
    EXPECT_FALSE(HistoryDb::GetReplay(in.id + 100, out, events)) << "no such game";
}

// A History table as the first version made it, with one game in it: the
// row reads on, marked as guessed and off the online board, and gains the
// columns in place; a game written now is marked exact, and the spot sums
// can leave the old out.
TEST(HistoryStore, RowsOfTheFirstVersionReadOnMarkedAsGuessed) {
    ScopedHome home;
    const std::string file = home.Dir().File("Tarvik.Db");
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(300));
    {
        RawDb raw(file);
        ASSERT_TRUE(raw.Exec(
            "CREATE TABLE History ( keyId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, dayUtc INTEGER, timeUtc "
            "INTEGER, seed INTEGER, court INTEGER, score INTEGER, shots INTEGER, baskets INTEGER, cleans INTEGER, "
            "longestRun INTEGER, topMultiplier INTEGER, version INTEGER, daily INTEGER, frames INTEGER)"));
        ASSERT_TRUE(raw.Exec("INSERT INTO History(dayUtc, timeUtc, seed, court, score, shots, baskets, cleans, "
                             "longestRun, topMultiplier, version, daily, frames) VALUES (20250101, 120000, 7, 1, 300, "
                             "12, 5, 1, 2, 2, 10000, 0, 2800)"));
        ASSERT_TRUE(raw.Exec("CREATE TABLE HistorySpot ( gameId INTEGER NOT NULL, spot INTEGER NOT NULL, shots "
                             "INTEGER, baskets INTEGER, PRIMARY KEY (gameId, spot))"));
        ASSERT_TRUE(raw.Exec("INSERT INTO HistorySpot VALUES (1, 4, 12, 5)"));
    }
    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].score, 300);
    EXPECT_EQ(games[0].baskets, 5);
    EXPECT_EQ(games[0].frames, 2800);
    EXPECT_EQ(games[0].tally, kTallyGuessed);
    EXPECT_EQ(games[0].board, kHistoryOffBoard);
    {
        RawDb raw(file);
        EXPECT_EQ(raw.QueryInt("SELECT tally FROM History WHERE keyId = 1"), kTallyGuessed) << "migrated in place";
        EXPECT_EQ(raw.QueryInt("SELECT board FROM History WHERE keyId = 1"), kHistoryOffBoard);
    }

    HistoryGame now = Game(450);
    now.tally = kTallyFromEvents;
    ASSERT_TRUE(HistoryDb::AddGame(now, {{4, 3, 2}}, {}));
    ASSERT_TRUE(HistoryDb::GetGames(games));
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].tally, kTallyGuessed);
    EXPECT_EQ(games[1].tally, kTallyFromEvents);
    std::vector<HistorySpot> all, exact;
    ASSERT_TRUE(HistoryDb::GetSpots(all));
    ASSERT_TRUE(HistoryDb::GetSpots(exact, kTallyFromEvents));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].shots, 15);
    EXPECT_EQ(all[0].baskets, 7);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].shots, 3);
    EXPECT_EQ(exact[0].baskets, 2);
    int best = 0;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 300) << "the Score table is left as it was";
}

// The first game is the best; a thousand and five later ones push it out of
// the newest thousand, yet it stays, with its replay; the oldest others go.
TEST(HistoryStore, PruningKeepsTheNewestThousandAndTheBestGame) {
    ScopedHome home;
    HistoryGame best = Game(9000);
    ASSERT_TRUE(HistoryDb::AddGame(best, {{1, 1, 1}}, {{5, 0, 1, 2}}));
    for (int i = 0; i < HistoryDb::kKeptGames + 5; ++i) {
        HistoryGame g = Game(i % 500);
        ASSERT_TRUE(HistoryDb::AddGame(g, {{2, 1, 0}}, {{5, 0, 3, 4}})) << i;
    }
    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    ASSERT_EQ(games.size(), std::size_t(HistoryDb::kKeptGames) + 1);
    EXPECT_EQ(games.front().id, best.id);
    EXPECT_EQ(games[1].id, best.id + 6) << "the five oldest after the best are gone";
    HistoryGame out;
    std::vector<HistoryEvent> events;
    ASSERT_TRUE(HistoryDb::GetReplay(best.id, out, events));
    EXPECT_EQ(events.size(), 1u);
    RawDb raw(home.Dir().File("Tarvik.Db"));
    EXPECT_EQ(raw.QueryInt("SELECT count(DISTINCT gameId) FROM HistoryInput"), HistoryDb::kKeptGames + 1);
    EXPECT_EQ(raw.QueryInt("SELECT count(DISTINCT gameId) FROM HistorySpot"), HistoryDb::kKeptGames + 1);
}

// Raw rows of History as another tool might leave them: count games with
// the given score text (an SQL literal), spots and replays, in one
// transaction, through the file's own triggers.
void InsertRawGames(const std::string& file, int count, const std::string& score, int shots = 9) {
    RawDb raw(file);
    ASSERT_TRUE(raw.Exec("BEGIN"));
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(raw.Exec("INSERT INTO History(dayUtc, timeUtc, seed, court, score, shots, baskets, cleans, "
                             "longestRun, topMultiplier, version, daily, frames) VALUES (20250101, 1, 7, 0, " +
                             score + ", " + std::to_string(shots) + ", 4, 1, 3, 1, 10000, 0, 2700)"));
        ASSERT_TRUE(raw.Exec("INSERT INTO HistorySpot(gameId, spot, shots, baskets) VALUES (last_insert_rowid(), 3, " +
                             std::to_string(shots) + ", 4)"));
    }
    ASSERT_TRUE(raw.Exec("COMMIT"));
}

// SQLite sorts text above every number: a score stored as text must not
// pass for the best game, which pruning keeps by its whole-number score.
TEST(HistoryStore, PruningKeepsTheBestByItsNumericScoreWhateverTextRowsHold) {
    for (const char* damaged : {"'abc'", "'50'", "9000.5", "NULL", "x'ff'"}) {
        SCOPED_TRACE(damaged);
        ScopedHome home;
        const std::string file = home.Dir().File("Tarvik.Db");
        HistoryGame best = Game(9000);
        ASSERT_TRUE(HistoryDb::AddGame(best, {{1, 1, 1}}, {{5, 0, 1, 2}}));
        InsertRawGames(file, 1, damaged);
        InsertRawGames(file, HistoryDb::kKeptGames, "50");
        for (int i = 0; i < 3; ++i) {
            HistoryGame g = Game(50);
            ASSERT_TRUE(HistoryDb::AddGame(g, {}, {}));
        }
        RawDb raw(file);
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM History WHERE keyId = " + std::to_string(best.id)), 1)
            << "the best game was pruned";
        HistorySummary summary;
        ASSERT_TRUE(HistoryDb::GetSummary(30, 20250101, [](int d) { return d - 1; }, summary));
        EXPECT_EQ(summary.best, 9000);
        EXPECT_EQ(summary.bestId, best.id);
    }
}

// A history far beyond the limit (another tool, an older version) comes
// down a batch of games per write, so no write has to delete it all at
// once; the best game stays throughout and the totals follow every row.
TEST(HistoryStore, AHistoryFarBeyondTheLimitIsPrunedABatchPerWrite) {
    ScopedHome home;
    const std::string file = home.Dir().File("Tarvik.Db");
    HistoryGame best = Game(9000);
    ASSERT_TRUE(HistoryDb::AddGame(best, {{1, 1, 1}}, {}));
    const int extra = HistoryDb::kKeptGames + 250;
    InsertRawGames(file, extra, "50");
    long long rows = 1 + extra;
    for (int write = 0; rows > HistoryDb::kKeptGames + 1; ++write) {
        SCOPED_TRACE(write);
        ASSERT_LT(write, 10);
        HistoryGame g = Game(60);
        ASSERT_TRUE(HistoryDb::AddGame(g, {{3, 2, 1}}, {}));
        RawDb raw(file);
        const long long now = raw.QueryInt("SELECT count(*) FROM History");
        EXPECT_GE(now, std::min<long long>(rows + 1 - 100, HistoryDb::kKeptGames + 1)) << "more than a batch went";
        rows = now;
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM History WHERE keyId = " + std::to_string(best.id)), 1);
        EXPECT_EQ(raw.QueryInt("SELECT games FROM HistoryTotals"), rows);
        EXPECT_EQ(raw.QueryInt("SELECT shots FROM HistoryTotals"), raw.QueryInt("SELECT sum(shots) FROM History"));
        EXPECT_EQ(raw.QueryInt("SELECT shots FROM HistorySpotTotals WHERE spot = 3"),
                  raw.QueryInt("SELECT sum(shots) FROM HistorySpot WHERE spot = 3"));
    }
    EXPECT_EQ(rows, HistoryDb::kKeptGames + 1);
}

// A file of an older version (no totals, no indexes) gains them at its
// first use, summed from its rows; a read-only one is summed as it is.
TEST(HistoryStore, TotalsOfAnOlderFileAreSummedOnceAndAReadOnlyFileStillSums) {
    ScopedHome home;
    const std::string file = home.Dir().File("Tarvik.Db");
    HistoryGame first = Game(300);
    ASSERT_TRUE(HistoryDb::AddGame(first, {{3, 5, 2}}, {}));
    {
        RawDb raw(file);
        for (const char* drop : {"DROP TRIGGER HistoryTotalsAdd", "DROP TRIGGER HistoryTotalsDrop",
                                 "DROP TRIGGER HistorySpotTotalsAdd", "DROP TRIGGER HistorySpotTotalsDrop",
                                 "DROP TABLE HistoryTotals", "DROP TABLE HistorySpotTotals"})
            ASSERT_TRUE(raw.Exec(drop));
    }
    InsertRawGames(file, 4, "700", 2000000000);
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        std::unique_ptr<ScopedUnprivileged> user;
        if (readOnly) {
            ASSERT_EQ(chmod(file.c_str(), 0444), 0);
            ASSERT_EQ(chmod(home.Dir().Path().c_str(), 0555), 0);
            user = std::make_unique<ScopedUnprivileged>();
            if (!user->Active()) GTEST_SKIP() << "cannot drop root, so nothing is read-only";
        }
        HistorySummary summary;
        ASSERT_TRUE(HistoryDb::GetSummary(30, 20250101, [](int d) { return d - 1; }, summary));
        user.reset();
        EXPECT_EQ(summary.games, 5);
        EXPECT_EQ(summary.shots, 9 + 4 * 2000000000LL) << "the sums are 64-bit";
        EXPECT_EQ(summary.best, 700);
        ASSERT_EQ(summary.spots.size(), 1u);
        EXPECT_EQ(summary.spots[0].shots, 5 + 4 * 2000000000LL);
        chmod(home.Dir().Path().c_str(), 0700);
        chmod(file.c_str(), 0644);
    }
    RawDb raw(file);
    EXPECT_EQ(raw.QueryInt("SELECT games FROM HistoryTotals"), 5) << "the writable open made the totals";
}

// A child writes games with long replays as fast as it can and reports each
// committed one; it is killed at a random moment, again and again. After
// each kill the file is sound, the best score as it was, every game the
// child saw committed is there whole, and a half-written game is not.
TEST(HistoryStore, AKillDuringAHistoryWriteLosesAtMostThatGame) {
    ScopedHome home;
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(1234));
    std::vector<HistoryEvent> replay;
    for (int i = 0; i < 3000; ++i) replay.push_back({1 + i, i % 3, i % 400, i % 240});
    std::mt19937 random(20261224u);
    int committed = 0;
    for (int round = 0; round < 25; ++round) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(out[0]);
            for (;;) {
                HistoryGame g = Game(100);
                if (HistoryDb::AddGame(g, {{3, 2, 1}}, replay) && write(out[1], &g.id, sizeof g.id) < 0) _exit(1);
            }
        }
        close(out[1]);
        ASSERT_GT(pid, 0);
        int id = 0;
        // At least one write seen, then a wait that lands anywhere in the next.
        if (read(out[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id)) ++committed;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(out[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id)) ++committed;
        close(out[0]);

        SCOPED_TRACE(round);
        RawDb raw(home.Dir().File("Tarvik.Db"));
        ASSERT_TRUE(raw.IsOpen());
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
        int best = 0;
        EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
        EXPECT_EQ(best, 1234);
        const int games = raw.QueryInt("SELECT count(*) FROM History");
        EXPECT_GE(games, committed) << "every committed game is kept";
        EXPECT_LE(games, committed + 1) << "at most the game being written when the kill came";
        committed = games;
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM History WHERE keyId NOT IN "
                               "(SELECT gameId FROM HistoryInput GROUP BY gameId HAVING count(*) = 3000)"),
                  0)
            << "no game without its whole replay";
    }
}

}  // namespace
