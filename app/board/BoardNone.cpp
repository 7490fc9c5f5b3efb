// SPDX-License-Identifier: Zlib
// BoardNone.cpp: the board of the browser build, which is never on: the page
// talks to the board itself (web/), and the game in it plays as without one.
// It only hands the page each kept game's replay (/board-kept.replay, then
// Module.onBoardGameKept), which the page sends when the game played a run.
#include <emscripten.h>

#include <fstream>

#include "app/board/BoardFiles.h"
#include "app/board/BoardHeadless.h"
#include "app/board/BoardPlay.h"
#include "app/board/BoardScreen.h"
#include "app/records/HistoryRecorder.h"
#include "app/records/ReplayHistory.h"

namespace {
void GameKept(const HistoryGame& game, const std::vector<HistoryEvent>& events) {
    std::string text;
    if (!BoardPlay::ReplayText(game, events, text)) return;
    std::ofstream("/board-kept.replay", std::ios::trunc) << text;
    EM_ASM({ if (Module.onBoardGameKept) Module.onBoardGameKept(); });
}
// HistoryRecorder's listener is a plain pointer, set here before main.
const bool kHooked = (HistoryRecorder::SetGameKept(&GameKept), true);
}  // namespace

namespace Board {
bool LoadAccount(const std::string&, Account& account, std::string&) {
    account = Account();
    return true;
}
bool SaveAccount(const std::string&, const Account&, std::string&) { return true; }
bool ForgetPlayer(const std::string&, std::string&) { return true; }
}  // namespace Board

namespace BoardPlay {
void Begin(const std::string&, const Board::Account&, const std::string&, bool) {}
void End() {}
bool IsOn() { return false; }
bool CanTurnOn() { return false; }
bool TurnOn() { return false; }
void TurnOff() {}
void BeforeFrame(TarvikGame&, bool, bool) {}
bool TakeDaily() { return false; }
void Collect() {}
bool HasRun(const std::string&) { return false; }
void Draw(const TarvikGame&, Osp::Graphics::Canvas&) {}
GameEvents& Listener() {
    static GameEvents none;
    return none;
}
void ShowRun(const std::string&, const std::string&) {}
void ShowTimeUp(const std::string&) {}
std::string StatusText() { return ""; }
std::string TimeUpText() { return ""; }
bool ReplayText(const HistoryGame& game, const std::vector<HistoryEvent>& events, std::string& text) {
    (void)kHooked;
    Replay replay;
    if (!ReplayFromHistory(game, events, replay)) return false;
    replay.daily = 0;
    text = FormatReplay(replay);
    return true;
}
bool HasName() { return false; }
std::string Name() { return ""; }
void ChooseName(const std::string&) {}
std::string NameWords() { return ""; }
void FetchBoards() {}
const Boards& LastBoards() {
    static Boards none;
    return none;
}
void WatchReplay(const std::string&, const std::string&) {}
std::string ReplayWords() { return ""; }
}  // namespace BoardPlay

namespace BoardScreen {
bool IsOpen() { return false; }
bool Open(const TarvikGame&) { return false; }
void Close() {}
bool Key(TarvikGame&, Osp::Ui::KeyCode) { return false; }
bool Touch(TarvikGame&, Osp::Ui::TouchStatus, int, int) { return false; }
void Draw(Osp::Graphics::Canvas&) {}
bool WantsText() { return false; }
void Typed(const std::string&) {}
const std::string& TypedName() {
    static std::string none;
    return none;
}
}  // namespace BoardScreen

namespace BoardHeadless {
int Prepare(const std::string&, const std::string&, const std::string&, bool, unsigned&, bool& onBoard) {
    onBoard = false;
    return 2;
}
int Finish(bool) { return 1; }
}  // namespace BoardHeadless
