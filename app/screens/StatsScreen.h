// SPDX-License-Identifier: Zlib
// StatsScreen.h: what the application shows and handles beside the game on
// the form: the statistics screen (opened with the OK key on the play screen
// before the first shot; the OK key, Esc or a click closes it, a click on its
// DAILY button starts the day's challenge) and the REPLAY mark of a replay.
// The game runs underneath unchanged: before the first shot it only waits.
#pragma once

#include <string>
#include <vector>

#include "HistoryDb.h"
#include "OspGraphics.h"
#include "OspUi.h"
#include "Stats.h"
#include "TarvikGame.h"

namespace StatsScreen {

bool IsOpen();
// Opens it with the history read now (the game must be waiting for its first shot).
void Open(const TarvikGame& game);
void Close();

// The form's key and touch handlers ask these first; true when the key or
// touch was the screen's and must not reach the game.
bool Key(TarvikGame& game, Osp::Ui::KeyCode key);
bool Touch(TarvikGame& game, Osp::Ui::TouchStatus status, int x, int y);

// Draws the screen (when open) and the REPLAY mark (when set) over the frame.
void Draw(const TarvikGame& game, Osp::Graphics::Canvas& canvas);
void SetReplayMark(bool on);
// Whether this run is a replay (its mark is set).
bool IsReplay();

// A kept game as the screen lists it: its number (what --replay N and
// --export-replay take) and its score.
struct LastGame {
    int id;
    int score;
};
// The newest `count` games of the history (oldest first), newest first.
std::vector<LastGame> LastGames(const std::vector<HistoryGame>& games, std::size_t count);

// A piece of the screen and the box it takes, for layout checks.
struct ScreenBox {
    std::string name;
    Osp::Graphics::Rectangle box;
};

// The screen's picture of given figures, for tests and the screenshots. It
// covers the whole canvas with opaque pixels. With `boxes`, every text, the
// chart, the court, the legend's swatches and the DAILY button are listed
// there (the button's own label, inside it, is not).
void DrawFigures(const Stats& stats, const std::vector<LastGame>& last, const TarvikGame& game,
                 Osp::Graphics::Canvas& canvas, std::vector<ScreenBox>* boxes = nullptr);

// The DAILY button's area.
constexpr int kDailyLeft = 284, kDailyTop = 204, kDailyWidth = 104, kDailyHeight = 26;

}  // namespace StatsScreen
