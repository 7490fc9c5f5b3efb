// SPDX-License-Identifier: Zlib
// GameView.h: the game as code outside it may read it: a narrow, read-only
// face over TarvikGame, so that the application, the bot and the hosts need
// not reach into the game object's public fields. A view is as cheap as a
// reference and lives no longer than the game it was made from; what it
// returns are copies, never references into the game.
#pragma once

#include <cstdint>

#include "game/Layout.h"
#include "game/TarvikGame.h"

// One ball as a reader sees it.
struct GameBall {
    float x = 0, y = 0;    // centre, pixels
    float vx = 0, vy = 0;  // pixels per frame
    int serial = 0;        // shot serial in this game (-1: the waiting ball)
    int points = 0;        // 75 or 50
    int spot = 0;          // the start spot it was (or will be) shot from, 0 .. 18
    bool touched = false;  // touched rim or board since its launch
    // The waiting ball only: where the finger holds the aim (meaningful
    // while Aiming()), screen pixels.
    int dragX = 0, dragY = 0;
};

class GameView {
public:
    explicit GameView(const TarvikGame& game) : m_game(game) {}

    int State() const { return m_game.m_nGameState; }  // GAME_STATE_*
    bool InPlay() const { return m_game.m_nGameState == GAME_STATE_PLAY; }
    int Score() const { return m_game.m_nScore; }
    int ShotCount() const { return m_game.m_nShotCount; }
    bool ClockRunning() const { return m_game.m_bClockRunning; }
    // Play time counted so far, ms (negative after early clean bonuses).
    long long ElapsedMs() const { return m_game.m_llElapsed; }
    // What the countdown shows as left, ms; GAME_LENGTH_MS before the first shot.
    long long RemainingMs() const { return m_game.m_bClockRunning ? GAME_LENGTH_MS - m_game.m_llElapsed : GAME_LENGTH_MS; }
    bool X2() const { return m_game.m_bX2Active; }
    bool X3() const { return m_game.m_bX3Active; }
    // The multiplier a basket made now would get.
    int Multiplier() const { return m_game.m_bX3Active ? 3 : m_game.m_bX2Active ? 2 : 1; }
    int Court() const { return m_game.m_nBackgroundIndex; }
    unsigned Seed() const { return m_game.m_uSeed; }
    bool Aiming() const { return m_game.m_bAiming; }
    // The popups on screen.
    bool ShowsWow() const { return m_game.m_bShowWow; }
    bool ShowsYehaa() const { return m_game.m_bShowYehaa; }
    bool ShowsClean() const { return m_game.m_bShowClean; }
    // The ball image's size (every ball in flight has it), 0 before Game_Init.
    int BallWidth() const { return m_game.m_pBallBitmap ? m_game.m_pBallBitmap->GetWidth() : 0; }
    int BallHeight() const { return m_game.m_pBallBitmap ? m_game.m_pBallBitmap->GetHeight() : 0; }
    // The court's image in use, owned by the game (null before Game_Init).
    const Osp::Graphics::Bitmap* CourtImage() const { return m_game.m_pBackgroundBitmap; }
    // The images of the game's own pieces that code drawing beside them
    // matches, owned by the game (null before Game_Init): court `court`
    // (0 .. COURT_COUNT - 1; null outside), the aim's cross, the SCORE
    // label, the settings screen's BACK and its check boxes.
    const Osp::Graphics::Bitmap* CourtImageAt(int court) const {
        return court >= 0 && court < COURT_COUNT ? m_game.*COURT_SLOTS[court].bitmap : nullptr;
    }
    const Osp::Graphics::Bitmap* TargetImage() const { return m_game.m_pTargetBitmap; }
    const Osp::Graphics::Bitmap* ScoreImage() const { return m_game.m_pScoreBitmap; }
    const Osp::Graphics::Bitmap* BackImage() const { return m_game.m_pBackBitmap; }
    const Osp::Graphics::Bitmap* CheckBoxImage(bool marked) const {
        return marked ? m_game.m_pCheckMarkBitmap : m_game.m_pCheckUnmarkBitmap;
    }
    // Whether the frame draws the waiting ball.
    bool WaitingShown() const { return (m_game.m_ballStart.flags & BOB_FLAG_VISIBLE) != 0; }

    GameBall Waiting() const {
        const BOB& b = m_game.m_ballStart;
        GameBall out;
        out.x = b.x;
        out.y = b.y;
        out.serial = -1;
        out.points = b.userInt[BALL_POINTS];
        out.spot = b.userInt[BALL_SPOT];
        out.dragX = b.userInt[BALL_DRAG_X];
        out.dragY = b.userInt[BALL_DRAG_Y];
        return out;
    }
    int BallCount() const { return m_game.m_ballList.GetCount(); }
    // index 0 .. BallCount() - 1, in launch order.
    GameBall BallAt(int index) const {
        const BOB& b = *static_cast<const BOB*>(m_game.m_ballList.GetAt(index));
        GameBall out;
        out.x = b.x;
        out.y = b.y;
        out.vx = b.vx;
        out.vy = b.vy;
        out.serial = b.userInt[BALL_SERIAL];
        out.points = b.userInt[BALL_POINTS];
        out.spot = b.userInt[BALL_SPOT];
        out.touched = b.userInt[BALL_TOUCHED] != 0;
        return out;
    }

    // A copy of a ball's whole sprite record, for code that flies it ahead
    // (BallSteps.h) on a scratch game; its frame image stays the game's.
    BOB BallRecord(int index) const { return *static_cast<const BOB*>(m_game.m_ballList.GetAt(index)); }
    BOB WaitingRecord() const { return m_game.m_ballStart; }

private:
    const TarvikGame& m_game;
};
