// SPDX-License-Identifier: Zlib
// test_app_attract.cpp: the demo on the real form, frame by frame: when the
// idle count starts and stops, what ends the demo and what that leaves, the
// demo game's time-up and the one after it, autoplay, and the day's challenge.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/records/DailyGame.h"
#include "app/screens/StatsScreen.h"
#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "sound/AudioPlay.h"
#include "store/ScoreDbManager.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Graphics::Point;

class AttractTest : public ::testing::Test {
protected:
    void SetUp() override {
        Osp::Host::UseVirtualClock(1000);
        Osp::Host::SetSilentMode(false);
        tarvik_test::UseCommittedResources();
        gameSeed = {true, 11};
    }

    void TearDown() override {
        m_form.reset();
        gameSeed = {};
        gameAutoplay = false;
        Osp::Host::UseRealClock();
    }

    void Start() {
        m_form = std::make_unique<Form1>();
        ASSERT_TRUE(m_form->Initialize());
        ASSERT_EQ(m_form->OnInitializing(), Osp::Base::E_SUCCESS);
    }

    // One timer expiry and the frame it asks for, as the runner serves them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Osp::Host::AdvanceVirtualClock(Form1::kFramePeriodMs);
            m_form->OnTimerExpired(*m_form->m_pTimer);
            m_form->OnDraw();
        }
    }

    void StartDemo() {
        Frames(Attract::kIdleFrames);
        ASSERT_TRUE(m_form->m_attract.InDemo());
        Frames(2 * bot::BotPlayer::kLongestInterval);
        ASSERT_GT(Game().m_nShotCount, 0) << "the bot shoots";
    }

    // Leaves the game `leftMs` of play and runs frames until its time-up
    // (at most 200, the last one the time-up frame).
    void PlayToTheTimeUp(long long leftMs) {
        Game().m_llElapsed = GAME_LENGTH_MS - leftMs;
        for (int i = 0; i < 200 && Game().m_nGameState == GAME_STATE_PLAY; ++i) Frames(1);
    }

    TarvikGame& Game() { return m_form->m_game; }

    tarvik_test::ScopedHome m_home;
    std::unique_ptr<Form1> m_form;
};

// 1. The demo waits for 589 frames of an unplayed play screen; a shot by the
// player, or the settings screen, keeps it away.
TEST_F(AttractTest, TheDemoStartsOnlyAfterTwentyIdleSecondsOfAnUnplayedGame) {
    Start();
    Frames(Attract::kIdleFrames - 1);
    EXPECT_FALSE(m_form->m_attract.InDemo());
    EXPECT_EQ(Game().m_nShotCount, 0);
    Frames(1);
    EXPECT_TRUE(m_form->m_attract.InDemo());

    const struct {
        const char* name;
        void (*before)(Form1&);
    } cases[] = {
        {"after a shot",
         [](Form1& f) {
             const int x = static_cast<int>(f.m_game.m_ballStart.x), y = static_cast<int>(f.m_game.m_ballStart.y);
             f.DeliverTouch(Osp::Ui::TOUCH_PRESSED, Point(x, y));
             f.DeliverTouch(Osp::Ui::TOUCH_RELEASED, Point(x, y));
         }},
        {"on the settings screen", [](Form1& f) { f.m_game.m_nGameState = GAME_STATE_SETTINGS; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_form.reset();
        Start();
        c.before(*m_form);
        Frames(Attract::kIdleFrames + 50);
        EXPECT_FALSE(m_form->m_attract.BotPlaying());
    }
}

// 2. A touch or a volume key ends the demo with a fresh game on the player's
// court, volumes and silent switch, and does nothing else: the gesture that
// ended it launches nothing, the key steps no volume.
TEST_F(AttractTest, AnyInputEndsTheDemoWithAFreshGameAndDoesNothingElse) {
    const struct {
        const char* name;
        bool key;
    } cases[] = {{"a touch", false}, {"a volume key", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_form.reset();
        Start();
        Game().m_nBackgroundIndex = 2;
        Game().m_pBackgroundBitmap = Game().m_pBackground3Bitmap;
        StartDemo();
        const std::array<int, 6> volumes = {player1Volume, player2Volume, player3Volume,
                                            player4Volume, player5Volume, player6Volume};
        if (c.key) {
            m_form->DeliverKey(true, Osp::Ui::KEY_SIDE_UP);
            m_form->DeliverKey(false, Osp::Ui::KEY_SIDE_UP);
        } else {
            m_form->DeliverTouch(Osp::Ui::TOUCH_PRESSED, Point(200, 100));
        }
        EXPECT_FALSE(m_form->m_attract.BotPlaying());
        EXPECT_EQ(Game().m_nShotCount, 0);
        EXPECT_EQ(Game().m_ballList.GetCount(), 0);
        EXPECT_EQ(Game().m_nScore, 0);
        EXPECT_FALSE(Game().m_bClockRunning);
        EXPECT_EQ(Game().m_nBackgroundIndex, 2);
        EXPECT_EQ(Game().m_pBackgroundBitmap, Game().m_pBackground3Bitmap);
        const std::array<int, 6> after = {player1Volume, player2Volume, player3Volume,
                                          player4Volume, player5Volume, player6Volume};
        EXPECT_EQ(after, volumes);
        EXPECT_FALSE(Osp::Host::GetSilentMode());

        if (!c.key) {
            m_form->DeliverTouch(Osp::Ui::TOUCH_MOVED, Point(120, 60));
            m_form->DeliverTouch(Osp::Ui::TOUCH_RELEASED, Point(120, 60));
            Frames(5);
            EXPECT_EQ(Game().m_ballList.GetCount(), 0) << "the gesture that ended the demo launches nothing";
        }
        // The next gesture is the player's own.
        const int x = static_cast<int>(Game().m_ballStart.x), y = static_cast<int>(Game().m_ballStart.y);
        m_form->DeliverTouch(Osp::Ui::TOUCH_PRESSED, Point(x, y));
        m_form->DeliverTouch(Osp::Ui::TOUCH_RELEASED, Point(x, y));
        EXPECT_EQ(Game().m_nShotCount, 1);
    }
}

// 3. A demo game runs to its time-up, shows it for kTimeUpFrames with the
// player's best, stores no best of its own, and a fresh demo game follows.
// Once the demo ends, a player's time-up stores a best again.
TEST_F(AttractTest, ADemoGameRunsToItsTimeUpStoresNoBestAndAFreshDemoFollows) {
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(1));
    Start();
    StartDemo();
    ASSERT_TRUE(Game().m_bClockRunning);
    ASSERT_GT(Game().m_nScore, 1) << "a score that a time-up would store";
    PlayToTheTimeUp(2000);
    ASSERT_EQ(Game().m_nGameState, GAME_STATE_TIME_UP);
    EXPECT_FALSE(Game().m_bAiming) << "no drag cut short by the clock, whose aim would stay drawn";
    int best = -1;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 1) << "the demo's time-up stores no best";

    // Frames(1) above ran the time-up frame; the screen shows for the rest.
    for (int i = 1; i < Attract::kTimeUpFrames; ++i) {
        Frames(1);
        ASSERT_EQ(Game().m_nGameState, GAME_STATE_TIME_UP) << "frame " << i << " of the time-up screen";
    }
    EXPECT_TRUE(m_form->m_attract.InDemo());
    Frames(1);
    EXPECT_EQ(Game().m_nGameState, GAME_STATE_PLAY);
    EXPECT_FALSE(Game().m_bClockRunning);
    EXPECT_EQ(Game().m_nScore, 0);
    EXPECT_TRUE(m_form->m_attract.InDemo());
    Frames(2 * bot::BotPlayer::kLongestInterval);
    EXPECT_GT(Game().m_nShotCount, 0) << "the fresh demo game is played";

    m_form->DeliverKey(true, Osp::Ui::KEY_SIDE_UP);
    ASSERT_FALSE(m_form->m_attract.BotPlaying());
    EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(500));
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 500) << "the best is no longer held";
}

// 4. With autoplay the bot plays from the start, unmarked, input does not
// stop it, and its games end: the time-up, then a fresh game it plays too.
TEST_F(AttractTest, AutoplayPlaysFromTheStartAndItsGamesEnd) {
    gameAutoplay = true;
    Start();
    Frames(2 * bot::BotPlayer::kLongestInterval);
    EXPECT_GT(Game().m_nShotCount, 0);
    EXPECT_FALSE(m_form->m_attract.InDemo());
    m_form->DeliverKey(true, Osp::Ui::KEY_SIDE_DOWN);
    m_form->DeliverKey(false, Osp::Ui::KEY_SIDE_DOWN);
    const int shots = Game().m_nShotCount;
    Frames(2 * bot::BotPlayer::kLongestInterval);
    EXPECT_GT(Game().m_nShotCount, shots);

    PlayToTheTimeUp(1000);
    ASSERT_EQ(Game().m_nGameState, GAME_STATE_TIME_UP);
    Frames(Attract::kTimeUpFrames);
    EXPECT_EQ(Game().m_nGameState, GAME_STATE_PLAY);
    Frames(2 * bot::BotPlayer::kLongestInterval);
    EXPECT_GT(Game().m_nShotCount, 0) << "the next game is played";
}

// 5. No demo starts in the day's challenge, however long it waits, so the
// challenge keeps its spots for its player; once the game in play is an
// ordinary one, the demo comes back.
TEST_F(AttractTest, NoDemoStartsInTheDaysChallenge) {
    DailyGame::ExpectDailyGame(20261226);
    Start();
    ASSERT_EQ(DailyGame::DayInPlay(), 20261226);
    const float x = Game().m_ballStart.x, y = Game().m_ballStart.y;
    Frames(3 * Attract::kIdleFrames);
    EXPECT_FALSE(m_form->m_attract.BotPlaying());
    EXPECT_EQ(Game().m_ballStart.x, x) << "the challenge is still on its first spot";
    EXPECT_EQ(Game().m_ballStart.y, y);

    Game().GoToGameMain();  // as play again after the challenge: an ordinary game
    ASSERT_EQ(DailyGame::DayInPlay(), 0);
    Frames(Attract::kIdleFrames);
    EXPECT_TRUE(m_form->m_attract.InDemo());
}

// The first-time hint on the form: through a demo, to the player's own
// first shot; never in a replay. And the "+points" float of a basket.
void ShootUpAndLeft(Form1& form) {
    TarvikGame& g = form.m_game;
    const Point ball(int(g.m_ballStart.x), int(g.m_ballStart.y));
    const Point drag(ball.x - 40, ball.y - 40);
    form.DeliverTouch(Osp::Ui::TOUCH_PRESSED, ball);
    form.DeliverTouch(Osp::Ui::TOUCH_MOVED, drag);
    form.DeliverTouch(Osp::Ui::TOUCH_RELEASED, drag);
}

TEST_F(AttractTest, TheFirstHintLastsThroughADemoAndEndsWithThePlayersOwnFirstShot) {
    Start();
    ASSERT_TRUE(m_form->m_firstHint.Armed()) << "nothing stored yet: a first-time player";
    StartDemo();
    EXPECT_TRUE(m_form->m_firstHint.Armed()) << "the demo's shots are not the player's";
    // A touch ends the demo (and does nothing else); then the player shoots.
    m_form->DeliverTouch(Osp::Ui::TOUCH_PRESSED, Point(200, 120));
    m_form->DeliverTouch(Osp::Ui::TOUCH_RELEASED, Point(200, 120));
    Frames(2);
    EXPECT_TRUE(m_form->m_firstHint.Armed());
    ShootUpAndLeft(*m_form);
    EXPECT_FALSE(m_form->m_firstHint.Armed());
}

TEST_F(AttractTest, TheFirstHintNeverShowsInAReplay) {
    gameReplay = true;
    Start();
    EXPECT_FALSE(m_form->m_firstHint.Armed());
    gameReplay = false;
}

TEST_F(AttractTest, ABasketOfThePlayersShotFloatsItsPointsAndTheFloatPasses) {
    Start();
    TarvikGame& g = m_form->m_game;
    const FirstHint::Gesture gesture = m_form->m_firstHint.GestureFor(g);
    ASSERT_TRUE(gesture.scores);
    const Point ball(gesture.ballX, gesture.ballY), drag(gesture.dragX, gesture.dragY);
    m_form->DeliverTouch(Osp::Ui::TOUCH_PRESSED, ball);
    m_form->DeliverTouch(Osp::Ui::TOUCH_MOVED, drag);
    m_form->DeliverTouch(Osp::Ui::TOUCH_RELEASED, drag);
    RewardCues& cues = m_form->m_rewardCues;
    for (int i = 0; i < 120 && g.m_nScore == 0; ++i) Frames(1);
    ASSERT_GT(g.m_nScore, 0);
    EXPECT_EQ(cues.FloatTexts(), std::vector<std::string>{"+" + std::to_string(g.m_nScore)})
        << "one basket, no multiplier yet";
    Frames(RewardCues::kFloatFrames);
    EXPECT_TRUE(cues.FloatTexts().empty()) << "a float lasts its frames";

    // With a multiplier the float says so; a basket on the time-up screen scores nothing and floats nothing.
    GameBasket basket;
    basket.points = 50;
    basket.awarded = 100;
    basket.multiplier = 2;
    cues.OnBasket(basket);
    basket.awarded = 0;
    basket.inPlay = false;
    cues.OnBasket(basket);
    EXPECT_EQ(cues.FloatTexts(), std::vector<std::string>{"+100 x2"});
}

}  // namespace
