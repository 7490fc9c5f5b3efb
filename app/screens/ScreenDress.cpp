// SPDX-License-Identifier: Zlib
// ScreenDress.cpp: the time-up screen without its waiting ball, and the OK
// key as BACK on the settings screen.
#include "app/screens/ScreenDress.h"

#include "game/GameView.h"
#include "game/Layout.h"
#include "spritelib/spritelib.h"

using Osp::Graphics::Rectangle;

Rectangle ScreenDress::SettingsThumbnail(int court) {
    const LayoutCorner t = COURT_SLOTS[court].thumbnail;
    return Rectangle(t.x, t.y, COURT_THUMB_WIDTH, COURT_THUMB_HEIGHT);
}

bool ScreenDress::Key(TarvikGame& game, Osp::Ui::KeyCode key) {
    const GameView view(game);
    const Osp::Graphics::Bitmap* back = view.BackImage();
    if (key != Osp::Ui::KEY_OK || view.State() < GAME_STATE_SETTINGS || !back) return false;
    const int x = BACK_BUTTON.x + back->GetWidth() / 2;
    const int y = BACK_BUTTON.y + back->GetHeight() / 2;
    game.TouchPressed(x, y);
    game.TouchReleased(x, y);
    m_settingsShown = false;
    return true;
}

// The one place above the game that writes a field of it. The time-up frame
// draws the waiting ball among its own pieces, and no method of the game
// leaves it out; painting over it afterwards would need the court and the
// labels under it again. So the flag is cleared for the frame and set back
// right after it, before anything (the trace, the bot) reads the game:
// nothing the game decides or reports depends on it.
void ScreenDress::Before(TarvikGame& game) {
    const GameView view(game);
    m_hidWaitingBall = view.State() == GAME_STATE_TIME_UP && view.WaitingShown();
    if (m_hidWaitingBall) game.m_ballStart.flags &= ~BOB_FLAG_VISIBLE;
}

void ScreenDress::After(TarvikGame& game) {
    if (m_hidWaitingBall) game.m_ballStart.flags |= BOB_FLAG_VISIBLE;
    m_hidWaitingBall = false;
    m_settingsShown = GameView(game).State() >= GAME_STATE_SETTINGS;
}
