// SPDX-License-Identifier: Zlib
// BoardScreen.h: the online board's screen over the game, opened with the
// CLEAR key (B) or the pause menu's row, on the play screen before the first
// shot or on the time-up screen. It shows today's daily board and the week's
// open board (the top 10 and the rows around the player), fetched each time
// it opens; a click on an entry plays its replay in a window of its own. With
// no name yet it asks for one first, on an on-screen keyboard that the mouse
// or a finger types on. The game underneath waits, as under the statistics.
#pragma once

#include <string>
#include <vector>

#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "platform/OspUi.h"

namespace BoardScreen {

bool IsOpen();
// Opens it when the board is on and the game allows (false otherwise).
bool Open(const TarvikGame& game);
void Close();

// The form asks these first; true when the key or touch was the screen's.
bool Key(TarvikGame& game, Osp::Ui::KeyCode key);
bool Touch(TarvikGame& game, Osp::Ui::TouchStatus status, int x, int y);
void Draw(Osp::Graphics::Canvas& canvas);

// The name screen takes what the keyboard types (a window's text input):
// letters, digits, space, '.', '_', '-'; "\b" takes one back, "\n" sends.
bool WantsText();
void Typed(const std::string& text);

// The name typed so far on the name screen (tests).
const std::string& TypedName();

}  // namespace BoardScreen
