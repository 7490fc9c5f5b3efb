// SPDX-License-Identifier: Zlib
// AimCue.h: what the form shows over the frame while the player drags in a
// direction that would launch nothing (up and to the right, down and to the
// left, level with the ball, or a pull-back of 60 pixels or more): the line
// from the ball to the finger in grey and a small "drag up and left" by the
// ball, where the game itself draws no curve and the release does nothing.
#pragma once

#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"

// Whether the game's current aim would launch nothing (read only).
bool AimLaunchesNothing(const TarvikGame& game);

// Draws the cue when the player aims and the aim launches nothing; leaves the
// canvas's colour as it found it. Returns whether it drew.
bool DrawNoLaunchCue(Osp::Graphics::Canvas& canvas, const TarvikGame& game);

// The cue's text box for a ball centred at (ballX, ballY) and the finger at
// (dragX, dragY): beside the ball where the line to the finger does not run.
Osp::Graphics::Rectangle NoLaunchCueBox(Osp::Graphics::Canvas& canvas, int ballX, int ballY, int dragX, int dragY);
