// SPDX-License-Identifier: Zlib
// ScoreDbManager on a real file in a temporary data folder: fresh install,
// the best score that never goes down, the background that is written only
// when it changes, one row per type, and the update text.
#include <gtest/gtest.h>

#include <string>

#include "store/ScoreDbManager.h"
#include "store/ScoreSql.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

class ScoreStoreTest : public ::testing::Test {
protected:
    std::string HostFile() const { return m_home.Dir().File("Tarvik.Db"); }
    long long Rows(const std::string& where) {
        RawDb raw(HostFile());
        return raw.QueryInt("SELECT count(*) FROM Score WHERE " + where);
    }

    ScopedHome m_home;
};

TEST_F(ScoreStoreTest, AFreshInstallCreatesTheTableAndLeavesTheDefault) {
    int index = 0;
    EXPECT_FALSE(ScoreDbManager::GetIndexOfBg(index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(PathExists(HostFile()));
    RawDb raw(HostFile());
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Score'"), 1);
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM Score"), 0);

    int best = 0;
    EXPECT_FALSE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 0);
}

TEST_F(ScoreStoreTest, TheFirstTimeUpStoresEvenAScoreOfZero) {
    EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(0));
    EXPECT_EQ(Rows("type = 1 AND value = 0 AND keyId IS NOT NULL"), 1);
    int best = -5;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 0);
}

// Each offer in turn; "writes" says whether the store ran an insert or an
// update at all (an update to the same value leaves the bytes alone, so a
// trigger counts them).
struct Offer {
    int value;
    int storedAfter;
    bool writes;
};

class ScoreOfferTest : public ScoreStoreTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(ScoreDbManager::CreateDataBase());
        RawDb raw(HostFile());
        ASSERT_TRUE(raw.Exec("CREATE TABLE writes(n INTEGER)"));
        ASSERT_TRUE(raw.Exec("CREATE TRIGGER w1 AFTER INSERT ON Score BEGIN INSERT INTO writes VALUES (1); END"));
        ASSERT_TRUE(raw.Exec("CREATE TRIGGER w2 AFTER UPDATE ON Score BEGIN INSERT INTO writes VALUES (1); END"));
    }

    template <size_t N>
    void Play(bool (*update)(int), bool (*read)(int&), const Offer (&offers)[N]) {
        for (size_t i = 0; i < N; ++i) {
            const Offer& o = offers[i];
            SCOPED_TRACE(::testing::Message() << "offer " << i << ": " << o.value);
            const long long writesBefore = Writes();
            EXPECT_TRUE(update(o.value));
            int stored = -77;
            EXPECT_TRUE(read(stored));
            EXPECT_EQ(stored, o.storedAfter);
            EXPECT_EQ(Writes() - writesBefore, o.writes ? 1 : 0);
        }
    }

    long long Writes() {
        RawDb raw(HostFile());
        return raw.QueryInt("SELECT count(*) FROM writes");
    }
};

TEST_F(ScoreOfferTest, TheBestScoreOnlyGoesUp) {
    const Offer offers[] = {
        {300, 300, true},   // first time-up inserts
        {450, 450, true},   // higher
        {450, 450, false},  // equal: not rewritten
        {120, 450, false},  // lower
        {0, 450, false},
        {451, 451, true},
    };
    Play(ScoreDbManager::UpdateHighestScore, ScoreDbManager::GetHighestScore, offers);
    EXPECT_EQ(Rows("type = 1"), 1);
}

TEST_F(ScoreOfferTest, TheBackgroundIsWrittenOnlyWhenItChanges) {
    const Offer offers[] = {
        {2, 2, true},   // first save inserts
        {2, 2, false},  // same
        {3, 3, true},   // higher
        {0, 0, true},   // lower
        {0, 0, false},
    };
    Play(ScoreDbManager::UpdateIndexOfBg, ScoreDbManager::GetIndexOfBg, offers);
    EXPECT_EQ(Rows("type = 2"), 1);
}

TEST_F(ScoreStoreTest, TheTwoValuesKeepOneRowEachAndDoNotMix) {
    EXPECT_TRUE(ScoreDbManager::UpdateIndexOfBg(3));
    EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(50));
    EXPECT_TRUE(ScoreDbManager::UpdateIndexOfBg(1));
    EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(975));
    int best = 0, index = 0;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_TRUE(ScoreDbManager::GetIndexOfBg(index));
    EXPECT_EQ(best, 975);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Rows("type = 1"), 1);
    EXPECT_EQ(Rows("type = 2"), 1);
    EXPECT_EQ(Rows("1"), 2);
}

// Nothing is kept between calls: a change made to the file by anyone shows
// on the very next read.
TEST_F(ScoreStoreTest, ReadersSeeTheFileAsItIsNow) {
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(100));
    int best = 0;
    ASSERT_TRUE(ScoreDbManager::GetHighestScore(best));
    {
        RawDb raw(HostFile());
        ASSERT_TRUE(raw.Exec("UPDATE Score SET value = 999 WHERE type = 1"));
    }
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 999);
}

TEST_F(ScoreStoreTest, WithSeveralRowsOfATypeTheLastOneReadWins) {
    ASSERT_TRUE(ScoreDbManager::UpdateIndexOfBg(1));
    {
        RawDb raw(HostFile());
        ASSERT_TRUE(raw.Exec("INSERT INTO Score(type, value) VALUES (2, 3)"));
    }
    int index = 0;
    EXPECT_TRUE(ScoreDbManager::GetIndexOfBg(index));
    EXPECT_EQ(index, 3);
}

// Extra best rows (an older version, a hand edit) read as the highest of
// them, and the next write leaves one row: the offer if it beats them, else
// the highest. Lowering them all to the offer would lose the 900.
TEST_F(ScoreStoreTest, SeveralBestRowsReadAsTheirHighestAndCollapseToOneAtTheNextWrite) {
    const struct {
        int offer;
        int kept;
    } cases[] = {{300, 900}, {900, 900}, {1000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offer " << c.offer);
        int index = 0;
        ScoreDbManager::GetIndexOfBg(index);  // makes the file and its table
        {
            RawDb raw(HostFile());
            ASSERT_TRUE(raw.Exec("DELETE FROM Score"));
            ASSERT_TRUE(raw.Exec("INSERT INTO Score(type, value) VALUES (1, 100), (1, 900), (1, 50), (2, 3)"));
        }
        int best = 0;
        EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
        EXPECT_EQ(best, 900);
        EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(c.offer));
        EXPECT_EQ(Rows("type = 1"), 1);
        EXPECT_EQ(Rows("type = 1 AND value = " + std::to_string(c.kept)), 1);
        EXPECT_EQ(Rows("type = 2 AND value = 3"), 1) << "the background row is not touched";
    }
}

TEST_F(ScoreStoreTest, ARowWithoutAValueReadsAsFoundButLeavesTheDefault) {
    ScoreDbManager::CreateDataBase();
    {
        RawDb raw(HostFile());
        ASSERT_TRUE(raw.Exec("INSERT INTO Score(type, value) VALUES (1, NULL)"));
    }
    int best = 0;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 0);
    // The writers' -1 preset then loses to any real score.
    EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(0));
    EXPECT_EQ(Rows("type = 1 AND value = 0"), 1);
}

// A best row whose value is no whole number in int range (a hand edit, a
// foreign tool) is damage: it is neither read as the best nor written over,
// whether it comes before the real best or stands alone.
TEST_F(ScoreStoreTest, DamagedBestRowsNeverLowerTheBestAndAreNeverWrittenOver) {
    const char* damaged[] = {"NULL", "'abc'", "9000.5", "3000000000", "-3000000000", "x'00'"};
    for (const char* value : damaged) {
        SCOPED_TRACE(value);
        const struct {
            bool withRealBest;  // a sound row of 9000 after the damaged one
            int offer;
            int best;           // read after the offer
        } cases[] = {{true, 50, 9000}, {true, 9000, 9000}, {true, 9500, 9500}, {false, 50, 50}};
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "real best " << c.withRealBest << ", offer " << c.offer);
            int index = 0;
            ScoreDbManager::GetIndexOfBg(index);  // makes the file and its table
            {
                RawDb raw(HostFile());
                ASSERT_TRUE(raw.Exec("DELETE FROM Score"));
                ASSERT_TRUE(raw.Exec(std::string("INSERT INTO Score(keyId, type, value) VALUES (1, 1, ") + value + ")"));
                if (c.withRealBest) {
                    ASSERT_TRUE(raw.Exec("INSERT INTO Score(keyId, type, value) VALUES (2, 1, 9000)"));
                }
            }
            const std::string before = RawDb(HostFile()).QueryText("SELECT quote(value) FROM Score WHERE keyId = 1");
            int best = -7;
            ScoreDbManager::GetHighestScore(best);
            EXPECT_EQ(best, c.withRealBest ? 9000 : -7) << "a damaged row read as the best";
            EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(c.offer));
            best = -7;
            EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
            EXPECT_EQ(best, c.best);
            EXPECT_EQ(RawDb(HostFile()).QueryText("SELECT quote(value) FROM Score WHERE keyId = 1"), before)
                << "the damaged row was written over";
            EXPECT_EQ(Rows("type = 1 AND typeof(value) = 'integer' AND value BETWEEN 0 AND 2147483647"), 1);
        }
    }
}

TEST(ScoreSqlTest, UpdateTextsJoinThePiecesWithOneBlankEachSide) {
    struct Case {
        Osp::Base::String (*build)(int);
        int value;
        const wchar_t* text;
    };
    const Case cases[] = {
        {BuildHighestScoreUpdateSql, 450, L"UPDATE Score SET value = 450 WHERE type = 1"},
        {BuildHighestScoreUpdateSql, 0, L"UPDATE Score SET value = 0 WHERE type = 1"},
        {BuildHighestScoreUpdateSql, -5, L"UPDATE Score SET value = -5 WHERE type = 1"},
        {BuildIndexOfBgUpdateSql, 3, L"UPDATE Score SET value = 3 WHERE type = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.build(c.value).ToUtf8(), Osp::Base::String(c.text).ToUtf8());
    }
}

}  // namespace
