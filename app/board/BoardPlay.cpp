// SPDX-License-Identifier: Zlib
// BoardPlay.cpp: runs for fresh games, replays to the server, the words on
// the screen.
#include "app/board/BoardPlay.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>

#include "app/board/BoardService.h"
#include "app/records/DailyGame.h"
#include "app/records/HistoryRecorder.h"
#include "app/records/ReplayHistory.h"
#include "core/Replay.h"
#include "game/GameView.h"
#include "platform/OspLog.h"

using Osp::Base::String;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace BoardPlay {

namespace {

using Clock = std::chrono::steady_clock;

// A run not started within this long is asked for again: the server may
// let an old one expire.
constexpr auto kRunKeptFor = std::chrono::minutes(10);
// A failed request for a run is not repeated sooner than this.
constexpr auto kRunRetry = std::chrono::seconds(5);

struct Ticket {
    Board::Run run;
    Clock::time_point at;
};

struct Kind {
    std::optional<Ticket> ticket;
    bool asked = false;        // a request is on its way
    Clock::time_point failedAt{};
    bool failed = false;
};

struct State {
    std::unique_ptr<Board::Service> service;
    Board::Account account;  // without its secret, which only the worker holds
    Kind open, daily;
    bool wantDaily = false;
    bool fresh = false;      // a game started and no run has been looked for since its start
    bool reseeding = false;  // our own restart of the game is under way
    std::optional<Board::Run> inPlay;  // the run of the game in play
    std::string timeUpRun;   // the run whose answer the time-up screen waits for
    std::string timeUpText;
    std::string nameWords;   // why no name could be had
    bool shown = false;      // a headless run draws without a service
    Boards boards;
    std::string watching;    // the player whose replay is on its way
    std::string replayWords;
    std::vector<std::pair<pid_t, std::string>> watchers;  // replay windows and their files
    std::string folder, server;  // where the account is kept, and the board it names
};

State g;
std::string g_replayProgram;  // empty: this executable

Kind& KindOf(const std::string& board) { return board == "daily" ? g.daily : g.open; }

void Ask(const std::string& board) {
    Kind& k = KindOf(board);
    if (!g.service || g.account.player.empty() || k.asked || k.ticket) return;
    if (k.failed && Clock::now() - k.failedAt < kRunRetry) return;
    k.asked = true;
    g.service->TakeRun(board);
}

extern "C" char** environ;

// The replay plays in a window of its own, as --replay plays a file, so the
// game in this window stays as it was.
void Watch(const std::string& text) {
    char path[] = "/tmp/tarvik-board-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        g.replayWords = "the replay could not be kept to play it";
        return;
    }
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    std::string program = g_replayProgram;
    if (program.empty()) {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) program.assign(self, std::size_t(n));
    }
    if (!written || program.empty()) {
        ::unlink(path);
        g.replayWords = "the replay could not be started";
        return;
    }
    const std::string name = g.watching;
    const char* argv[] = {program.c_str(), "--replay", path, "--replay-name", name.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        ::unlink(path);
        g.replayWords = "the replay could not be started";
        return;
    }
    g.watchers.push_back({pid, path});
    g.replayWords = "playing " + name + "'s game in its own window";
}

// Replay windows that have closed leave their files behind for us.
void ReapWatchers() {
    for (auto it = g.watchers.begin(); it != g.watchers.end();) {
        int status = 0;
        if (waitpid(it->first, &status, WNOHANG) == it->first) {
            ::unlink(it->second.c_str());
            it = g.watchers.erase(it);
        } else {
            ++it;
        }
    }
}

void Handle(const Board::Event& e) {
    using K = Board::Event::Kind;
    switch (e.kind) {
        case K::Player:
            g.account.player = e.player.id;
            g.account.name = e.player.name;
            g.nameWords.clear();
            Ask("open");
            Ask("daily");
            break;
        case K::NameRefused:
            g.nameWords = e.words;
            Osp::Log::Say("board", "no name on the board: %s", e.words.c_str());
            break;
        case K::Run: {
            Kind& k = KindOf(e.run.board);
            k.asked = false;
            k.failed = false;
            k.ticket = Ticket{e.run, Clock::now()};
            break;
        }
        case K::NoRun: {
            Kind& k = KindOf(e.run.board);
            k.asked = false;
            k.failed = true;
            k.failedAt = Clock::now();
            break;
        }
        case K::Delivered:
            if (e.runId == g.timeUpRun) g.timeUpText = e.delivery.words;
            break;
        case K::Boards:
            g.boards.ready = true;
            g.boards.daily = e.daily;
            g.boards.open = e.open;
            g.boards.words.clear();
            break;
        case K::NoBoards:
            g.boards.ready = false;
            g.boards.words = e.words;
            break;
        case K::Replay: Watch(e.text); break;
        case K::NoReplay: g.replayWords = e.words; break;
    }
}

class Follower : public GameEvents {
public:
    void OnGameStarted(unsigned, int) override {
        if (g.reseeding) return;
        g.fresh = true;
        g.inPlay.reset();
        g.timeUpRun.clear();
        g.timeUpText.clear();
    }
};

void GameKept(const HistoryGame& game, const std::vector<HistoryEvent>& events) {
    if (!g.service || !g.inPlay) return;
    const Board::Run run = *g.inPlay;
    g.inPlay.reset();
    std::string text;
    if (!ReplayText(game, events, text)) return;
    g.timeUpRun = run.id;
    g.timeUpText = "sending to the board...";
    g.service->Submit({run.id, run.board, text});
    // The board hands out the day's ranked daily run again until it has its
    // game, so the run in hand for the next daily game may be this one: asked
    // again after the game it had (the requests go in order), it is a run of
    // its own.
    Kind& k = KindOf(run.board);
    if (k.ticket && k.ticket->run.id == run.id) {
        k.ticket.reset();
        Ask(run.board);
    }
}

void Shadowed(Canvas& canvas, int x, int y, const std::string& text, const Color& color) {
    canvas.SetForegroundColor(Color::COLOR_BLACK);
    canvas.DrawText(Point(x + 1, y + 1), String(text.c_str()));
    canvas.SetForegroundColor(color);
    canvas.DrawText(Point(x, y), String(text.c_str()));
}

}  // namespace

void Begin(const std::string& folder, const Board::Account& account, const std::string& name, bool daily) {
    End();
    g.folder = folder;
    g.server = account.server;
    if (!account.on || account.server.empty()) return;
    g.account = account;
    g.account.secret.clear();
    if (account.secret.empty()) g.account.player.clear();
    g.service = std::make_unique<Board::Service>(folder, account);
    HistoryRecorder::SetGameKept(&GameKept);
    g.wantDaily = daily;
    g.fresh = true;
    if (!name.empty() && name != account.name) g.service->ChooseName(name);
    Ask("open");
    Ask("daily");
}

void End() {
    HistoryRecorder::SetGameKept(nullptr);
    g.service.reset();
    const std::string folder = g.folder, server = g.server;
    // A replay window still open keeps its file until it ends.
    for (auto& w : g.watchers) {
        int status = 0;
        if (waitpid(w.first, &status, WNOHANG) == w.first) ::unlink(w.second.c_str());
    }
    g = State();
    g.folder = folder;
    g.server = server;
}

bool CanTurnOn() { return !g.folder.empty() && !g.server.empty(); }

bool TurnOn() {
    if (g.service) return true;
    if (!CanTurnOn()) return false;
    Board::Account account;
    std::string error;
    if (!Board::LoadAccount(g.folder, account, error)) return false;
    account.on = true;
    if (!Board::SaveAccount(g.folder, account, error)) Osp::Log::Say("board", "%s", error.c_str());
    Begin(g.folder, account, "", false);
    return g.service != nullptr;
}

void TurnOff() {
    Board::Account account;
    std::string error;
    if (!g.folder.empty() && Board::LoadAccount(g.folder, account, error)) {
        account.on = false;
        if (!Board::SaveAccount(g.folder, account, error)) Osp::Log::Say("board", "%s", error.c_str());
    }
    End();
}

bool IsOn() { return g.service != nullptr; }

void Collect() {
    if (!g.service) return;
    for (const Board::Event& e : g.service->Poll()) Handle(e);
    ReapWatchers();
}

bool HasRun(const std::string& board) { return KindOf(board).ticket.has_value(); }

void BeforeFrame(TarvikGame& game, bool botPlaying, bool screenOver) {
    if (!g.service) return;
    Collect();
    const GameView view(game);
    if (!g.fresh || botPlaying) return;
    // The local daily challenge (DAILY GAME with no daily run in hand) is
    // off the board; an open run must not take its place.
    if (!g.wantDaily && DailyGame::DayInPlay() != 0) {
        g.fresh = false;
        return;
    }
    // Past the first shot the game is what it is: on a run or off the board.
    if (!view.InPlay() || view.ShotCount() != 0) {
        if (view.ShotCount() != 0) g.fresh = false;
        return;
    }
    const std::string board = g.wantDaily ? "daily" : "open";
    if (g.inPlay && g.inPlay->board == board) return;
    Kind& k = KindOf(board);
    if (k.ticket && Clock::now() - k.ticket->at > kRunKeptFor) k.ticket.reset();
    if (!k.ticket) {
        Ask(board);
        return;
    }
    // A touch on its way (an aim, a button held) is left alone.
    if (view.Aiming() || screenOver) return;
    const Board::Run run = k.ticket->run;
    k.ticket.reset();
    g.reseeding = true;
    game.Reseed(run.seed);
    g.reseeding = false;
    // The history keeps it as the board's game, and as no local daily
    // challenge: its seed is the board's.
    if (HistoryRecorder* recorder = HistoryRecorder::Active())
        recorder->Reseeded(run.seed, 0, run.board == "daily" ? kHistoryBoardDaily : kHistoryBoardOpen);
    g.inPlay = run;
    g.wantDaily = false;
    // Taken: until the game starts again (or DAILY GAME asks for another
    // run), the next frame must not trade this run for the other board's.
    g.fresh = false;
    Ask(board);
}

bool TakeDaily() {
    if (!g.service || !g.daily.ticket) return false;
    g.wantDaily = true;
    g.fresh = true;
    return true;
}

bool HasName() { return g.service && !g.account.player.empty(); }
std::string Name() { return g.account.name; }
std::string NameWords() { return g.nameWords; }

void ChooseName(const std::string& name) {
    if (!g.service) return;
    g.nameWords.clear();
    g.service->ChooseName(name);
}

void FetchBoards() {
    if (!g.service) return;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    g.boards = Boards();
    g.service->FetchBoards(day);
}

const Boards& LastBoards() { return g.boards; }

void WatchReplay(const std::string& id, const std::string& player) {
    if (!g.service) return;
    g.watching = player;
    g.replayWords = "fetching " + player + "'s game...";
    g.service->FetchReplay(id);
}

std::string ReplayWords() { return g.replayWords; }

void SetReplayProgram(const std::string& path) { g_replayProgram = path; }

void ShowRun(const std::string& board, const std::string& name) {
    g.shown = true;
    g.account.name = name;
    g.account.player = "headless";
    g.inPlay.reset();
    if (board.empty()) return;  // offline
    g.inPlay = Board::Run();
    g.inPlay->board = board;
}

void ShowTimeUp(const std::string& text) { g.timeUpText = text; }

std::string StatusText() {
    if (!g.service && !g.shown) return "";
    if (g.account.player.empty())
        return g.nameWords.empty() ? "board: no name yet" : "board: " + g.nameWords;
    if (g.inPlay) return (g.inPlay->board == "daily" ? "DAILY BOARD: " : "OPEN BOARD: ") + g.account.name;
    const Kind& k = KindOf(g.wantDaily ? "daily" : "open");
    if (k.asked && !k.failed) return "asking the board for a game...";
    return "offline: not on the board";
}

std::string TimeUpText() { return g.timeUpText; }

void Draw(const TarvikGame& game, Canvas& canvas) {
    if (!g.service && !g.shown) return;
    const GameView view(game);
    Osp::Graphics::Font font;
    const Color kept = canvas.GetForegroundColor();
    if (view.State() == GAME_STATE_TIME_UP && !g.timeUpText.empty()) {
        if (font.Construct(3, 14) != Osp::Base::E_SUCCESS) return;
        canvas.SetFont(font);
        const int width = canvas.GetTextWidth(String(g.timeUpText.c_str()));
        const int x = (SCREEN_WIDTH - width) / 2;
        canvas.FillRectangle(Color(0, 0, 0, 170), Rectangle(x - 8, 206, width + 16, 24));
        Shadowed(canvas, x, 209, g.timeUpText, Color(255, 220, 60));
    } else if (view.InPlay()) {
        if (font.Construct(3, 11) != Osp::Base::E_SUCCESS) return;
        canvas.SetFont(font);
        Shadowed(canvas, 6, 224, StatusText(), Color::COLOR_WHITE);
    }
    canvas.SetForegroundColor(kept);
}

GameEvents& Listener() {
    static Follower follower;
    return follower;
}

bool ReplayText(const HistoryGame& game, const std::vector<HistoryEvent>& events, std::string& text) {
    Replay replay;
    if (!ReplayFromHistory(game, events, replay)) return false;
    replay.daily = 0;
    text = FormatReplay(replay);
    return true;
}

}  // namespace BoardPlay
