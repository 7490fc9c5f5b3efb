// SPDX-License-Identifier: Zlib
// BoardPlay.h: the board in the windowed game. With the board on, every new
// game plays a run the server issued (the DAILY GAME button a daily run,
// every other game an open run), and its replay goes to the server after the
// time-up; the time-up screen shows where it placed, or why not.
//
// Nothing here waits for the network: runs are asked for ahead of time and
// a fresh game takes the one in hand. A game that has none when its first
// shot is made plays on its local seed and says "offline: not on the
// board". A run is taken only before the first shot, between frames, by
// reseeding the game as the DAILY GAME button does, so the replay starts
// exactly where the run's seed does.
#pragma once

#include <string>
#include <vector>

#include "app/board/BoardFiles.h"
#include "app/board/BoardProtocol.h"
#include "game/GameEvents.h"
#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "store/HistoryDb.h"

namespace BoardPlay {

// Starts the board for the run when the account has it on and names a
// server; asks for the name `name` when not empty (or when it differs from
// the account's). folder: the data folder. daily: the first game is the
// board's daily game (--daily).
void Begin(const std::string& folder, const Board::Account& account, const std::string& name, bool daily);
// Stops the requests; undelivered games stay in the queue.
void End();
bool IsOn();
// The switch of the pause menu's row and the board screen: on needs a board
// the data folder names (a --server once given); both are kept there.
bool CanTurnOn();
bool TurnOn();
void TurnOff();

// The form, between a frame's input and its drawing: collects the answers
// and gives a fresh game its run (not to the bot's game, nor while a screen
// lies over the game).
void BeforeFrame(TarvikGame& game, bool botPlaying, bool screenOver);
// Collects what the board answered (BeforeFrame does it every frame).
void Collect();
// Whether a run of board ("open", "daily") is in hand for the next game.
bool HasRun(const std::string& board);
// The DAILY GAME button: true when a daily run is in hand, which the next
// frame starts in place of the local daily challenge.
bool TakeDaily();
// The board's line in play, and the rank (or why not) on the time-up screen.
void Draw(const TarvikGame& game, Osp::Graphics::Canvas& canvas);
// Follows the games as they start; joins the application's game events.
GameEvents& Listener();

// For the board screen. The boards as last fetched (asked for again by
// FetchBoards; words say why there are none, empty while they come).
bool HasName();
std::string Name();
void ChooseName(const std::string& name);
std::string NameWords();  // why the last name was not taken; empty if none
void FetchBoards();
struct Boards {
    bool ready = false;
    Board::Page daily, open;
    std::string words;
};
const Boards& LastBoards();
// Fetches an entry's replay and plays it in a window of its own, marked
// REPLAY with the player's name. Words say how it goes.
void WatchReplay(const std::string& id, const std::string& player);
std::string ReplayWords();
// The program that plays a replay, given `--replay FILE --replay-name NAME`:
// this game's own executable (/proc/self/exe) unless set (empty: that
// again). A test runs the game in a process of its own, so it names it.
void SetReplayProgram(const std::string& path);

// A headless run on the board, which asks and sends by itself: Draw shows
// the run's line in play (board empty: offline) and `text` on the time-up
// screen.
void ShowRun(const std::string& board, const std::string& name);
void ShowTimeUp(const std::string& text);

// What Draw shows, for tests.
std::string StatusText();
std::string TimeUpText();

// A kept game's replay as the server takes it: the run's seed is the
// server's, so the file claims no local daily challenge ("# daily 0").
bool ReplayText(const HistoryGame& game, const std::vector<HistoryEvent>& events, std::string& text);

}  // namespace BoardPlay
