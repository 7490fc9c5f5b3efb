// SPDX-License-Identifier: Zlib
// ScreenDress.h: what the form does around the game's own screens so that
// nothing sits on a label or a button, without moving anything the game's
// touches or its trace depend on.
//
// - Time-up: the waiting ball is left out of the picture (it would peek out
//   behind PLAY AGAIN or sit on the SCORE label); it stays where it is.
// - Settings: the OK key (Esc in a window) is BACK there.
// One object per form: it remembers, from one frame to the next, what it hid
// and which screen showed.
#pragma once

#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "platform/OspUi.h"

class ScreenDress {
public:
    // Around one frame of the game: Before hides what must not show, After
    // puts it back (the same frame, before anything reads the game). Always
    // called in pairs.
    void Before(TarvikGame& game);
    void After(TarvikGame& game);

    // The OK key on the settings screen: BACK, tapped through the game's own
    // touch handlers, so it saves and starts a game exactly as a tap does.
    // True when the key was taken.
    bool Key(TarvikGame& game, Osp::Ui::KeyCode key);
    // Whether the last frame showed the settings screen.
    bool SettingsShown() const { return m_settingsShown; }

    // A court's thumbnail on the settings screen, for layout checks.
    static Osp::Graphics::Rectangle SettingsThumbnail(int court);

private:
    bool m_hidWaitingBall = false;
    bool m_settingsShown = false;
};
