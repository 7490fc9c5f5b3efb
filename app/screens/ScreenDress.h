// SPDX-License-Identifier: Zlib
// ScreenDress.h: what the form draws around the game's own screens so that
// nothing sits on a label or a button, without moving anything the game's
// touches or its trace depend on.
//
// - Time-up: the waiting ball is left out of the picture (it would peek out
//   behind PLAY AGAIN or sit on the SCORE label); it stays where it is.
// - Settings: the screen drawn again over the game's with a title and the
//   four thumbnails a little smaller, so that none runs under BACK or a
//   check box; the check boxes and BACK stay where the game tests touches.
#pragma once

#include "OspGraphics.h"
#include "OspUi.h"
#include "TarvikGame.h"

namespace ScreenDress {

// Around one frame of the game: Before hides what must not show, After puts
// it back (the same frame, before anything reads the game) and draws the
// settings screen's dress. Always called in pairs.
void Before(TarvikGame& game);
void After(TarvikGame& game, Osp::Graphics::Canvas& canvas);

// The OK key (Esc in a window) on the settings screen: BACK, tapped through
// the game's own touch handlers, so it saves and starts a game exactly as a
// tap does. True when the key was taken.
bool Key(TarvikGame& game, Osp::Ui::KeyCode key);
// For the window host: whether Esc is the OK key now (the statistics screen
// is open, or the last frame showed the settings screen).
bool EscapeIsOk();

// The settings screen's pieces as the dress draws them, for layout checks.
Osp::Graphics::Rectangle SettingsThumbnail(int court);
Osp::Graphics::Rectangle SettingsTitleBox(Osp::Graphics::Canvas& canvas);

}  // namespace ScreenDress
