// SPDX-License-Identifier: Zlib
// BoardWeb.cpp: the board of the browser build. The game in the page plays
// the board as the desktop game does (BoardPlay.cpp: a run for every fresh
// game, the DAILY GAME button's daily run, the words on the play and time-up
// screens, the queue's rules in BoardDelivery.cpp); what differs is below:
//
// - The page finds the board (tarvik-board.js asks its own origin) and keeps
//   the player: the name form is the page's, and the secret stays in the
//   page's store, which adds it to the requests itself. The game never holds
//   it; an account here only knows that the page has one.
// - Requests go out through the page's fetch and their answers come back
//   between frames (tarvik_board_answer); nothing waits for the network.
// - The queue of unsent games lives in the page's store (localStorage), one
//   entry a game: it survives a reload and every tab of the site sees it.
//
// The board screen and the headless board are the desktop's: the page has
// its own panel beside the game, and a headless run in the page is a test's.
#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/board/BoardFiles.h"
#include "app/board/BoardHeadless.h"
#include "app/board/BoardPlay.h"
#include "app/board/BoardScreen.h"
#include "app/board/BoardService.h"

namespace {

using nlohmann::json;

// What the page writes its answers to, read back at once and removed.
const char* const kAnswerFile = "/tmp/board-answer";
const char* const kAccountFile = "/tmp/board-account.json";
const char* const kQueueFile = "/tmp/board-queue.json";
// The account's secret as the game knows it: only that the page keeps one.
const char* const kKeptByPage = "(kept by the page)";

std::string TakeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::remove(path);
    return s.str();
}

json PageObject(const char* path) {
    const json j = json::parse(TakeFile(path), nullptr, false);
    return j.is_object() || j.is_array() ? j : json();
}

std::string TextIn(const json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end()) return "";
    if (it->is_string()) return *it;
    return it->is_number_integer() ? it->dump() : "";
}

using Then = std::function<void(const Board::Answer&)>;
std::map<int, Then> g_waiting;  // the requests on their way, by number
int g_lastRequest = 0;
Board::Service* g_live = nullptr;

// Asks the page to make a request of its board; `then` gets the answer
// between two frames, never inside this call.
void Request(const char* method, const std::string& path, const std::string& body, Then then) {
    const int id = ++g_lastRequest;
    g_waiting[id] = std::move(then);
    // clang-format off
    const int sent = EM_ASM_INT({
        if (!Module.board || !Module.board.request) return 0;
        Module.board.request($0, UTF8ToString($1), UTF8ToString($2), $3 ? UTF8ToString($4) : null);
        return 1;
    }, id, method, path.c_str(), body.empty() ? 0 : 1, body.c_str());
    // clang-format on
    if (!sent) g_waiting.erase(id);
}

// Tells the page what the game shows of the board, when it changes: the
// line on the play screen and the words on the time-up screen.
void SayToPage() {
    static std::string line, timeUp;
    const std::string nowLine = BoardPlay::StatusText(), nowTimeUp = BoardPlay::TimeUpText();
    if (nowLine == line && nowTimeUp == timeUp) return;
    line = nowLine;
    timeUp = nowTimeUp;
    EM_ASM({ if (Module.board && Module.board.said) Module.board.said(UTF8ToString($0), UTF8ToString($1)); },
           line.c_str(), timeUp.c_str());
}

}  // namespace

// The page's answer to request `id`: its HTTP status (0: none came) and
// Retry-After, the body in kAnswerFile.
extern "C" EMSCRIPTEN_KEEPALIVE void tarvik_board_answer(int id, int status, int retryAfterSeconds) {
    const std::string body = TakeFile(kAnswerFile);
    const auto it = g_waiting.find(id);
    if (it == g_waiting.end()) return;
    const Then then = std::move(it->second);
    g_waiting.erase(it);
    Board::Answer answer;
    if (status > 0) {
        answer = Board::ReadAnswer(status, body, retryAfterSeconds);
    } else {
        answer.error = "the board cannot be reached";
    }
    then(answer);
}

// The page's name form joined the board (or the store's account changed).
extern "C" EMSCRIPTEN_KEEPALIVE void tarvik_board_joined() {
    if (g_live) g_live->ChooseName("");
}

namespace Board {

bool LoadAccount(const std::string&, Account& account, std::string&) {
    account = Account();
    EM_ASM({ if (Module.board && Module.board.account) Module.board.account(UTF8ToString($0)); }, kAccountFile);
    const json o = PageObject(kAccountFile);
    if (!o.is_object()) return true;
    account.on = o.value("on", false);
    account.server = TextIn(o, "server");
    account.player = TextIn(o, "player");
    account.name = TextIn(o, "name");
    if (o.value("secret", false)) account.secret = kKeptByPage;
    return true;
}
// The page keeps the account; the game has nothing of it to write.
bool SaveAccount(const std::string&, const Account&, std::string&) { return true; }
bool ForgetPlayer(const std::string&, std::string&) {
    EM_ASM({ if (Module.board && Module.board.forget) Module.board.forget(); });
    return true;
}

Queue::Queue(std::string folder) : m_folder(std::move(folder)) {}

bool Queue::Add(const Pending& pending, std::string& error) {
    const std::string text = json{{"run", pending.run}, {"board", pending.board}, {"replay", pending.replay}}.dump();
    const int kept = EM_ASM_INT({ return Module.board && Module.board.queueAdd ? Module.board.queueAdd(UTF8ToString($0), UTF8ToString($1)) : 0; },
                                pending.run.c_str(), text.c_str());
    if (!kept) error = "the page's store could not keep the game";
    return kept != 0;
}

bool Queue::Remove(const std::string& run) {
    EM_ASM({ if (Module.board && Module.board.queueRemove) Module.board.queueRemove(UTF8ToString($0)); }, run.c_str());
    return true;
}

std::vector<Pending> Queue::Load() const {
    EM_ASM({ if (Module.board && Module.board.queueLoad) Module.board.queueLoad(UTF8ToString($0)); }, kQueueFile);
    std::vector<Pending> out;
    const json list = PageObject(kQueueFile);
    if (!list.is_array()) return out;
    for (const json& text : list) {
        if (!text.is_string()) continue;
        const json o = json::parse(text.get<std::string>(), nullptr, false);
        if (!o.is_object()) continue;
        Pending p{TextIn(o, "run"), TextIn(o, "board"), TextIn(o, "replay")};
        if (!p.run.empty() && !p.replay.empty()) out.push_back(std::move(p));
    }
    return out;
}

namespace {

// Daily games on their way to the board: a daily run asked for meanwhile
// waits for their answers, so that it is asked after them, as the desktop's
// worker asks in order (the board hands out the day's ranked daily run again
// until it has its game).
int g_dailySending = 0;
bool g_dailyAfter = false;

std::string Unreachable(const Answer& answer) {
    return answer.outcome == Outcome::Busy ? "the board is busy; try again soon" : "offline: not on the board";
}

}  // namespace

Service::Service(const std::string& folder, const Account& account, std::chrono::milliseconds timeout)
    : m_folder(folder), m_account(account), m_timeout(timeout), m_queue(folder) {
    g_live = this;
    // What an earlier visit could not deliver goes first.
    for (Pending& p : m_queue.Load()) m_retries.push_back({std::move(p), 0, std::chrono::steady_clock::now()});
}

Service::~Service() {
    if (g_live == this) g_live = nullptr;
    g_waiting.clear();
    g_dailySending = 0;
    g_dailyAfter = false;
}

void Service::Emit(Event event) { m_events.push_back(std::move(event)); }

std::vector<Event> Service::Poll() {
    // The retries that are due go now; one on its way is out of the list.
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < m_retries.size();) {
        if (m_retries[i].due <= now) {
            Retry retry = std::move(m_retries[i]);
            m_retries.erase(m_retries.begin() + std::ptrdiff_t(i));
            Send(std::move(retry));
        } else {
            ++i;
        }
    }
    SayToPage();
    std::vector<Event> events;
    events.swap(m_events);
    return events;
}

int Service::Waiting() const { return int(m_retries.size()); }

bool Service::WaitIdle(std::chrono::milliseconds) { return g_waiting.empty() && m_retries.empty(); }

void Service::Send(Retry retry) {
    const std::string path = "/api/v1/runs/" + Encoded(retry.pending.run) + "/replay";
    Service* self = this;
    const bool daily = retry.pending.board == "daily";
    g_dailySending += daily;
    Request("POST", path, retry.pending.replay, [self, retry, daily](const Answer& answer) mutable {
        if (g_live != self) return;
        g_dailySending -= daily;
        if (g_dailySending == 0 && g_dailyAfter) {
            g_dailyAfter = false;
            self->TakeRun("daily");
        }
        const Delivery d = Settle(answer, self->m_queue, retry.pending);
        Event event;
        event.kind = Event::Kind::Delivered;
        event.runId = retry.pending.run;
        event.delivery = d;
        if (d.kind == Delivery::Kind::Later) {
            retry.failures += 1;
            retry.due = std::chrono::steady_clock::now() + BackOff(retry.failures, d.retryAfterSeconds);
            self->m_retries.push_back(retry);
        }
        EM_ASM({ if (Module.board && Module.board.delivered) Module.board.delivered(UTF8ToString($0), $1, UTF8ToString($2)); },
               retry.pending.run.c_str(), d.kind == Delivery::Kind::Later ? 0 : 1, d.words.c_str());
        self->Emit(std::move(event));
    });
}

// The page's form picks the name; this reads back whom the page's store
// now holds (the name is the page's, an empty `name` asks for nothing else).
void Service::ChooseName(const std::string& name) {
    Account account;
    std::string error;
    LoadAccount(m_folder, account, error);
    Event event;
    if (account.HasPlayer() && (name.empty() || name == account.name)) {
        m_account.player = account.player;
        m_account.name = account.name;
        event.kind = Event::Kind::Player;
        event.player = {account.player, account.name, ""};
    } else {
        event.kind = Event::Kind::NameRefused;
        event.words = "pick a name in the page's board panel";
    }
    Emit(std::move(event));
}

void Service::TakeRun(const std::string& board) {
    if (board == "daily" && g_dailySending > 0) {
        g_dailyAfter = true;
        return;
    }
    Service* self = this;
    Request("POST", "/api/v1/runs", RunBody(board), [self, board](const Answer& answer) {
        if (g_live != self) return;
        Event event;
        std::string error;
        if (answer.outcome == Outcome::Ok && ParseRun(answer.body, event.run, error)) {
            event.kind = Event::Kind::Run;
        } else {
            event.kind = Event::Kind::NoRun;
            event.run.board = board;
            event.words = answer.outcome == Outcome::Refused ? RefusalText(answer.check) : Unreachable(answer);
        }
        self->Emit(std::move(event));
    });
}

void Service::Submit(const Pending& pending) {
    std::string error;
    // Kept before it is sent: a reload or a closed tab from here on loses nothing.
    if (!m_queue.Add(pending, error)) std::fprintf(stderr, "board: %s; sending it once without keeping it\n", error.c_str());
    Send({pending, 0, std::chrono::steady_clock::now()});
}

// The page's panel shows the boards and plays their replays.
void Service::FetchBoards(const std::string&) {
    Event event;
    event.kind = Event::Kind::NoBoards;
    event.words = "the boards are in the page's panel";
    Emit(std::move(event));
}

void Service::FetchReplay(const std::string&) {
    Event event;
    event.kind = Event::Kind::NoReplay;
    event.words = "the page's panel plays the board's replays";
    Emit(std::move(event));
}

}  // namespace Board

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
