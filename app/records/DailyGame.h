// SPDX-License-Identifier: Zlib
// DailyGame.h: which game is the daily challenge (its label is
// screens/DailyLabel.h).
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

#include "game/GameEvents.h"
#include "game/TarvikGame.h"

namespace DailyGame {

// The state of a run's challenge: the day a click plays, the day of the next
// game to start and the day of the game in play. It follows the games as
// they start (it joins the application's game events).
class Challenge : public GameEvents {
public:
    void SetRunDay(int yyyymmdd) { m_runDay = yyyymmdd; }
    // The run's day, or today's (UTC) when none was set.
    int RunDay() const;
    void Expect(int yyyymmdd) { m_expected = yyyymmdd; }
    void Start(TarvikGame& game);
    int DayInPlay() const { return m_inPlay; }
    void OnGameStarted(unsigned seed, int court) override;

private:
    int m_runDay = 0;
    int m_expected = 0;  // the day of the next game to start, 0: an ordinary one
    int m_inPlay = 0;
};

// The program's one run, whose challenge the form, the statistics screen,
// the demo and the command line share.
Challenge& ThisRun();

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

// The run's challenge as a listener of the game's events.
GameEvents& Listener();

}  // namespace DailyGame
