// SPDX-License-Identifier: Zlib
// Input.cpp: the three touch handlers. On the play screen a drag from the
// waiting ball aims and the release launches; every screen's buttons act
// only when the release lands inside the button the press began on.
//
// The form calls these between frames, so a launched ball joins the list
// while no frame walks it.
#include <cassert>

#include "game/Aim.h"
#include "game/BallSteps.h"
#include "game/Layout.h"
#include "game/TarvikGame.h"
#include "platform/OspSystem.h"
#include "store/ScoreDbManager.h"

using Osp::Graphics::Bitmap;

namespace {


bool InButton(int x, int y, LayoutCorner corner, const Bitmap* image) {
    assert(image && "button images are loaded by Game_Init");
    return PtInRect(x, y, corner.x, corner.y, image->GetWidth(), image->GetHeight()) != 0;
}

// The waiting ball's drawn box, with the same integer halves and truncation
// as Draw_BOB2 uses to place it.
bool OnBall(const BOB& ball, int x, int y) { return BoxCovers(BoxOf(ball), x, y); }

// A touch on the ball itself aims one pixel up and to the left of its centre,
// so a tap lobs toward the hoop and the aim never has zero length.
void RecordDragPoint(BOB& ballStart, int x, int y) {
    ballStart.userInt[BALL_DRAG_X] = x;
    ballStart.userInt[BALL_DRAG_Y] = y;
    if (OnBall(ballStart, x, y)) {
        ballStart.userInt[BALL_DRAG_X] = static_cast<int>(ballStart.x - 1.0f);
        ballStart.userInt[BALL_DRAG_Y] = static_cast<int>(ballStart.y - 1.0f);
    }
}

// The launch procedure: the aim's velocity, a new ball with the waiting
// ball's points and the next serial, a new start spot, and the clock's start.
void Launch(TarvikGame& game) {
    const BOB& start = game.m_ballStart;
    const AimSolution aim = ComputeAim(start.x, start.y, start.userInt[BALL_DRAG_X], start.userInt[BALL_DRAG_Y]);
    game.m_bAiming = false;
    if (aim.vx == 0.0f && aim.vy == 0.0f) return;

    BOB* ball = new BOB();
    SetUpLaunchedBall(game, aim, ball);
    ++game.m_nShotCount;
    game.m_ballList.Add(*ball);  // the list owns it from here
    if (game.m_pEvents)
        game.m_pEvents->OnShot({ball->userInt[BALL_SERIAL], ball->userInt[BALL_SPOT], ball->userInt[BALL_POINTS]});

    game.DrawStartSpot();  // the drag point stays as it was

    // The countdown starts with the first ball of a game.
    if (!game.m_bClockRunning) {
        Osp::System::SystemTime::GetTicks(game.m_llLastTicks);
        game.m_bClockRunning = true;
    }
}

}  // namespace

void SetUpLaunchedBall(const TarvikGame& game, const AimSolution& aim, BOB* ball) {
    const BOB& start = game.m_ballStart;
    const Bitmap* image = game.m_pBallBitmap;
    Create_BOB(ball, static_cast<int>(start.x), static_cast<int>(start.y), image->GetWidth(), image->GetHeight(), 1,
               BALL_SPRITE_FLAGS, 0, 0, 8);
    Load_Frame_BOB(ball, game.m_pBallBitmap, 0);
    ball->userFloat[BALL_MASS] = BALL_WEIGHT;
    ball->vx = aim.vx;
    ball->vy = aim.vy;
    ball->userInt[BALL_POINTS] = start.userInt[BALL_POINTS];
    ball->userInt[BALL_SERIAL] = game.m_nShotCount;
    ball->userInt[BALL_SPOT] = start.userInt[BALL_SPOT];
}

void TarvikGame::TouchPressed(int x, int y) {
    if (m_nGameState == GAME_STATE_PLAY) {
        if (InButton(x, y, SETTINGS_BUTTON, m_pSettingsBitmap)) {
            m_bSettingsPressed = true;
            return;
        }
        m_bAiming = true;
        RecordDragPoint(m_ballStart, x, y);
    } else if (m_nGameState == GAME_STATE_TIME_UP) {
        if (InButton(x, y, PLAY_AGAIN_BUTTON, m_pPlayAgainBitmap)) m_bPlayAgainPressed = true;
    } else if (m_nGameState > GAME_STATE_TIME_UP) {
        for (const CourtSlot& court : COURT_SLOTS) {
            if (InButton(x, y, court.checkBox, m_pCheckMarkBitmap)) {
                this->*court.pressed = true;
                return;
            }
        }
        if (InButton(x, y, BACK_BUTTON, m_pBackBitmap)) m_bBackPressed = true;
    }
}

void TarvikGame::TouchMoved(int x, int y) {
    // Recorded on every move, aiming or not: a press that began on the
    // settings button and ends elsewhere launches toward the last move.
    if (m_nGameState == GAME_STATE_PLAY) RecordDragPoint(m_ballStart, x, y);
}

void TarvikGame::TouchReleased(int x, int y) {
    if (m_nGameState == GAME_STATE_PLAY) {
        if (m_bSettingsPressed && InButton(x, y, SETTINGS_BUTTON, m_pSettingsBitmap)) {
            m_nGameState = GAME_STATE_SETTINGS;
            m_bSettingsPressed = false;
            return;
        }
        // Any other release launches, wherever it lands and wherever the
        // press began; a settings press released elsewhere keeps its flag.
        Launch(*this);
    } else if (m_nGameState == GAME_STATE_TIME_UP) {
        if (m_bPlayAgainPressed && InButton(x, y, PLAY_AGAIN_BUTTON, m_pPlayAgainBitmap))
            GoToGameMain();
        m_bPlayAgainPressed = false;
    } else if (m_nGameState > GAME_STATE_TIME_UP) {
        bool acted = false;
        for (int i = 0; i < COURT_COUNT && !acted; ++i) {
            const CourtSlot& court = COURT_SLOTS[i];
            if (this->*court.pressed && InButton(x, y, court.checkBox, m_pCheckMarkBitmap)) {
                // In use at once; stored only when the player goes back.
                m_pBackgroundBitmap = this->*court.bitmap;
                m_nBackgroundIndex = i;
                acted = true;
            }
        }
        if (!acted && m_bBackPressed && InButton(x, y, BACK_BUTTON, m_pBackBitmap)) {
            ScoreDbManager::UpdateIndexOfBg(m_nBackgroundIndex);
            GoToGameMain();
        }
        for (const CourtSlot& court : COURT_SLOTS) this->*court.pressed = false;
        m_bBackPressed = false;
    }
}

