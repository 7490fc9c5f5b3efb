// SPDX-License-Identifier: Zlib
// DailyGame.cpp: the daily challenge's day and its start.
#include "app/records/DailyGame.h"

#include <ctime>

#include "app/records/HistoryRecorder.h"
#include "core/DailySeed.h"

namespace DailyGame {

int Challenge::RunDay() const { return m_runDay ? m_runDay : UtcDay(std::time(nullptr)); }

void Challenge::Start(TarvikGame& game) {
    const int day = RunDay();
    const unsigned seed = DailySeed(day);
    m_expected = day;
    // The same start as a run seeded with the day's seed.
    game.Reseed(seed);
    if (HistoryRecorder* recorder = HistoryRecorder::Active()) recorder->Restarted(seed, day);
}

void Challenge::OnGameStarted(unsigned, int) {
    m_inPlay = m_expected;
    m_expected = 0;
}

Challenge& ThisRun() {
    static Challenge run;
    return run;
}

void SetRunDay(int day) { ThisRun().SetRunDay(day); }
int RunDay() { return ThisRun().RunDay(); }
void ExpectDailyGame(int day) { ThisRun().Expect(day); }
void StartDailyGame(TarvikGame& game) { ThisRun().Start(game); }
int DayInPlay() { return ThisRun().DayInPlay(); }
GameEvents& Listener() { return ThisRun(); }

}  // namespace DailyGame
