// SPDX-License-Identifier: Zlib
// The best score as the time-up screen reads it, frame after frame: never a
// value the file no longer holds, whoever changed it and however soon after
// the last read.
#include <gtest/gtest.h>

#include <string>

#include "platform/OspIo.h"
#include "store/ScoreDbManager.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

class KeptBestTest : public ::testing::Test {
protected:
    std::string HostFile() const { return m_home.Dir().File("Tarvik.Db"); }

    // What the time-up screen would show now.
    int Shown() {
        int best = 0;
        ScoreDbManager::GetHighestScore(best);
        return best;
    }

    ScopedHome m_home;
};

// Each writer stores a new best between two frames, many times in quick
// succession, so that several writes fall within one tick of the file
// system's clock and the file's size never changes.
struct Writer {
    const char* name;
    bool (*write)(const std::string& file, int value);
};

bool WriteThroughTheStore(const std::string&, int value) { return ScoreDbManager::UpdateHighestScore(value); }

bool WriteThroughAnotherConnection(const std::string& file, int value) {
    RawDb raw(file);
    return raw.Exec("UPDATE Score SET value = " + std::to_string(value) + " WHERE type = 1");
}

bool WriteInsideAnExplicitTransaction(const std::string& file, int value) {
    RawDb raw(file);
    return raw.Exec("BEGIN IMMEDIATE") &&
           raw.Exec("UPDATE Score SET value = " + std::to_string(value) + " WHERE type = 1") && raw.Exec("COMMIT");
}

TEST_F(KeptBestTest, ANewBestShowsOnTheVeryNextFrameWhoeverStoresIt) {
    const Writer writers[] = {
        {"this store", WriteThroughTheStore},
        {"another connection", WriteThroughAnotherConnection},
        {"another connection's transaction", WriteInsideAnExplicitTransaction},
    };
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(100));
    int best = 100;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        for (int round = 0; round < 25; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(Shown(), best);
            ASSERT_EQ(Shown(), best);  // a second frame with nothing new
            best += 25;
            ASSERT_TRUE(w.write(HostFile(), best));
            EXPECT_EQ(Shown(), best);
        }
    }
}

TEST_F(KeptBestTest, ARemovedFileIsNoLongerAnswered) {
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(300));
    ASSERT_EQ(Shown(), 300);
    ASSERT_EQ(Osp::Io::Database::Delete(L"/Home/Tarvik.Db"), Osp::Base::E_SUCCESS);

    int best = 7;
    EXPECT_FALSE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 7);
    EXPECT_FALSE(ScoreDbManager::GetHighestScore(best));  // the new, empty file
    EXPECT_EQ(best, 7);
}

// A row that holds no int counts as found but gives no value: every read
// must leave the caller's preset, whatever the preset was last time.
TEST_F(KeptBestTest, ARowWithoutAValueNeverHandsOutAnEarlierPreset) {
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(50));
    {
        RawDb raw(HostFile());
        ASSERT_TRUE(raw.Exec("UPDATE Score SET value = NULL WHERE type = 1"));
    }
    const int presets[] = {0, 11, -3, 0};
    for (int preset : presets) {
        SCOPED_TRACE(preset);
        int best = preset;
        EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
        EXPECT_EQ(best, preset);
    }
}

}  // namespace
