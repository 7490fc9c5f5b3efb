// SPDX-License-Identifier: Zlib
// A whole game on a store that cannot be used: it starts with the first
// background, plays to time-up and shows the time-up screen, and the
// player's file keeps every byte. Once the fault goes, what was stored
// before is all still there, and a best the fault refused goes in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "store/ScoreDbManager.h"
#include "store/StoreRetry.h"
#include "tests/DbTestSupport.h"
#include "tests/GameFixture.h"

namespace {

using namespace tarvik_test;

class BrokenStoreGame : public GameFixture {
protected:
    void TearDown() override {
        StoreRetry::Forget();
        GameFixture::TearDown();
    }
    std::string HostFile() const { return m_home.Dir().File("Tarvik.Db"); }

    // Starts a new game object, plays it until the clock runs out with
    // `score` points and shows the time-up screen for a few frames.
    // A store that still reads gives the background it holds (2).
    void PlayAGameTo(int score, bool readable = false) {
        m_game = std::make_unique<TarvikGame>();
        ASSERT_TRUE(m_game->Game_Init(kSeed));
        EXPECT_EQ(m_game->m_nBackgroundIndex, readable ? 2 : 0);
        EXPECT_EQ(m_game->m_pBackgroundBitmap,
                  readable ? m_game->m_pBackground3Bitmap : m_game->m_pBackground1Bitmap);
        RunFrames(2);
        m_game->m_nScore = score;
        m_game->m_bClockRunning = true;
        m_game->m_llElapsed = 90000;
        Osp::System::SystemTime::GetTicks(m_game->m_llLastTicks);
        RunFrames(4);
        EXPECT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP);
    }
};

class GameOnBrokenStoreTest : public BrokenStoreGame, public ::testing::WithParamInterface<DbFault> {};

TEST_P(GameOnBrokenStoreTest, TheGamePlaysOnWithItsDefaultsAndTheFileKeepsItsBytes) {
    m_game.reset();
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(450));
    ASSERT_TRUE(ScoreDbManager::UpdateIndexOfBg(2));
    const bool readable = DbFaultNeedsUnprivileged(GetParam());
    const bool ran = RunUnderFault(GetParam(), m_home.Dir().Path(), HostFile(), [this, readable] {
        PlayAGameTo(900, readable);
        m_game.reset();
    });
    if (!ran) GTEST_SKIP() << "cannot drop root, so nothing is read-only";
    if (GetParam() == DbFault::Garbage) return;
    if (GetParam() == DbFault::Locked) {
        // The best offered at time-up waited for the file and goes in now.
        EXPECT_TRUE(StoreRetry::FinishPending());
        ExpectStillStored(ScoreDbManager::GetHighestScore, 900);
        ExpectStillStored(ScoreDbManager::GetIndexOfBg, 2);
        return;
    }
    // A read-only store: the best it refused waited in memory and goes in
    // once the fault is mended; the court stays as stored.
    ExpectStillStored(ScoreDbManager::GetIndexOfBg, 2);
    EXPECT_TRUE(StoreRetry::FinishPending());
    ExpectStillStored(ScoreDbManager::GetHighestScore, 900);
}

INSTANTIATE_TEST_SUITE_P(Faults, GameOnBrokenStoreTest, AllDbFaults(), DbFaultTestName);

class GameWithoutADataFolderTest : public BrokenStoreGame {};

TEST_F(GameWithoutADataFolderTest, AFolderThatCannotBeMadeLeavesTheGameOnItsDefaults) {
    ASSERT_TRUE(WriteFileBytes(m_home.Dir().File("plain"), "x"));
    Osp::Host::SetHomeFolder(m_home.Dir().File("plain") + "/home");
    PlayAGameTo(900);
    EXPECT_EQ(FileBytes(m_home.Dir().File("plain")), "x");
}

}  // namespace
