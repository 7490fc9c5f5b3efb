// SPDX-License-Identifier: Zlib
// The statistics as --stats gives them: the store's summary agrees with
// every game read and summed, counts far past the int range add up in 64
// bits and show clamped, and no row of the table is ever cut.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "app/records/Stats.h"
#include "store/HistoryDb.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

HistoryGame Game(int score, int daily, int shots = 10, int baskets = 4) {
    HistoryGame g;
    g.dayUtc = 20250301;
    g.score = score;
    g.shots = shots;
    g.baskets = baskets;
    g.cleans = baskets / 2;
    g.longestRun = score % 7;
    g.daily = daily;
    g.frames = 2700;
    g.tally = daily % 2 ? kTallyGuessed : kTallyFromEvents;  // some of each where there are dailies
    return g;
}

void ExpectSameStats(const Stats& a, const Stats& b) {
    EXPECT_EQ(a.games, b.games);
    EXPECT_EQ(a.exactGames, b.exactGames);
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.bestId, b.bestId);
    EXPECT_DOUBLE_EQ(a.averageLast10, b.averageLast10);
    EXPECT_EQ(a.shots, b.shots);
    EXPECT_EQ(a.baskets, b.baskets);
    EXPECT_EQ(a.cleans, b.cleans);
    EXPECT_EQ(a.longestStreak, b.longestStreak);
    EXPECT_EQ(a.last30, b.last30);
    EXPECT_EQ(a.bestInLast30, b.bestInLast30);
    for (int i = 0; i < kStartSpotCount; ++i) {
        EXPECT_EQ(a.spotShots[i], b.spotShots[i]) << "spot " << i;
        EXPECT_EQ(a.spotBaskets[i], b.spotBaskets[i]) << "spot " << i;
    }
    EXPECT_EQ(a.todayDailyBest, b.todayDailyBest);
    EXPECT_EQ(a.dailyDaysInRow, b.dailyDaysInRow);
}

// The store's sums and indexes give what reading every game gives: equal
// bests (the earliest wins), dailies on days in a row with a gap, games
// pruned past the limit.
TEST(StatsFromTheStore, AgreeWithEveryGameReadAndSummed) {
    ScopedHome home;
    const int scores[] = {300, 900, 120, 900, 40, 0, 650, 875, 900, 15, 220, 530};
    const int dailies[] = {0, 20250301, 20250302, 0, 20250302, 20250304, 20250305, 0, 20250305, 0, 20250306, 0};
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 12; ++i) {
            HistoryGame g = Game(scores[i] + (round == 5 && i == 3 ? 1 : 0), round < 99 ? 0 : dailies[i], 10 + i, i);
            ASSERT_TRUE(HistoryDb::AddGame(g, {{i % 5, 10 + i, i}, {18, 1, 1}}, {}));
        }
    }
    std::vector<HistoryGame> games;
    std::vector<HistorySpot> spots;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    ASSERT_TRUE(HistoryDb::GetSpots(spots));
    ASSERT_EQ(games.size(), std::size_t(HistoryDb::kKeptGames) + 1) << "pruned to the limit and the best";
    for (int today : {20250306, 20250307, 20250308, 20250303, 20250305}) {
        SCOPED_TRACE(today);
        Stats fromStore;
        ASSERT_TRUE(LoadStats(today, fromStore));
        ExpectSameStats(fromStore, ComputeStats(games, spots, today));
    }
}

// Shots and baskets near the int limit in every game: their sums leave 32
// bits (which overflowed before) and show in full up to the display limit.
TEST(StatsFromTheStore, CountsPastTheIntRangeAddUpAndShowClamped) {
    ScopedHome home;
    for (int i = 0; i < 3; ++i) {
        HistoryGame g = Game(100 + i, 0, INT_MAX, INT_MAX - 1);
        ASSERT_TRUE(HistoryDb::AddGame(g, {{2, INT_MAX, INT_MAX}}, {}));
    }
    Stats s;
    ASSERT_TRUE(LoadStats(20250301, s));
    EXPECT_EQ(s.shots, 3LL * INT_MAX);
    EXPECT_EQ(s.baskets, 3LL * (INT_MAX - 1));
    EXPECT_EQ(s.spotShots[2], 3LL * INT_MAX);
    const std::string json = StatsJson(s);
    EXPECT_NE(json.find("\"shots\":6442450941"), std::string::npos) << json;
    EXPECT_NE(json.find("\"spot_shots\":[0,0,6442450941,"), std::string::npos) << json;
    EXPECT_EQ(json.find('-'), std::string::npos) << "a negative figure: " << json;

    const struct {
        long long count;
        long long shown;
    } clamps[] = {{-5, 0}, {0, 0}, {kShownLimit, kShownLimit}, {kShownLimit + 1, kShownLimit}, {LLONG_MAX, kShownLimit}};
    for (const auto& c : clamps) EXPECT_EQ(Shown(c.count), c.shown) << c.count;
}

// A thousand games with the longest figures an int holds: every row of the
// table is whole, the last 30 scores all there, each row on its own line.
TEST(StatsTable, RowsAreNeverCutHoweverLongTheirFigures) {
    ScopedHome home;
    for (int i = 0; i < 1000; ++i) {
        HistoryGame g = Game(i % 2 ? INT_MAX : INT_MIN + 1, 0, INT_MAX, INT_MAX);
        ASSERT_TRUE(HistoryDb::AddGame(g, {{i % kStartSpotCount, INT_MAX, INT_MAX}}, {}));
    }
    Stats s;
    ASSERT_TRUE(LoadStats(20250301, s));
    const std::string table = StatsTable(s);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.back(), '\n');
    std::istringstream lines(table);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    const char* names[] = {"games played", "best kept game", "best score stored", "average of the last 10",
                           "accuracy (baskets/shots)",
                           "clean baskets", "longest streak", "today's daily best", "daily days in a row",
                           "last 30 scores", "spot  points"};
    ASSERT_EQ(rows.size(), std::size(names) + kStartSpotCount) << table;
    for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(rows[i].rfind(names[i], 0), 0u) << rows[i];
    std::istringstream scores(rows[9].substr(27));
    std::vector<std::string> words;
    for (std::string w; scores >> w;) words.push_back(w);
    ASSERT_EQ(words.size(), 30u) << rows[9];
    for (const std::string& w : words) EXPECT_TRUE(w.rfind("2147483647", 0) == 0 || w == "-2147483647") << w;
    // 1000 x INT_MAX is past what a table shows.
    EXPECT_EQ(rows[2], "best score stored          none") << "no best is stored by the history";
    EXPECT_EQ(rows[4], std::string("accuracy (baskets/shots)") + "   100.0% (" + std::to_string(kShownLimit) + "/" +
                           std::to_string(kShownLimit) + ")");
    for (int i = 0; i < kStartSpotCount; ++i) {
        const std::string& row = rows[std::size(names) + i];
        EXPECT_NE(row.find(" " + std::to_string(s.spotShots[i]) + " "), std::string::npos) << row;
        EXPECT_EQ(row.substr(row.size() - 4), "100%") << row;
    }
}

}  // namespace
