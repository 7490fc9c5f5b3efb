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
#include "TarvikGame.h"

namespace ScreenDress {

// Around one frame of the game: Before hides what must not show, After puts
// it back (the same frame, before anything reads the game) and draws the
// settings screen's dress. Always called in pairs.
void Before(TarvikGame& game);
void After(TarvikGame& game, Osp::Graphics::Canvas& canvas);

// The settings screen's pieces as the dress draws them, for layout checks.
Osp::Graphics::Rectangle SettingsThumbnail(int court);
Osp::Graphics::Rectangle SettingsTitleBox(Osp::Graphics::Canvas& canvas);

}  // namespace ScreenDress
