// SPDX-License-Identifier: Zlib
// BoardService.cpp: the worker thread and its requests.
#include "app/board/BoardService.h"

#include <algorithm>
#include <memory>

#include "platform/OspLog.h"

namespace Board {

namespace {

// Only Busy has a sentence of its own; any other outcome passed in reads as offline.
std::string Unreachable(const Answer& answer) {
    return answer.outcome == Outcome::Busy ? "the board is busy; try again soon" : "offline: not on the board";
}

}  // namespace

Service::Service(const std::string& folder, const Account& account, std::chrono::milliseconds timeout)
    : m_folder(folder), m_account(account), m_timeout(timeout), m_queue(folder) {
    std::string error;
    if (!ParseAddress(account.server, m_address, error)) Osp::Log::Say("board", "%s", error.c_str());
    // What an earlier run could not deliver goes first.
    for (Pending& p : m_queue.Load()) m_retries.push_back({std::move(p), 0, std::chrono::steady_clock::now()});
    // Started last, when the retries are filled in and the other members exist. That is why the
    // constructor can touch m_retries without the lock.
    m_thread = std::thread([this] { Work(); });
}

Service::~Service() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the worker can't check it, miss the change and then go to sleep
        // for good.
        m_stop = true;
        // A request held by a slow or stalled board would keep the player's
        // window waiting here for its whole timeout.
        if (m_link) m_link->Stop();
    }
    m_wake.notify_all();
    // The worker uses the members of this object, so it must have ended before they are destroyed.
    if (m_thread.joinable()) m_thread.join();
}

// Checks m_stop and records the link under one lock. Either this sees the stop, or the destructor
// sees the link and stops it, so a request starting during shutdown is caught in both orders.
Service::InFlight::InFlight(Service& service, Link& link) : m_service(service) {
    std::lock_guard<std::mutex> lock(service.m_mutex);
    if (service.m_stop) link.Stop();
    service.m_link = &link;
}

// Each request declares its InFlight after its Link, so this runs first and m_link never points at
// a destroyed link.
Service::InFlight::~InFlight() {
    std::lock_guard<std::mutex> lock(m_service.m_mutex);
    m_service.m_link = nullptr;
}

void Service::Post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

// Takes m_mutex itself, which is not recursive, so the caller must not hold it.
void Service::Emit(Event event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(std::move(event));
}

// Swapping hands over the whole list and leaves an empty one, with the lock held only for a
// moment.
std::vector<Event> Service::Poll() {
    std::vector<Event> events;
    std::lock_guard<std::mutex> lock(m_mutex);
    events.swap(m_events);
    return events;
}

// A game being sent at this moment has been taken out of m_retries and is not counted.
int Service::Waiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_retries.size());
}

// A game that keeps failing goes back into m_retries each time, so this then runs to the limit and
// returns false.
bool Service::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, limit, [this] { return !m_busy && m_jobs.empty() && m_retries.empty(); });
}

// Holds the mutex except while a job or a retry runs. New requests go first, then a retry that is
// due; with neither, the worker sleeps.
void Service::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        const auto now = std::chrono::steady_clock::now();
        if (!m_jobs.empty()) {
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            // The job locks the mutex itself through InFlight and Emit, so keeping it here would
            // deadlock. It would also hold up Post and Poll for the length of a request.
            lock.unlock();
            job();
            lock.lock();
            m_busy = false;
            continue;
        }
        auto due = std::find_if(m_retries.begin(), m_retries.end(), [&](const Retry& r) { return r.due <= now; });
        if (due != m_retries.end()) {
            Retry retry = std::move(*due);
            // Taken off the list while the lock is still held; Send puts the game back if it has
            // to wait again.
            m_retries.erase(due);
            m_busy = true;
            lock.unlock();
            Send(std::move(retry));
            lock.lock();
            m_busy = false;
            // Starts over after each retry, so a new request waits for one resend at most, not for
            // the whole list.
            continue;
        }
        // Retries may still be waiting here. WaitIdle tests its own condition on waking, so an
        // early call does no harm.
        m_idle.notify_all();
        if (m_retries.empty()) {
            // No time limit is needed: retries are added only by this thread once it runs, and
            // Post and the destructor both wake it.
            m_wake.wait(lock);
        } else {
            // The list is in no order of time, so the earliest is searched for. With games due in
            // 30 and 4 seconds it sleeps 4, or less if a request arrives.
            auto next = m_retries.front().due;
            for (const Retry& r : m_retries) next = std::min(next, r.due);
            m_wake.wait_until(lock, next);
        }
    }
    m_idle.notify_all();
}

// Runs on the worker, as every request does, each on a link of its own.
void Service::Send(Retry retry) {
    Link link(m_address, m_timeout);
    const InFlight flight(*this, link);
    const Delivery d = Deliver(link, m_account.secret, m_queue, retry.pending, retry.failures);
    Event event;
    event.kind = Event::Kind::Delivered;
    // Copied now because retry may be moved away below.
    event.runId = retry.pending.run;
    event.delivery = d;
    if (d.kind == Delivery::Kind::Later) {
        retry.failures += 1;
        retry.due = std::chrono::steady_clock::now() + BackOff(retry.failures, d.retryAfterSeconds);
        // This lock ends with the if block, before Emit takes the same mutex. No wake is needed,
        // since the worker itself is running this.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_retries.push_back(std::move(retry));
    }
    Emit(std::move(event));
}

void Service::ChooseName(const std::string& name) {
    Post([this, name] {
        Link link(m_address, m_timeout);
        const InFlight flight(*this, link);
        // Decided when the job runs, not when it is queued, so it takes account of what an earlier
        // ChooseName stored in m_account.
        const bool rename = m_account.HasPlayer();
        const Answer answer = rename ? link.Rename(m_account.secret, name) : link.Register(name);
        Event event;
        Player player;
        std::string error;
        if (answer.outcome == Outcome::Ok && ParsePlayer(answer.body, player, error) &&
            (rename || !player.secret.empty())) {
            m_account.player = player.id;
            m_account.name = player.name;
            // A rename keeps the secret already held. A registration without one was turned down
            // above, as later requests could not be signed for.
            if (!rename) m_account.secret = player.secret;
            // A failed save is only logged: the new name still holds for this run and the player
            // is told it was taken.
            if (!SaveAccount(m_folder, m_account, error)) Osp::Log::Say("board", "%s", error.c_str());
            event.kind = Event::Kind::Player;
            event.player = {player.id, player.name, ""};
        } else {
            event.kind = Event::Kind::NameRefused;
            event.words = answer.outcome == Outcome::Refused ? RefusalText(answer.check)
                          : answer.outcome == Outcome::Ok    ? "the board's answer could not be read"
                                                             : Unreachable(answer);
        }
        Emit(std::move(event));
    });
}

void Service::TakeRun(const std::string& board) {
    Post([this, board] {
        Link link(m_address, m_timeout);
        const InFlight flight(*this, link);
        const Answer answer = link.TakeRun(m_account.secret, board);
        Event event;
        std::string error;
        if (answer.outcome == Outcome::Ok && ParseRun(answer.body, event.run, error)) {
            event.kind = Event::Kind::Run;
        } else {
            event.kind = Event::Kind::NoRun;
            // Names the board that was asked for, so the receiver can tell which request failed.
            event.run.board = board;
            event.words = answer.outcome == Outcome::Refused ? RefusalText(answer.check) : Unreachable(answer);
        }
        Emit(std::move(event));
    });
}

void Service::Submit(const Pending& pending) {
    Post([this, pending] {
        std::string error;
        // Kept before it is sent: a crash or a quit from here on loses nothing.
        if (!m_queue.Add(pending, error)) Osp::Log::Say("board", "%s; sending it once without keeping it", error.c_str());
        // Called directly, as this is already the worker. If the server can't take the game now,
        // Send puts it on the retry list, even when the queue could not store it.
        Send({pending, 0, std::chrono::steady_clock::now()});
    });
}

void Service::FetchBoards(const std::string& day) {
    Post([this, day] {
        Link link(m_address, m_timeout);
        const InFlight flight(*this, link);
        // The top ten, then a page around the player's best entry, joined
        // without the rows they share.
        constexpr int kTop = 10, kAround = 5;
        std::string words;
        // Fills one page and returns false only if the top ten could not be had, leaving the
        // reason in words.
        auto fetch = [&](bool daily, Page& page) {
            std::string error;
            const Answer top = daily ? link.DailyBoard(day, kTop, "") : link.OpenBoard("week", kTop, "");
            if (top.outcome != Outcome::Ok) {
                words = Unreachable(top);
                return false;
            }
            if (!ParsePage(top.body, page, error)) {
                words = "the board's answer could not be read";
                return false;
            }
            if (m_account.player.empty()) return true;
            const Answer around = daily ? link.DailyBoard(day, kAround, m_account.player)
                                        : link.OpenBoard("week", kAround, m_account.player);
            Page near;
            // The rows around the player are an extra: without them the top ten is still shown.
            if (around.outcome != Outcome::Ok || !ParsePage(around.body, near, error)) return true;
            // Only ranks below the last row are added. If the top ends at rank 10 and the second
            // page holds 8 to 12, just 11 and 12 are joined on.
            for (const Entry& e : near.entries)
                if (page.entries.empty() || e.rank > page.entries.back().rank) page.entries.push_back(e);
            return true;
        };
        Event event;
        event.day = day;
        // The second fetch is skipped when the first fails, so words holds the first failure. Both
        // boards must arrive for a Boards event.
        const bool ok = fetch(true, event.daily) && fetch(false, event.open);
        event.kind = ok ? Event::Kind::Boards : Event::Kind::NoBoards;
        event.words = words;
        Emit(std::move(event));
    });
}

void Service::FetchReplay(const std::string& id) {
    Post([this, id] {
        Link link(m_address, m_timeout);
        const InFlight flight(*this, link);
        const Answer answer = link.FetchReplay(id);
        Event event;
        // Set for success and failure alike, so the receiver can match either to the replay it
        // asked for.
        event.runId = id;
        if (answer.outcome == Outcome::Ok) {
            event.kind = Event::Kind::Replay;
            event.text = answer.body;
        } else {
            event.kind = Event::Kind::NoReplay;
            event.words = answer.outcome == Outcome::Refused ? "that replay is gone from the board" : Unreachable(answer);
        }
        Emit(std::move(event));
    });
}

}  // namespace Board
