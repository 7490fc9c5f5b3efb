// SPDX-License-Identifier: Zlib
// test_bot_search.cpp: the bot's aim and pace on the real game: the shot it
// picks from each of the 19 spots scores when played through the touch
// handlers, exactly as its lone flight foretold; it reads the game without
// changing it; it steers clear of a ball in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BallSteps.h"
#include "BotPlayer.h"
#include "GameFixture.h"
#include "ShotSearch.h"

namespace {

using bot::BotPlayer;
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

    // Lets the bot play frame by frame until it has released one shot;
    // returns the touches it made. Fails the test if no shot comes.
    std::vector<Touch> PlayOneShot(BotPlayer& player) {
        std::vector<Touch> all;
        const int shots = m_game->m_nShotCount;
        for (int frame = 0; frame < 100 && m_game->m_nShotCount == shots; ++frame) {
            std::vector<Touch> touches;
            player.BeforeFrame(*m_game, touches);
            Deliver(touches);
            all.insert(all.end(), touches.begin(), touches.end());
            if (m_game->m_nShotCount == shots) RunFrame();
        }
        EXPECT_EQ(m_game->m_nShotCount, shots + 1) << "the bot shot within 100 frames";
        return all;
    }
};

// 1. From every spot the bot's shot, played through the touch handlers as a
// player's, scores its spot's points on the frame its lone flight foretold,
// clean exactly when foretold.
TEST_F(BotTest, ShotFromEverySpotScoresAsForetold) {
    int clean = 0;
    for (const Spot& spot : AllSpots()) {
        SCOPED_TRACE(testing::Message() << "spot (" << spot.x << ", " << spot.y << ")");
        m_game->GoToGameMain();
        PutWaitingBall(spot);
        BotPlayer player(7);
        PlayOneShot(player);
        const ShotChoice& choice = player.LastChoice();
        ASSERT_TRUE(choice.found);
        EXPECT_LE(choice.flown, ShotSearch::kFlightBudget);

        int move = 0;
        while (m_game->m_nScore == 0 && BallCount() == 1 && move < ShotSearch::kHorizon) {
            RunFrame();
            ++move;
        }
        EXPECT_EQ(m_game->m_nScore, spot.points);
        EXPECT_EQ(move, choice.flight.basketMove);
        EXPECT_EQ(m_game->m_bShowClean, choice.flight.clean);
        clean += choice.flight.clean;
        std::printf("  spot (%3d, %3d) %d points: drag to (%3d, %3d), basket at move %2d, %s, %d flights\n", spot.x,
                    spot.y, spot.points, choice.dragX, choice.dragY, choice.flight.basketMove,
                    choice.flight.clean ? "clean" : "touched", choice.flown);
    }
    std::printf("  %d of 19 clean\n", clean);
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
// point the game launches from.
TEST_F(BotTest, EveryShotIsAPressOnTheBallAFewMovesAndAReleaseAtTheDragPoint) {
    BotPlayer player(3);
    std::vector<int> lengths;
    for (int shot = 0; shot < 25; ++shot) {
        SCOPED_TRACE(testing::Message() << "shot " << shot);
        const float bx = m_game->m_ballStart.x, by = m_game->m_ballStart.y;
        int frames = 0, pressAt = -1;
        bool released = false;
        Touch last{};
        while (!released && frames < 100) {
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
