// SPDX-License-Identifier: Zlib
// FirstHint.h: the hint a first-time player sees on the play screen until
// the first ball of the first game is launched: a line of text near the
// waiting ball and an arrow pointing at it. Drawn by the form over the
// game's frame; it touches nothing of the game.
#pragma once

#include "OspGraphics.h"

// Draws the hint for a waiting ball centred at (ballX, ballY). Leaves the
// canvas's foreground colour as it found it; the line width is left changed.
void DrawFirstHint(Osp::Graphics::Canvas& canvas, int ballX, int ballY);
