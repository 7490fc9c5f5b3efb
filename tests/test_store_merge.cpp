// SPDX-License-Identifier: Zlib
// Two copies of one store, each written since they parted (two browser tabs
// on one origin), merged: the higher best wins, every game of either copy is
// there once with its spots and replay, the totals count them all, a second
// merge adds nothing, and another copy that cannot be read leaves this one
// as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/HistoryDb.h"
#include "store/ScoreDbManager.h"
#include "store/StoreMerge.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

HistoryGame Game(int score, int timeUtc) {
    HistoryGame g;
    g.dayUtc = 20270102;
    g.timeUtc = timeUtc;
    g.seed = 20;
    g.score = score;
    g.shots = 3;
    g.baskets = 2;
    g.frames = 5400;
    g.tally = kTallyFromEvents;
    return g;
}

void Keep(int score, int timeUtc, int spot, int board = kHistoryOffBoard) {
    HistoryGame g = Game(score, timeUtc);
    g.board = board;
    ASSERT_TRUE(HistoryDb::AddGame(g, {{spot, 3, 2}}, {{10, 1, spot, 7}, {12, 2, spot, 7}}));
    ASSERT_GT(g.id, 0);
}

// The copy another tab wrote: the shared game, then one of its own; its best
// as given (none when otherBest is 0); then `change` made to its file, if given.
std::string OtherCopy(const TempDir& keep, int otherBest, const char* change = nullptr) {
    ScopedHome other;
    Keep(50, 100000, 1);
    Keep(otherBest ? otherBest : 30, 110000, 5, kHistoryBoardOpen);
    if (otherBest) { EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(otherBest)); }
    const std::string copy = keep.File("other.Db");
    std::filesystem::copy_file(other.Dir().File("Tarvik.Db"), copy);
    if (change) {
        RawDb raw(copy);
        EXPECT_TRUE(raw.Exec(change)) << change;
    }
    return copy;
}

std::vector<int> Scores() {
    std::vector<HistoryGame> games;
    EXPECT_TRUE(HistoryDb::GetGames(games));
    std::vector<int> scores;
    for (const HistoryGame& g : games) scores.push_back(g.score);
    return scores;
}

TEST(StoreMerge, TheHigherBestAndEveryGameOfBothCopiesStay) {
    struct Case {
        const char* what;
        int mine;   // this copy's best; 0: none stored
        int other;  // the other copy's; 0: none stored
        int best;
    };
    const Case cases[] = {
        {"the other copy's best is higher", 75, 125, 125},
        {"this copy's best is higher", 125, 75, 125},
        {"this copy has no best yet", 0, 75, 75},
        {"the other copy has no best", 75, 0, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir keep;
        const std::string other = OtherCopy(keep, c.other);
        ScopedHome mine;
        Keep(50, 100000, 1);  // the game both copies kept before they parted
        Keep(c.mine ? c.mine : 40, 120000, 9);
        if (c.mine) { ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(c.mine)); }

        std::string message;
        ASSERT_TRUE(MergeStoreFrom(other, message)) << message;
        int best = -1;
        ASSERT_TRUE(ScoreDbManager::GetHighestScore(best));
        EXPECT_EQ(best, c.best);
        const std::vector<int> scores = {50, c.mine ? c.mine : 40, c.other ? c.other : 30};
        EXPECT_EQ(Scores(), scores);

        // The other copy's game came with its replay and its spot, and the
        // totals count three games.
        std::vector<HistoryGame> games;
        ASSERT_TRUE(HistoryDb::GetGames(games));
        HistoryGame game;
        std::vector<HistoryEvent> replay;
        ASSERT_TRUE(HistoryDb::GetReplay(games.back().id, game, replay));
        EXPECT_EQ(game.board, kHistoryBoardOpen) << "the board it was played for came along";
        ASSERT_EQ(replay.size(), 2u);
        EXPECT_EQ(replay[0].x, 5);
        EXPECT_EQ(replay[1].frame, 12);
        HistorySummary summary;
        ASSERT_TRUE(HistoryDb::GetSummary(5, 20270102, [](int d) { return d - 1; }, summary));
        EXPECT_EQ(summary.games, 3);
        EXPECT_EQ(summary.shots, 9);
        std::vector<HistorySpot> spots;
        ASSERT_TRUE(HistoryDb::GetSpots(spots));
        ASSERT_EQ(spots.size(), 3u);  // spots 1 (the shared game, counted once), 5 and 9
        EXPECT_EQ(spots[0].spot, 1);
        EXPECT_EQ(spots[0].shots, 3);

        // Merging the same copy again changes nothing.
        ASSERT_TRUE(MergeStoreFrom(other, message)) << message;
        EXPECT_EQ(Scores(), scores);
        // A game kept after the merge takes a key of its own.
        Keep(10, 130000, 2);
        EXPECT_EQ(Scores().size(), 4u);
    }
}

TEST(StoreMerge, ADamagedBestOfTheOtherCopyIsNotTaken) {
    TempDir keep;
    const std::string other = OtherCopy(keep, 75, "UPDATE Score SET value = 'x' WHERE type = 1");
    ScopedHome mine;
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(40));
    std::string message;
    ASSERT_TRUE(MergeStoreFrom(other, message)) << message;
    int best = -1;
    ASSERT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 40);
    EXPECT_EQ(Scores(), (std::vector<int>{50, 75}));
}

// A copy of the version before the board column: its games merge in as
// off the board.
TEST(StoreMerge, GamesOfACopyWithoutTheBoardColumnComeOffTheBoard) {
    TempDir keep;
    const std::string other = OtherCopy(keep, 75, "ALTER TABLE History DROP COLUMN board");
    ScopedHome mine;
    std::string message;
    ASSERT_TRUE(MergeStoreFrom(other, message)) << message;
    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    ASSERT_EQ(games.size(), 2u);
    for (const HistoryGame& g : games) {
        EXPECT_EQ(g.board, kHistoryOffBoard);
        EXPECT_EQ(g.tally, kTallyFromEvents) << "its other columns came along";
    }
}

TEST(StoreMerge, AnOtherCopyThatCannotBeReadLeavesThisOneAsItWas) {
    TempDir keep;
    const std::string garbage = keep.File("garbage.Db");
    std::ofstream(garbage) << "this is not a database, not even its header";
    ScopedHome mine;
    Keep(60, 100000, 1);
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(60));
    const auto before = std::filesystem::file_size(mine.Dir().File("Tarvik.Db"));
    std::string message;
    EXPECT_FALSE(MergeStoreFrom(garbage, message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(MergeStoreFrom(keep.File("missing.Db"), message));
    EXPECT_EQ(Scores(), (std::vector<int>{60}));
    EXPECT_EQ(std::filesystem::file_size(mine.Dir().File("Tarvik.Db")), before);
}

}  // namespace
