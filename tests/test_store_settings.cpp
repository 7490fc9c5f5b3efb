// SPDX-License-Identifier: Zlib
// The sound settings beside the score store: kept across opens under the
// effects' names, never a mix of old and new, never in the way of the Score
// table, and a file of the earlier layout moved over in place.
#include <gtest/gtest.h>

#include <array>

#include <vector>

#include "platform/OspIo.h"
#include "store/ScoreDbManager.h"
#include "store/SettingsDb.h"
#include "store/StoreRetry.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

// The six effects as the game names them, with one value for all.
struct Six {
    NamedVolume v[6] = {{"rebound"}, {"basket"}, {"clean"}, {"yehaa"}, {"airhorn"}, {"pip"}};
    explicit Six(std::vector<int> values = {-1, -1, -1, -1, -1, -1}) {
        for (int i = 0; i < 6; ++i) v[i].value = values[i];
    }
    std::vector<int> Values() const {
        std::vector<int> out;
        for (const NamedVolume& n : v) out.push_back(n.value);
        return out;
    }
};

TEST(SettingsStore, NothingStoredLeavesTheCallersValues) {
    ScopedHome home;
    Six six({1, 2, 3, 4, 5, 6});
    bool silent = true;
    EXPECT_FALSE(SettingsDb::GetVolumes(six.v));
    EXPECT_FALSE(SettingsDb::GetSilent(silent));
    EXPECT_EQ(six.Values(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(silent);
}

TEST(SettingsStore, StoredSettingsComeBackAndTheLastWriteWins) {
    ScopedHome home;
    ASSERT_TRUE(SettingsDb::StoreVolumes(Six({50, 50, 50, 50, 50, 50}).v));
    ASSERT_TRUE(SettingsDb::StoreVolumes(Six({0, 5, 95, 100, 45, 10}).v));
    ASSERT_TRUE(SettingsDb::StoreSilent(true));
    Six six;
    bool silent = false;
    ASSERT_TRUE(SettingsDb::GetVolumes(six.v));
    ASSERT_TRUE(SettingsDb::GetSilent(silent));
    EXPECT_EQ(six.Values(), (std::vector<int>{0, 5, 95, 100, 45, 10}));
    EXPECT_TRUE(silent);
    RawDb raw(home.Dir().File("Tarvik.Db"));
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM Volumes"), 6) << "one row per effect";
    EXPECT_EQ(raw.QueryInt("SELECT value FROM Volumes WHERE effect = 'clean'"), 95);
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM Switches"), 1);
}

// The trap of the positional layout: a seventh effect took the switch's row
// there. By name, seven volumes and the switch keep their own values, and
// a reader that asks for effects in another order gets each its own.
TEST(SettingsStore, ASeventhEffectAndTheSwitchKeepTheirOwnValues) {
    ScopedHome home;
    const NamedVolume seven[] = {{"rebound", 10}, {"basket", 20}, {"clean", 30}, {"yehaa", 40},
                                 {"airhorn", 50}, {"pip", 60},    {"swish", 70}};
    ASSERT_TRUE(SettingsDb::StoreSilent(true));
    ASSERT_TRUE(SettingsDb::StoreVolumes(seven));
    bool silent = false;
    ASSERT_TRUE(SettingsDb::GetSilent(silent));
    EXPECT_TRUE(silent) << "seven volumes leave the switch as it was";
    ASSERT_TRUE(SettingsDb::StoreSilent(false));
    NamedVolume back[] = {{"swish"}, {"pip"}, {"rebound"}};
    ASSERT_TRUE(SettingsDb::GetVolumes(back));
    EXPECT_EQ(back[0].value, 70) << "the switch leaves the seventh volume as it was";
    EXPECT_EQ(back[1].value, 60);
    EXPECT_EQ(back[2].value, 10);
    NamedVolume unknown[] = {{"rebound", -1}, {"whistle", -1}};
    EXPECT_FALSE(SettingsDb::GetVolumes(unknown)) << "an effect never stored";
    EXPECT_EQ(unknown[0].value, -1) << "untouched: the volumes go together or not at all";
    const NamedVolume quoted[] = {{"rebound", 5}, {"x' OR '1", 5}};
    EXPECT_FALSE(SettingsDb::StoreVolumes(quoted)) << "a name that is no plain word";
    ASSERT_TRUE(SettingsDb::GetVolumes(back));
    EXPECT_EQ(back[2].value, 10) << "and nothing of that call was written";
}

// Settings written first into a fresh file must not keep the score store
// from setting up its own table: it leaves any file that holds a table alone.
TEST(SettingsStore, SettingsFirstInAFreshFileLeaveTheBestScoreStorable) {
    ScopedHome home;
    ASSERT_TRUE(SettingsDb::StoreSilent(false));
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(1375));
    int best = 0;
    ASSERT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 1375);
}

TEST(SettingsStore, ValuesOutOfRangeAreNotTaken) {
    ScopedHome home;
    ASSERT_TRUE(SettingsDb::StoreVolumes(Six({50, 50, 50, 50, 50, 50}).v));
    ASSERT_TRUE(SettingsDb::StoreSilent(true));
    {
        RawDb raw(home.Dir().File("Tarvik.Db"));
        ASSERT_TRUE(raw.Exec("UPDATE Volumes SET value = 101 WHERE effect = 'clean'"));
        ASSERT_TRUE(raw.Exec("UPDATE Switches SET value = 2 WHERE name = 'silent'"));
    }
    Six six({7, 7, 7, 7, 7, 7});
    bool silent = false;
    EXPECT_FALSE(SettingsDb::GetVolumes(six.v));
    EXPECT_EQ(six.v[0].value, 7) << "untouched: the six go together or not at all";
    EXPECT_FALSE(SettingsDb::GetSilent(silent));
    EXPECT_FALSE(silent);
}

// A file of the earlier layout: table Settings, volumes under 1..6 in the
// effects' order of then, the switch under 7. The first use moves every row
// to its name, drops the old table, and leaves the best score alone.
TEST(SettingsStore, AnEarlierFileIsMovedToNamesInPlace) {
    const struct {
        const char* name;
        const char* rows;  // VALUES of the old table
        std::vector<int> volumes;  // -1 each: none stored
        int silent;                // -1: none stored
    } cases[] = {
        {"all seven", "(1, 5), (2, 10), (3, 15), (4, 20), (5, 25), (6, 30), (7, 1)", {5, 10, 15, 20, 25, 30}, 1},
        {"only the switch", "(7, 0)", {-1, -1, -1, -1, -1, -1}, 0},
        {"rows of no setting are dropped", "(1, 5), (9, 3), (0, 4)", {-1, -1, -1, -1, -1, -1}, -1},
        {"an empty table", "", {-1, -1, -1, -1, -1, -1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        const std::string file = home.Dir().File("Tarvik.Db");
        ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(900));
        {
            RawDb raw(file);
            ASSERT_TRUE(raw.Exec("CREATE TABLE Settings ( name INTEGER PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"));
            if (*c.rows) {
                ASSERT_TRUE(raw.Exec(std::string("INSERT INTO Settings(name, value) VALUES ") + c.rows));
            }
        }
        bool silent = false;
        EXPECT_EQ(SettingsDb::GetSilent(silent), c.silent >= 0);
        if (c.silent >= 0) {
            EXPECT_EQ(silent, c.silent == 1);
        }
        Six six;
        EXPECT_EQ(SettingsDb::GetVolumes(six.v), c.volumes[0] >= 0);
        EXPECT_EQ(six.Values(), c.volumes);
        RawDb raw(file);
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM sqlite_master WHERE name = 'Settings'"), 0)
            << "the old table is gone";
        EXPECT_EQ(raw.QueryInt("SELECT value FROM Score WHERE type = 1"), 900);
    }
}

}  // namespace

namespace {

using namespace tarvik_test;

// A volume key or the silent switch while another process holds the file:
// the frame does not wait for it; the last change of each setting waits and
// goes in once the file is free.
TEST(SettingsStore, ChangesWhileTheFileIsHeldWaitAndGoInOnceItIsFree) {
    ScopedHome home;
    const char* const names[] = {"rebound", "basket", "clean", "yehaa", "airhorn", "pip"};
    auto six = [&](int from) {
        std::array<NamedVolume, 6> v;
        for (int i = 0; i < 6; ++i) v[i] = {names[i], from + 10 * i};
        return v;
    };
    const auto first = six(10);
    ASSERT_TRUE(SettingsDb::StoreVolumes(first.data(), 6));
    ASSERT_TRUE(SettingsDb::StoreSilent(false));
    {
        LockHolderProcess lock(home.Dir().File("Tarvik.Db"));
        ASSERT_TRUE(lock.Ready());
        const auto louder = six(15);
        const auto loudest = six(20);
        EXPECT_TRUE(SettingsDb::StoreVolumes(louder.data(), 6));
        EXPECT_TRUE(SettingsDb::StoreVolumes(loudest.data(), 6));
        EXPECT_TRUE(SettingsDb::StoreSilent(true));
        EXPECT_TRUE(StoreRetry::IsPending("volumes"));
        EXPECT_TRUE(StoreRetry::IsPending("silent switch"));
    }
    EXPECT_TRUE(StoreRetry::FinishPending());
    auto volumes = six(0);
    ASSERT_TRUE(SettingsDb::GetVolumes(volumes.data(), 6));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(volumes[i].value, 20 + 10 * i) << names[i];
    bool silent = false;
    ASSERT_TRUE(SettingsDb::GetSilent(silent));
    EXPECT_TRUE(silent);
}

}  // namespace
