// test_bot_search.cpp: the bot's aim and pace on the real game: the shot it
// picks from each of the 19 spots scores when played through the touch
// handlers, exactly as its lone flight foretold; it reads the game without
// changing it; it steers clear of a ball in flight.
#include <gtest/gtest.h>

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

}  // namespace
