// SPDX-License-Identifier: Zlib
// The sound settings beside the score store: kept across opens, never a mix
// of old and new, and never in the way of the Score table.
#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "OspIo.h"
#include "ScoreDbManager.h"
#include "SettingsDb.h"
#include "StoreRetry.h"
#include "TestSupport.h"

namespace {

using namespace tarvik_test;

TEST(SettingsStore, NothingStoredLeavesTheCallersValues) {
    ScopedHome home;
    int volumes[6] = {1, 2, 3, 4, 5, 6};
    bool silent = true;
    EXPECT_FALSE(SettingsDb::GetVolumes(volumes));
    EXPECT_FALSE(SettingsDb::GetSilent(silent));
    EXPECT_EQ(volumes[5], 6);
    EXPECT_TRUE(silent);
}

TEST(SettingsStore, StoredSettingsComeBackAndTheLastWriteWins) {
    ScopedHome home;
    ASSERT_TRUE(SettingsDb::StoreVolumes({50, 50, 50, 50, 50, 50}));
    ASSERT_TRUE(SettingsDb::StoreVolumes({0, 5, 95, 100, 45, 10}));
    ASSERT_TRUE(SettingsDb::StoreSilent(true));
    int volumes[6] = {};
    bool silent = false;
    ASSERT_TRUE(SettingsDb::GetVolumes(volumes));
    ASSERT_TRUE(SettingsDb::GetSilent(silent));
    EXPECT_EQ(std::vector<int>(volumes, volumes + 6), (std::vector<int>{0, 5, 95, 100, 45, 10}));
    EXPECT_TRUE(silent);
    RawDb raw(home.Dir().File("Tarvik.Db"));
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM Settings"), 7) << "one row per setting";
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
    ASSERT_TRUE(SettingsDb::StoreVolumes({50, 50, 50, 50, 50, 50}));
    ASSERT_TRUE(SettingsDb::StoreSilent(true));
    {
        RawDb raw(home.Dir().File("Tarvik.Db"));
        ASSERT_TRUE(raw.Exec("UPDATE Settings SET value = 101 WHERE name = 3"));
        ASSERT_TRUE(raw.Exec("UPDATE Settings SET value = 2 WHERE name = 7"));
    }
    int volumes[6] = {7, 7, 7, 7, 7, 7};
    bool silent = false;
    EXPECT_FALSE(SettingsDb::GetVolumes(volumes));
    EXPECT_EQ(volumes[0], 7) << "untouched: the six go together or not at all";
    EXPECT_FALSE(SettingsDb::GetSilent(silent));
    EXPECT_FALSE(silent);
}

}  // namespace

namespace {

using namespace tarvik_test;

// A volume key or the silent switch while another process holds the file:
// the frame does not wait for it; the last change of each setting waits and
// goes in once the file is free.
TEST(SettingsStore, ChangesWhileTheFileIsHeldWaitAndGoInOnceItIsFree) {
    ScopedHome home;
    const int first[SETTINGS_VOLUME_COUNT] = {10, 20, 30, 40, 50, 60};
    ASSERT_TRUE(SettingsDb::StoreVolumes(first));
    ASSERT_TRUE(SettingsDb::StoreSilent(false));
    {
        LockHolderProcess lock(home.Dir().File("Tarvik.Db"));
        ASSERT_TRUE(lock.Ready());
        const int louder[SETTINGS_VOLUME_COUNT] = {15, 25, 35, 45, 55, 65};
        const int loudest[SETTINGS_VOLUME_COUNT] = {20, 30, 40, 50, 60, 70};
        EXPECT_TRUE(SettingsDb::StoreVolumes(louder));
        EXPECT_TRUE(SettingsDb::StoreVolumes(loudest));
        EXPECT_TRUE(SettingsDb::StoreSilent(true));
        EXPECT_TRUE(StoreRetry::IsPending("volumes"));
        EXPECT_TRUE(StoreRetry::IsPending("silent switch"));
    }
    EXPECT_TRUE(StoreRetry::FinishPending());
    int volumes[SETTINGS_VOLUME_COUNT] = {};
    ASSERT_TRUE(SettingsDb::GetVolumes(volumes));
    for (int i = 0; i < SETTINGS_VOLUME_COUNT; ++i) EXPECT_EQ(volumes[i], 20 + 10 * i) << i;
    bool silent = false;
    ASSERT_TRUE(SettingsDb::GetSilent(silent));
    EXPECT_TRUE(silent);
}

}  // namespace
