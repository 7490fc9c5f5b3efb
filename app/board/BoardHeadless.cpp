// SPDX-License-Identifier: Zlib
// BoardHeadless.cpp: the headless run's requests, one after the other.
#include "app/board/BoardHeadless.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/board/BoardDelivery.h"
#include "app/board/BoardFiles.h"
#include "app/board/BoardLink.h"
#include "app/board/BoardPlay.h"
#include "app/records/HistoryRecorder.h"
#include "platform/OspLog.h"

namespace BoardHeadless {

namespace {

// The process's exit statuses: 1 for a game or player that did not get on the board, 2 for a
// mistake on the command line.
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

// What Prepare, GameKept and Finish hand on to each other. Prepare fills the account, address and
// run; GameKept fills pending, answer and delivery and sets kept; Finish only reads. Without a run
// the game is off the board, and answer and delivery mean nothing until kept is true.
struct Session {
    std::string folder;
    Board::Account account;
    Board::Address address;
    std::optional<Board::Run> run;
    bool kept = false;  // a game reached its time-up and was sent
    Board::Pending pending;
    Board::Answer answer;
    Board::Delivery delivery;
};

// Shared by the whole file because GameKept is handed to the recorder as a plain function and
// cannot carry a session of its own.
Session g;

// The run is one game: the first that ends. It is sent at once, so that
// the time-up screen of the frames after it shows the board's answer as a
// window's would.
void GameKept(const HistoryGame& game, const std::vector<HistoryEvent>& events) {
    if (g.kept || !g.run) return;
    std::string replay;
    if (!BoardPlay::ReplayText(game, events, replay)) return;
    // Set only once there is a replay text, so a game that yields none leaves the place to the
    // next one.
    g.kept = true;
    Board::Queue queue(g.folder);
    g.pending = {g.run->id, g.run->board, replay};
    std::string error;
    // Queued before it is sent, so a crash during the request loses nothing. If the queue cannot
    // be written, the game is still sent.
    if (!queue.Add(g.pending, error)) Osp::Log::Say("board", "%s", error.c_str());
    Board::Link link(g.address);
    g.answer = link.Submit(g.account.secret, g.pending.run, g.pending.replay);
    // The answer is read once, here, for the queue, the screen and the print.
    g.delivery = Board::Settle(g.answer, queue, g.pending);
    BoardPlay::ShowTimeUp(g.delivery.words);
}

// The pointer may lead into answer.error, so it must be used while that answer is alive.
const char* Why(const Board::Answer& answer) {
    return answer.error.empty() ? "no answer" : answer.error.c_str();
}

}  // namespace

int Prepare(const std::string& folder, const std::string& server, const std::string& name, bool daily,
            unsigned& seed, bool& onBoard) {
    // Clears the last session, above all run and kept; a kept left true would make GameKept ignore
    // the new game.
    g = Session();
    g.folder = folder;
    onBoard = false;
    std::string error;
    if (!Board::ParseAddress(server, g.address, error)) {
        Osp::Log::Say("board", "--server %s: %s", server.c_str(), error.c_str());
        return kExitUsage;
    }
    // Broken settings do not end the run: it goes on with an empty account, which then needs a
    // name.
    if (!Board::LoadAccount(folder, g.account, error)) Osp::Log::Say("board", "%s", error.c_str());
    g.account.server = server;
    g.account.on = true;
    Board::Link link(g.address);
    // Asks the server only when there is no complete player or the name given differs from the
    // stored one; the same name again sends nothing.
    if (!g.account.HasPlayer() || (!name.empty() && name != g.account.name)) {
        if (name.empty()) {
            Osp::Log::Say("board", "the board needs a name first: add --name NAME");
            return kExitUsage;
        }
        if (!Board::IsValidName(name)) {
            Osp::Log::Say("board", "--name: 1 to 16 letters, digits, spaces, '.', '_' or '-'");
            return kExitUsage;
        }
        const bool rename = g.account.HasPlayer();
        const Board::Answer answer = rename ? link.Rename(g.account.secret, name) : link.Register(name);
        Board::Player player;
        // This return comes before the recorder's hook is set and before the account is saved. As
        // g.run stays empty, Finish will report the game as offline.
        if (answer.outcome == Board::Outcome::Unreachable || answer.outcome == Board::Outcome::Busy) {
            // As a window would: the game plays at once, off the board.
            Osp::Log::Say("board", "offline: not on the board; %s", Why(answer));
            BoardPlay::ShowRun("", name);
            return 0;
        }
        if (answer.outcome != Board::Outcome::Ok || !Board::ParsePlayer(answer.body, player, error)) {
            const std::string words =
                answer.outcome == Board::Outcome::Refused ? Board::RefusalText(answer.check) : Why(answer);
            Osp::Log::Say("board", "the name %s: %s", rename ? "change failed" : "was not taken", words.c_str());
            return kExitRefused;
        }
        g.account.player = player.id;
        g.account.name = player.name;
        // Only a registration brings a secret; after a rename the old one stays in use and must
        // not be overwritten.
        if (!rename) g.account.secret = player.secret;
    }
    // Saved before the next requests, so that a fresh secret is on disk even if the run ends
    // during one of them. A failure is only logged.
    if (!Board::SaveAccount(folder, g.account, error)) Osp::Log::Say("board", "%s", error.c_str());

    // What an earlier run left undelivered goes first, once each.
    Board::Queue queue(folder);
    for (const Board::Pending& p : queue.Load()) {
        // No failure count is passed, so it is 0 on every run: a "verify" refusal gives 0 + 1 < 3
        // and leaves the game queued for a later run.
        const Board::Delivery d = Board::Deliver(link, g.account.secret, queue, p);
        if (d.kind != Board::Delivery::Kind::Later) Osp::Log::Say("board", "a kept game: %s", d.words.c_str());
    }

    const Board::Answer answer = link.TakeRun(g.account.secret, daily ? "daily" : "open");
    Board::Run run;
    // ParseRun is tried only on an Ok answer. If it fails, its reason is in error, which the
    // message below picks for exactly that case.
    if (answer.outcome == Board::Outcome::Ok && Board::ParseRun(answer.body, run, error)) {
        g.run = run;
        seed = run.seed;
        onBoard = true;
        BoardPlay::ShowRun(run.board, g.account.name);
    } else {
        BoardPlay::ShowRun("", g.account.name);
        Osp::Log::Say("board", "offline: not on the board; %s",
                      answer.outcome == Board::Outcome::Ok ? error.c_str() : Why(answer));
    }
    // Set even when no run was had; GameKept then returns at once because g.run is empty.
    HistoryRecorder::SetGameKept(&GameKept);
    return 0;
}

// Reports only; the sending was done in GameKept when the game ended. The checks go from the
// earliest cause to the latest: no run, no finished game, then the board's answer.
int Finish(bool folderKept) {
    HistoryRecorder::SetGameKept(nullptr);
    if (!g.run) {
        Osp::Log::Say("board", "offline: not on the board; nothing sent");
        return kExitRefused;
    }
    if (!g.kept) {
        Osp::Log::Say("board", "the game did not reach its time-up; nothing sent");
        return kExitRefused;
    }
    const Board::Answer& answer = g.answer;
    const Board::Delivery& d = g.delivery;
    // The body goes to stdout unchanged, with a newline added only if it lacks one, so a script
    // reads whole lines.
    if (!answer.body.empty()) std::printf("%s%s", answer.body.c_str(), answer.body.back() == '\n' ? "" : "\n");
    switch (d.kind) {
        case Board::Delivery::Kind::Placed: return 0;
        case Board::Delivery::Kind::Already:
        case Board::Delivery::Kind::Refused:
            Osp::Log::Say("board", "refused (%s): %s", d.check.c_str(), d.words.c_str());
            return kExitRefused;
        case Board::Delivery::Kind::Later:
            // The advice depends on the folder: a queue in a folder that goes with the run cannot
            // deliver anything later, so the player is told so.
            if (folderKept)
                Osp::Log::Say("board", "%s (kept in %s/board-queue)", d.words.c_str(), g.folder.c_str());
            else
                Osp::Log::Say("board", "not sent: the board is out of reach, and this run's data folder goes "
                              "with it (give --home DIR to keep it for a later run)");
            return kExitRefused;
    }
    return kExitRefused;
}

}  // namespace BoardHeadless
