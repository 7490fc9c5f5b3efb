// SPDX-License-Identifier: Zlib
// BoardService.h: the board's requests on a thread of their own, so that no
// frame ever waits for the network. The UI thread asks (each call only
// queues the request and returns) and collects what came back with Poll once
// a frame; the answers arrive in the order their requests finished.
//
// Finished games go through the queue in the data folder (BoardFiles.h):
// written there first, then sent; those the server could not take are sent
// again with back-off (BoardDelivery.h) for as long as the service runs, and
// by the next service (the next run of the game) after that.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/board/BoardDelivery.h"
#include "app/board/BoardFiles.h"
#include "app/board/BoardLink.h"

namespace Board {

struct Event {
    enum class Kind {
        Player,       // the name was taken (player: id and name, never the secret)
        NameRefused,  // words say why (taken, not allowed, out of reach)
        Run,          // a run to play (run)
        NoRun,        // none could be had (words)
        Delivered,    // a finished game's answer (runId, delivery); Later means it waits in the queue
        Boards,       // the boards (daily, open, of the day `day`)
        NoBoards,     // words
        Replay,       // a replay's file (text; runId holds the replay's id)
        NoReplay,     // words
    };
    Kind kind = Kind::NoRun;
    Player player;
    Run run;
    std::string runId;
    Delivery delivery;
    Page daily, open;
    std::string day;
    std::string text;
    std::string words;
};

class Service {
public:
    // Starts the thread, which begins with the games left in the queue.
    // account.server must be an address ParseAddress takes.
    Service(const std::string& folder, const Account& account,
            std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Stops after the request in progress (at most the timeout); what is
    // not delivered stays in the queue.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Registers the name, or renames the player who has one.
    void ChooseName(const std::string& name);
    // board: "daily" or "open".
    void TakeRun(const std::string& board);
    void Submit(const Pending& pending);
    // day: "YYYY-MM-DD" for the daily board; the open board is the week's.
    void FetchBoards(const std::string& day);
    void FetchReplay(const std::string& id);

    // What came back since the last call. Never waits for the network.
    std::vector<Event> Poll();
    // Tests: waits until no request is queued or in progress and no game
    // waits for a retry, at most `limit`. True when it got there.
    bool WaitIdle(std::chrono::milliseconds limit);
    // Tests: how many games wait for a retry.
    int Waiting() const;

private:
    struct Retry {
        Pending pending;
        int failures = 0;
        std::chrono::steady_clock::time_point due;
    };
    void Work();
    void Post(std::function<void()> job);
    void Emit(Event event);
    void Send(Retry retry);
    // Marks the link a request is on, so the destructor can end it at once.
    class InFlight {
    public:
        InFlight(Service& service, Link& link);
        ~InFlight();
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

    private:
        Service& m_service;
    };

    std::string m_folder;
    Account m_account;  // the worker's; the secret stays on this side
    Address m_address;
    std::chrono::milliseconds m_timeout;
    Queue m_queue;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    std::vector<Retry> m_retries;
    std::vector<Event> m_events;
    bool m_busy = false;
    bool m_stop = false;
    Link* m_link = nullptr;  // the request in flight, if any
    std::thread m_thread;
};

}  // namespace Board
