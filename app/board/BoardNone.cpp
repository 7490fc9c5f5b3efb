// SPDX-License-Identifier: Zlib
// BoardNone.cpp: the board of the browser build, which is never on: the page
// talks to the board itself (web/), and the game in it plays as without one.
#include "BoardFiles.h"
#include "BoardHeadless.h"
#include "BoardPlay.h"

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
void BeforeFrame(TarvikGame&, bool, bool) {}
bool TakeDaily() { return false; }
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
}  // namespace BoardPlay

namespace BoardHeadless {
int Prepare(const std::string&, const std::string&, const std::string&, bool, unsigned&, bool& onBoard) {
    onBoard = false;
    return 2;
}
int Finish(bool) { return 1; }
}  // namespace BoardHeadless
