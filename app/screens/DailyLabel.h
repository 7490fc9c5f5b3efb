// SPDX-License-Identifier: Zlib
// DailyLabel.h: "DAILY" and the date over the game's frame while the day's
// challenge is played (DailyGame.h says which game that is).
#pragma once

#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"

namespace DailyLabel {

// Draws the label for the challenge of dayInPlay (0: none, nothing drawn);
// never on the settings screen.
void Draw(const TarvikGame& game, int dayInPlay, Osp::Graphics::Canvas& canvas);

}  // namespace DailyLabel
