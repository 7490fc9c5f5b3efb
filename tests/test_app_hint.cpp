// SPDX-License-Identifier: Zlib
// The first-time hint's gesture and the no-launch cue: the drag the hint
// shows scores from every start spot when made with the game's own touches,
// and a drag that launches nothing, and only such a drag, gets its cue. (The
// hint's life on the form and the "+points" float are in test_app_attract.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/AimCue.h"
#include "app/screens/FirstHint.h"
#include "core/GameTally.h"
#include "tests/GameFixture.h"

namespace {

class HintGesture : public tarvik_test::GameFixture {};

TEST_F(HintGesture, TheShownDragScoresFromEverySpotWhenMadeWithTheGamesOwnTouches) {
    FirstHint hint;
    for (int spot = 0; spot < kStartSpotCount; ++spot) {
        const int* p = spot < BALL_POSES3_COUNT ? BallPoses3[spot] : BallPoses2[spot - BALL_POSES3_COUNT];
        SCOPED_TRACE(testing::Message() << "spot (" << p[0] << ", " << p[1] << ")");
        m_game->GoToGameMain();
        m_game->m_ballStart.x = float(p[0]);
        m_game->m_ballStart.y = float(p[1]);
        const FirstHint::Gesture g = hint.GestureFor(*m_game);
        EXPECT_TRUE(g.scores);
        EXPECT_LT(g.dragX, p[0]) << "to the left";
        EXPECT_LT(g.dragY, p[1]) << "and up";
        EXPECT_GE(g.dragY, 0) << "on the screen";
        m_game->TouchPressed(p[0], p[1]);
        m_game->TouchMoved(g.dragX, g.dragY);
        m_game->TouchReleased(g.dragX, g.dragY);
        ASSERT_EQ(m_game->m_nShotCount, 1);
        for (int i = 0; i < 120 && m_game->m_nScore == 0; ++i) RunFrame();
        EXPECT_GT(m_game->m_nScore, 0) << "the ball of the shown drag scores";
    }
}

TEST_F(HintGesture, ADragThatLaunchesNothingGetsTheCueAndOneThatLaunchesGetsNone) {
    const int bx = int(m_game->m_ballStart.x), by = int(m_game->m_ballStart.y);
    const struct {
        const char* name;
        int dx, dy;
        bool nothing;
    } cases[] = {
        {"up and left", -40, -40, false},  {"up and right", 30, -30, true},   {"down and left", -30, 30, true},
        {"level", -40, 0, true},           {"short pull-back", 20, 20, false}, {"long pull-back", 50, 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->m_bAiming = true;
        m_game->m_ballStart.userInt[BALL_DRAG_X] = bx + c.dx;
        m_game->m_ballStart.userInt[BALL_DRAG_Y] = by + c.dy;
        EXPECT_EQ(AimLaunchesNothing(*m_game), c.nothing);
        Osp::Graphics::Canvas canvas;
        canvas.Construct(Osp::Graphics::Rectangle(0, 0, 400, 240));
        const std::uint32_t before = canvas.GetPixel(10, 10);
        EXPECT_EQ(DrawNoLaunchCue(canvas, *m_game), c.nothing);
        if (c.nothing) {
            const int fx = bx + c.dx, fy = by + c.dy;
            const Osp::Graphics::Rectangle box = NoLaunchCueBox(canvas, bx, by, fx, fy);
            const int r = 12;  // the waiting ball's box, with its 24-pixel image
            EXPECT_FALSE(box.x < bx + r && bx - r < box.x + box.width && box.y < by + r && by - r < box.y + box.height)
                << "the words stay off the ball";
            for (int i = 0; i <= 100; ++i) {
                const int x = bx + (fx - bx) * i / 100, y = by + (fy - by) * i / 100;
                EXPECT_FALSE(x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height)
                    << "the words stay off the line to the finger at (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(canvas.GetPixel(10, 10), before);
    }
}

}  // namespace
