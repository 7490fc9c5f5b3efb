// SPDX-License-Identifier: Zlib
// BoardPlay.cpp: runs for fresh games, replays to the server, the words on
// the screen.
#include "BoardPlay.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>

#include "BoardService.h"
#include "GameView.h"
#include "HistoryRecorder.h"
#include "OspLog.h"
#include "Replay.h"
#include "ReplayHistory.h"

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
};

State g;

Kind& KindOf(const std::string& board) { return board == "daily" ? g.daily : g.open; }

void Ask(const std::string& board) {
    Kind& k = KindOf(board);
    if (!g.service || g.account.player.empty() || k.asked || k.ticket) return;
    if (k.failed && Clock::now() - k.failedAt < kRunRetry) return;
    k.asked = true;
    g.service->TakeRun(board);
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
        default: break;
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
    g = State();
}

bool IsOn() { return g.service != nullptr; }

void BeforeFrame(TarvikGame& game, bool botPlaying, bool screenOver) {
    if (!g.service) return;
    for (const Board::Event& e : g.service->Poll()) Handle(e);
    const GameView view(game);
    if (!g.fresh || botPlaying) return;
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
    if (HistoryRecorder* recorder = HistoryRecorder::Active()) recorder->Reseeded(run.seed, 0);
    g.inPlay = run;
    g.wantDaily = false;
    Ask(board);
}

bool TakeDaily() {
    if (!g.service || !g.daily.ticket) return false;
    g.wantDaily = true;
    g.fresh = true;
    return true;
}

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
