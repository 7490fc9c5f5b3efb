// Input.cpp: the three touch handlers. On the play screen a drag from the
// waiting ball aims and the release launches; every screen's buttons act
// only when the release lands inside the button the press began on.
//
// The form calls these between frames, so a launched ball joins the list
// while no frame walks it.
#include <cassert>

#include "Aim.h"
#include "BallSteps.h"
#include "OspSystem.h"
#include "ScoreDbManager.h"
#include "TarvikGame.h"

using Osp::Graphics::Bitmap;

namespace {

constexpr float kBallMass = 10.0f;  // every ball weighs the same; collisions weigh by it
constexpr int kSpriteFlags = BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE | BOB_FLAG_BOUNCE;  // 0x31

// Button corners; each button is as large as the image drawn there.
constexpr int kSettingsLeft = 16, kSettingsTop = 3;
constexpr int kPlayAgainLeft = 219, kPlayAgainTop = 155;
constexpr int kBackLeft = 15, kBackTop = 214;
// The check boxes sit where the settings screen draws its marks (the third
// at x 124, not 94); they are all as large as "check_mark.png".
constexpr int kCheckCorners[4][2] = {{94, 102}, {290, 102}, {124, 220}, {290, 220}};

bool InButton(int x, int y, int left, int top, const Bitmap* image) {
    assert(image && "button images are loaded by Game_Init");
    return PtInRect(x, y, left, top, image->GetWidth(), image->GetHeight()) != 0;
}

// The waiting ball's drawn box, with the same integer halves and truncation
// as Draw_BOB2 uses to place it.
bool OnBall(const BOB& ball, int x, int y) {
    const int left = static_cast<int>(ball.x - static_cast<float>(ball.width / 2));
    const int top = static_cast<int>(ball.y - static_cast<float>(ball.height / 2));
    return PtInRect(x, y, left, top, ball.width, ball.height) != 0;
}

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
               kSpriteFlags, 0, 0, 8);
    Load_Frame_BOB(ball, game.m_pBallBitmap, 0);
    ball->userFloat[BALL_MASS] = kBallMass;
    ball->vx = aim.vx;
    ball->vy = aim.vy;
    ball->userInt[BALL_POINTS] = start.userInt[BALL_POINTS];
    ball->userInt[BALL_SERIAL] = game.m_nShotCount;
}

void TarvikGame::TouchPressed(int x, int y) {
    if (m_nGameState == GAME_STATE_PLAY) {
        if (InButton(x, y, kSettingsLeft, kSettingsTop, m_pSettingsBitmap)) {
            m_bSettingsPressed = true;
            return;
        }
        m_bAiming = true;
        RecordDragPoint(m_ballStart, x, y);
    } else if (m_nGameState == GAME_STATE_TIME_UP) {
        if (InButton(x, y, kPlayAgainLeft, kPlayAgainTop, m_pPlayAgainBitmap)) m_bPlayAgainPressed = true;
    } else if (m_nGameState > GAME_STATE_TIME_UP) {
        bool* const checkPressed[4] = {&m_bBackground1Pressed, &m_bBackground2Pressed, &m_bBackground3Pressed,
                                       &m_bBackground4Pressed};
        for (int i = 0; i < 4; ++i) {
            if (InButton(x, y, kCheckCorners[i][0], kCheckCorners[i][1], m_pCheckMarkBitmap)) {
                *checkPressed[i] = true;
                return;
            }
        }
        if (InButton(x, y, kBackLeft, kBackTop, m_pBackBitmap)) m_bBackPressed = true;
    }
}

void TarvikGame::TouchMoved(int x, int y) {
    // Recorded on every move, aiming or not: a press that began on the
    // settings button and ends elsewhere launches toward the last move.
    if (m_nGameState == GAME_STATE_PLAY) RecordDragPoint(m_ballStart, x, y);
}

void TarvikGame::TouchReleased(int x, int y) {
    if (m_nGameState == GAME_STATE_PLAY) {
        if (m_bSettingsPressed && InButton(x, y, kSettingsLeft, kSettingsTop, m_pSettingsBitmap)) {
            m_nGameState = GAME_STATE_SETTINGS;
            m_bSettingsPressed = false;
            return;
        }
        // Any other release launches, wherever it lands and wherever the
        // press began; a settings press released elsewhere keeps its flag.
        Launch(*this);
    } else if (m_nGameState == GAME_STATE_TIME_UP) {
        if (m_bPlayAgainPressed && InButton(x, y, kPlayAgainLeft, kPlayAgainTop, m_pPlayAgainBitmap))
            GoToGameMain();
        m_bPlayAgainPressed = false;
    } else if (m_nGameState > GAME_STATE_TIME_UP) {
        bool* const checkPressed[4] = {&m_bBackground1Pressed, &m_bBackground2Pressed, &m_bBackground3Pressed,
                                       &m_bBackground4Pressed};
        Bitmap* const backgrounds[4] = {m_pBackground1Bitmap, m_pBackground2Bitmap, m_pBackground3Bitmap,
                                        m_pBackground4Bitmap};
        bool acted = false;
        for (int i = 0; i < 4 && !acted; ++i) {
            if (*checkPressed[i] && InButton(x, y, kCheckCorners[i][0], kCheckCorners[i][1], m_pCheckMarkBitmap)) {
                // In use at once; stored only when the player goes back.
                m_pBackgroundBitmap = backgrounds[i];
                m_nBackgroundIndex = i;
                acted = true;
            }
        }
        if (!acted && m_bBackPressed && InButton(x, y, kBackLeft, kBackTop, m_pBackBitmap)) {
            ScoreDbManager::UpdateIndexOfBg(m_nBackgroundIndex);
            GoToGameMain();
        }
        for (bool* pressed : checkPressed) *pressed = false;
        m_bBackPressed = false;
    }
}

