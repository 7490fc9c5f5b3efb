// SPDX-License-Identifier: Zlib
// BoardNone.cpp: the board of the browser build, which is never on: the page
// talks to the board itself (web/), and the game in it plays as without one.
#include "BoardFiles.h"
#include "BoardHeadless.h"
#include "BoardPlay.h"
#include "BoardScreen.h"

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
bool ReplayText(const HistoryGame&, const std::vector<HistoryEvent>&, std::string&) { return false; }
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
