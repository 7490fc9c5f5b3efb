// SPDX-License-Identifier: Zlib
// test_bot_search.cpp: the bot's aim and pace on the real game: the shot it
// picks from each of the 19 spots scores when played through the touch
// handlers, exactly as its lone flight foretold; it reads the game without
// changing it; it steers clear of a ball in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bot/BotPlayer.h"
#include "bot/ShotSearch.h"
#include "game/BallSteps.h"
#include "tests/GameFixture.h"

namespace {

using bot::BotPlayer;
using bot::LoneFlight;
using bot::ShotChoice;
using bot::ShotSearch;
using bot::Touch;

struct Spot {
    int x, y, points;
};

std::vector<Spot> AllSpots() {
    std::vector<Spot> spots;
    for (const auto& p : BallPoses3) spots.push_back({p[0], p[1], 75});
    for (const auto& p : BallPoses2) spots.push_back({p[0], p[1], 50});
    return spots;
}

class BotTest : public tarvik_test::GameFixture {
protected:
    void PutWaitingBall(const Spot& spot) {
        m_game->m_ballStart.x = static_cast<float>(spot.x);
        m_game->m_ballStart.y = static_cast<float>(spot.y);
        m_game->m_ballStart.userInt[BALL_POINTS] = spot.points;
    }

    void Deliver(const std::vector<Touch>& touches) {
        for (const Touch& t : touches) {
            if (t.kind == Touch::kPress) m_game->TouchPressed(t.x, t.y);
            else if (t.kind == Touch::kMove) m_game->TouchMoved(t.x, t.y);
            else m_game->TouchReleased(t.x, t.y);
        }
    }

    // Plays a chosen shot through the touch handlers as the bot would: a
    // press on the waiting ball, the release `releaseIn` frames later at the
    // drag point. Returns the move (frames from the release) in which it
    // scored, or -1 when it did not score within the horizon.
    int PlayShot(const ShotChoice& choice, int releaseIn) {
        m_game->TouchPressed(static_cast<int>(m_game->m_ballStart.x), static_cast<int>(m_game->m_ballStart.y));
        for (int f = 0; f < releaseIn; ++f) {
            if (f == releaseIn - 1) m_game->TouchMoved(choice.dragX, choice.dragY);
            RunFrame();
        }
        const int score = m_game->m_nScore;
        m_game->TouchReleased(choice.dragX, choice.dragY);
        for (int move = 1; move <= ShotSearch::kHorizon && BallCount() > 0; ++move) {
            RunFrame();
            if (m_game->m_nScore != score) return move;
        }
        return -1;
    }
};

// 1. From every spot, for every intent, the shot the search picks does in
// real play, through the touch handlers, what its lone flight foretold: a
// basket of the spot's points on the foretold frame, clean exactly when
// foretold, or no basket. Baskets and near misses are found from every spot.
TEST_F(BotTest, ShotFromEverySpotDoesWhatItsFlightForetold) {
    const struct {
        const char* name;
        bot::Intent intent;
    } intents[] = {{"clean", bot::Intent::kClean}, {"basket", bot::Intent::kBasket}, {"near miss", bot::Intent::kNearMiss}};
    constexpr int kReleaseIn = 6;
    ShotSearch search;
    for (const auto& it : intents) {
        int meant = 0;
        for (const Spot& spot : AllSpots()) {
            SCOPED_TRACE(testing::Message() << it.name << ", spot (" << spot.x << ", " << spot.y << ")");
            m_game->GoToGameMain();
            PutWaitingBall(spot);
            const ShotChoice choice = search.Choose(*m_game, kReleaseIn, it.intent, 1);
            ASSERT_TRUE(choice.found);
            EXPECT_LE(choice.flown, ShotSearch::kFlightBudget);
            const LoneFlight& f = choice.flight;
            const int move = PlayShot(choice, kReleaseIn);
            if (f.scores) {
                EXPECT_EQ(move, f.basketMove);
                EXPECT_EQ(m_game->m_nScore, spot.points);
                EXPECT_EQ(m_game->m_bShowClean, f.clean);
            } else {
                EXPECT_EQ(move, -1) << "a miss foretold scored";
            }
            switch (it.intent) {
                case bot::Intent::kClean: meant += f.scores && f.clean; break;
                case bot::Intent::kBasket: meant += f.scores && !f.clean; break;
                case bot::Intent::kNearMiss: meant += bot::IsNearMiss(f); break;
            }
        }
        std::printf("  %s wanted: found from %d of 19 spots\n", it.name, meant);
        if (it.intent != bot::Intent::kClean) {
            EXPECT_EQ(meant, 19) << it.name;
        }
    }
}

// 2. A search reads the game and leaves it as it was: balls in flight,
// waiting ball, score, and the random sequence the start spots come from.
TEST_F(BotTest, ASearchChangesNothingInTheGame) {
    PutWaitingBall({290, 159, 75});
    AddBall(200.0f, 100.0f, -3.0f, -2.0f, 0, 75);
    AddBall(120.0f, 60.0f, -1.0f, 4.0f, 1, 50);
    auto state = [this]() {
        std::vector<float> v = {m_game->m_ballStart.x, m_game->m_ballStart.y, float(m_game->m_nScore),
                                float(m_game->m_ballStart.userInt[BALL_DRAG_X]), float(m_game->m_ballStart.userInt[BALL_DRAG_Y])};
        for (int i = 0; i < BallCount(); ++i) {
            const BOB* b = BallAt(i);
            v.insert(v.end(), {b->x, b->y, b->vx, b->vy, float(b->userInt[BALL_UPPER_GATE]), float(b->userInt[BALL_TOUCHED]),
                               float(b->counter[BALL_FLOOR_BOUNCES])});
        }
        return v;
    };
    const std::vector<float> before = state();
    std::srand(99);
    const int expected = std::rand();
    std::srand(99);
    ShotSearch search;
    const ShotChoice choice = search.Choose(*m_game, 6);
    EXPECT_TRUE(choice.found);
    EXPECT_EQ(std::rand(), expected) << "the search draws no random numbers";
    EXPECT_EQ(state(), before);
}

// 3. The bot's gestures: a press on the waiting ball, moves, and the release
// 4 to 10 frames after the press where the last move went, which is the drag
// point the game launches from, and the shot the bot chose.
TEST_F(BotTest, EveryShotIsAPressOnTheBallAFewMovesAndAReleaseAtTheDragPoint) {
    BotPlayer player(3);
    std::vector<int> lengths;
    for (int shot = 0; shot < 25; ++shot) {
        SCOPED_TRACE(testing::Message() << "shot " << shot);
        const float bx = m_game->m_ballStart.x, by = m_game->m_ballStart.y;
        int frames = 0, pressAt = -1;
        bool released = false;
        Touch last{};
        while (!released && frames < 200) {
            std::vector<Touch> touches;
            player.BeforeFrame(*m_game, touches);
            for (const Touch& t : touches) {
                if (t.kind == Touch::kPress) {
                    pressAt = frames;
                    EXPECT_EQ(t.x, int(bx));
                    EXPECT_EQ(t.y, int(by));
                }
                if (t.kind == Touch::kRelease) {
                    released = true;
                    EXPECT_EQ(t.x, last.x);
                    EXPECT_EQ(t.y, last.y);
                    EXPECT_EQ(m_game->m_ballStart.userInt[BALL_DRAG_X], t.x) << "the game aims where the bot meant";
                    EXPECT_EQ(m_game->m_ballStart.userInt[BALL_DRAG_Y], t.y);
                    EXPECT_EQ(t.x, player.LastChoice().dragX);
                    EXPECT_EQ(t.y, player.LastChoice().dragY);
                    lengths.push_back(frames - pressAt);
                }
                last = t;
            }
            Deliver(touches);
            RunFrame();
            ++frames;
        }
        ASSERT_TRUE(released);
    }
    for (int n : lengths) {
        EXPECT_GE(n, BotPlayer::kShortestDrag);
        EXPECT_LE(n, BotPlayer::kLongestDrag);
    }
    EXPECT_NE(*std::min_element(lengths.begin(), lengths.end()), *std::max_element(lengths.begin(), lengths.end()))
        << "the pace varies";
}

// 4. A ball in flight that would cross the lone choice's path when the new
// ball gets there turns the bot to another shot, and that one scores with
// the other ball in play.
TEST_F(BotTest, ABallThatWouldCrossThePathTurnsTheBotToAnotherShotThatScores) {
    const Spot spot{290, 159, 75};
    PutWaitingBall(spot);
    ShotSearch search;
    constexpr int kReleaseIn = 6;
    const ShotChoice lone = search.Choose(*m_game, kReleaseIn);
    ASSERT_TRUE(lone.found);
    std::vector<bot::Traffic::Point> path;
    search.Fly(*m_game, lone.dragX, lone.dragY, &path);
    // A ball dropped straight down so as to be where the shot is, when it is
    // there, in the middle of its flight (away from rim and board).
    const std::size_t k = path.size() / 2;
    ASSERT_GT(path[k].x, 100.0f);
    const int moves = kReleaseIn + static_cast<int>(k) + 1;
    const float dropFrom = path[k].y - static_cast<float>(moves * (moves - 1)) / 2.0f;
    AddBall(path[k].x, dropFrom, 0.0f, 0.0f, 0, 50);
    const bot::Traffic traffic = search.Forecast(*m_game, moves);
    ASSERT_EQ(traffic.balls[0].size(), static_cast<std::size_t>(moves));
    EXPECT_NEAR(traffic.balls[0].back().y, path[k].y, 0.01f) << "the dropped ball meets the path on time";

    const ShotChoice turned = search.Choose(*m_game, kReleaseIn);
    ASSERT_TRUE(turned.found);
    EXPECT_TRUE(turned.dragX != lone.dragX || turned.dragY != lone.dragY);

    // Played for real with the dropped ball in play: the press now, the
    // release kReleaseIn frames later.
    m_game->TouchPressed(spot.x, spot.y);
    for (int f = 0; f < kReleaseIn; ++f) {
        if (f == kReleaseIn - 1) m_game->TouchMoved(turned.dragX, turned.dragY);
        RunFrame();
    }
    m_game->TouchReleased(turned.dragX, turned.dragY);
    for (int f = 0; f < ShotSearch::kHorizon && m_game->m_nScore == 0; ++f) RunFrame();
    EXPECT_EQ(m_game->m_nScore, spot.points);
}

}  // namespace

namespace {

// 5. The search spread over frames makes the same flights as the search made
// at once, whatever the share of each frame, and no frame makes more flights
// than it was given.
TEST_F(BotTest, ASearchSpreadOverFramesChoosesAsTheWholeSearch) {
    const struct {
        Spot spot;
        bot::Intent intent;
        bool traffic;
    } cases[] = {
        {{290, 159, 75}, bot::Intent::kClean, false},   {{290, 159, 75}, bot::Intent::kNearMiss, true},
        {{330, 120, 75}, bot::Intent::kBasket, true},   {{200, 170, 50}, bot::Intent::kClean, true},
        {{250, 150, 50}, bot::Intent::kNearMiss, false},
    };
    ShotSearch whole, spread;
    for (const auto& c : cases) {
        m_game->GoToGameMain();
        PutWaitingBall(c.spot);
        if (c.traffic) AddBall(150.0f, 60.0f, -2.0f, 1.0f, 0, 50);
        const ShotChoice once = whole.Choose(*m_game, 20, c.intent, 5);
        for (int share : {1, 6, 17}) {
            SCOPED_TRACE(testing::Message() << "spot (" << c.spot.x << ", " << c.spot.y << "), intent "
                                            << int(c.intent) << ", " << share << " flights a frame");
            spread.Begin(*m_game, c.intent, 20, 5);
            int frames = 0, flown = spread.Result().flown;
            while (!spread.Step(*m_game, share) && frames < 1000) {
                EXPECT_LE(spread.Result().flown - flown, share);
                flown = spread.Result().flown;
                ++frames;
            }
            EXPECT_LE(spread.Result().flown - flown, share);
            EXPECT_GE(frames, (once.flown - 2) / share - 1) << "the work is spread, not done at once";
            EXPECT_EQ(spread.Result().found, once.found);
            EXPECT_EQ(spread.Result().dragX, once.dragX);
            EXPECT_EQ(spread.Result().dragY, once.dragY);
            EXPECT_EQ(spread.Result().flown, once.flown);
        }
    }
}

// 6. A whole game played by the bot, through the touch handlers: a third
// ball never flies, shots come no sooner than 1.2 s apart and nearly all
// within 2.5 s, some score and some miss, and the game reaches its time-up
// within 200 s.
TEST_F(BotTest, ABotGameKeepsAPlayersPaceAndReachesItsTimeUp) {
    BotPlayer player(11);
    std::vector<int> intervals;
    int lastShot = -1, frame = 0;
    const int limit = 200000 / static_cast<int>(kFramePeriodMs);
    for (; frame < limit && m_game->m_nGameState == GAME_STATE_PLAY; ++frame) {
        const int shots = m_game->m_nShotCount;
        std::vector<Touch> touches;
        player.BeforeFrame(*m_game, touches);
        Deliver(touches);
        if (m_game->m_nShotCount > shots) {
            if (lastShot >= 0) intervals.push_back(frame - lastShot);
            lastShot = frame;
        }
        RunFrame();
        ASSERT_LE(BallCount(), BotPlayer::kMostInFlight) << "frame " << frame;
    }
    EXPECT_EQ(m_game->m_nGameState, GAME_STATE_TIME_UP) << "after " << frame << " frames";
    ASSERT_GT(intervals.size(), 30u);
    int within = 0;
    for (int n : intervals) {
        EXPECT_GE(n, BotPlayer::kShortestInterval);
        within += n <= BotPlayer::kLongestInterval;
    }
    EXPECT_GE(within * 100, static_cast<int>(intervals.size()) * 95) << within << " of " << intervals.size();
    const int shots = m_game->m_nShotCount;
    std::printf("  %d shots, %d points, time-up at frame %d\n", shots, m_game->m_nScore, frame);
    EXPECT_GT(m_game->m_nScore, 0);
    EXPECT_LT(m_game->m_nScore, shots * 75 * 3) << "not every shot scores";
}

}  // namespace

namespace {

// 7. A choice given up (its path no longer clear at the press) gives way to
// the next drag point found that does what is meant, each one once, until
// none is left.
TEST_F(BotTest, AChoiceGivenUpGivesWayToTheNextOneFound) {
    PutWaitingBall({290, 159, 75});
    ShotSearch search;
    const ShotChoice first = search.Choose(*m_game, 6, bot::Intent::kNearMiss, 0);
    ASSERT_TRUE(first.found);
    std::vector<std::pair<int, int>> seen = {{first.dragX, first.dragY}};
    while (search.Drop()) {
        const ShotChoice& next = search.Result();
        SCOPED_TRACE(testing::Message() << "drag point " << seen.size() + 1);
        EXPECT_TRUE(bot::IsNearMiss(next.flight));
        const std::pair<int, int> at{next.dragX, next.dragY};
        EXPECT_EQ(std::find(seen.begin(), seen.end(), at), seen.end()) << "offered twice";
        seen.push_back(at);
        ASSERT_LE(seen.size(), static_cast<std::size_t>(ShotSearch::kEnough));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(ShotSearch::kEnough));
    EXPECT_FALSE(search.Result().found);
}

}  // namespace
