// SPDX-License-Identifier: Zlib
// DailyGame.h: which game is the daily challenge, and the label that says so.
//
// The challenge of a UTC day is the game that starts from that day's seed:
// the first game of a --daily run, or the game that a DAILY GAME click
// starts. Only that game: the next game (play again, a demo's game, the game
// after a demo) is an ordinary one, and the label goes with it.
//
// The day a click plays is fixed when the run starts: today's, or the one
// named by a "# daily-day N" line of the input script, which a --record
// writes first. So a record replays the same challenge on any later day
// (a run that crosses midnight UTC plays the day it began).
#pragma once

#include "GameEvents.h"
#include "OspGraphics.h"
#include "TarvikGame.h"

namespace DailyGame {

// The day whose challenge a click in this run starts (yyyymmdd).
void SetRunDay(int yyyymmdd);
int RunDay();

// The next game to start is the challenge of yyyymmdd (a --daily run, before
// the game starts).
void ExpectDailyGame(int yyyymmdd);
// Reseeds the game with the run day's seed and starts its challenge, and
// tells the history that the replay starts here.
void StartDailyGame(TarvikGame& game);

// The day of the challenge in play, 0 when the game in play is none.
int DayInPlay();
// "DAILY" and the date, over the game's frame, while a challenge is played.
void DrawLabel(const TarvikGame& game, Osp::Graphics::Canvas& canvas);

// Follows the games as they start; joins the application's game events.
GameEvents& Listener();

}  // namespace DailyGame
