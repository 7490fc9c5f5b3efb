// SPDX-License-Identifier: Zlib
// The board's worker thread against a small stand-in server in this process,
// which can answer as the real one cannot on demand: busy, a lost answer, a
// request that hangs. (The real server is tested in test_board_server.cpp.)
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "app/board/BoardService.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Answers the board's API from a script of its own.
class StandIn {
public:
    // What the next submissions get: each a status, used up in turn; when
    // none is left, a run's first submission is placed and later ones are twice.
    std::vector<int> submitStatuses;
    // Read before the lock is taken, so a held submission is not yet counted: Attempts() stays 0
    // for its run until the hold ends.
    std::atomic<bool> holdSubmissions{false};
    // Fulfil it once at most, as a second set_value() throws. Once set, the shared future stays
    // ready and later submissions pass the hold without waiting.
    std::promise<void> release;
    std::atomic<int> held{0}, heldDone{0};  // submissions inside the hold, and those past it

    // Port 0 takes a free port. A given port that cannot be bound leaves Port() at -1, which a
    // caller must check.
    explicit StandIn(int port = 0) {
        m_server.Post("/api/v1/players", [](const httplib::Request&, httplib::Response& res) {
            res.status = 201;
            res.set_content(R"({"player":"p1","secret":"s-1","name":"Ann"})", "application/json");
        });
        m_server.Post("/api/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
            // A plain substring search instead of parsing the JSON: a body without "daily" gets an
            // open run.
            const bool daily = req.body.find("daily") != std::string::npos;
            std::lock_guard<std::mutex> lock(m_mutex);
            // Numbers the runs from 1, so the first answer is run-1 with seed 1001 and the second
            // run-2 with seed 1002.
            ++m_runs;
            res.status = 201;
            res.set_content(std::string(R"({"run":"run-)") + std::to_string(m_runs) + R"(","board":")" +
                                (daily ? "daily" : "open") + R"(","seed":)" + std::to_string(1000 + m_runs) +
                                R"(,"day":"2027-01-02","ranked":true,"issued":"2027-01-02T20:00:00Z"})",
                            "application/json");
        });
        m_server.Post(R"(/api/v1/runs/([^/]+)/replay)", [this](const httplib::Request& req, httplib::Response& res) {
            if (holdSubmissions) {
                ++held;
                // The wait comes before m_mutex is locked, so Attempts() and Taken() still answer
                // during a hold. The 10 s bound lets the handler end even when a test fails before
                // it sets the promise.
                release_future.wait_for(10s);
                ++heldDone;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            const std::string run = req.matches[1];
            // Counts every submission that gets past the hold, whatever its answer, so busy
            // replies and repeats show up in Attempts().
            ++m_attempts[run];
            // Zero means the script is empty. Only 503 and 502 change the answer; other values go
            // the ordinary way of placed first, twice afterwards.
            int status = 0;
            if (!submitStatuses.empty()) {
                status = submitStatuses.front();
                submitStatuses.erase(submitStatuses.begin());
            }
            // Returns before m_taken is touched: a busy answer does not take the replay, and a
            // later try can still be placed.
            if (status == 503) {
                res.status = 503;
                res.set_header("Retry-After", "1");
                res.set_content(R"({"error":"busy","check":"busy"})", "application/json");
                return;
            }
            // Taken, but its answer lost on the way (a proxy's 502).
            const bool lost = status == 502;
            // The count goes up even when the answer is lost. After a 502 it stands at 1, so the
            // next try for that run gets the 409, which is how the client learns that the replay
            // had arrived.
            if (m_taken[run]++ == 0) {
                res.status = lost ? 502 : 200;
                res.set_content(lost ? "bad gateway" : R"({"score":450,"rank":12,"of":340,"replay":"x"})",
                                "application/json");
            } else {
                res.status = 409;
                res.set_content(R"({"error":"this run has its replay","check":"twice"})", "application/json");
            }
        });
        // Twelve entries on top; around a player, a page centred on rank 25.
        auto page = [](const httplib::Request& req, httplib::Response& res) {
            const bool around = req.has_param("around");
            // Each request for a page must carry limit, since stoi throws on the empty string it
            // would otherwise get.
            const int limit = std::stoi(req.get_param_value("limit"));
            std::string entries;
            for (int i = 0; i < limit; ++i) {
                // With limit 5 around a player, limit / 2 is 2, so the ranks run from 23 to 27.
                // Without a player and with limit 10 they run from 1 to 10.
                const int rank = around ? 25 - limit / 2 + i : i + 1;
                entries += std::string(i ? "," : "") + R"({"rank":)" + std::to_string(rank) + R"(,"name":"P)" +
                           std::to_string(rank) + R"(","score":)" + std::to_string(1000 - rank) + R"(,"replay":)" +
                           std::to_string(rank) + "}";
            }
            res.set_content(R"({"of":40,"entries":[)" + entries + "]}", "application/json");
        };
        m_server.Get(R"(/api/v1/boards/daily/([0-9-]+))", page);
        m_server.Get("/api/v1/boards/open", page);
        m_port = port ? (m_server.bind_to_port("127.0.0.1", port) ? port : -1) : m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Until its loop runs, stop() would be lost and the loop never end.
        while (m_port > 0 && !m_server.is_running()) std::this_thread::sleep_for(1ms);
    }
    // The listening thread and the handlers use this object's members, so the thread is joined
    // before any of them is destroyed.
    ~StandIn() { Stop(); }
    void Stop() {
        m_server.stop();
        // The joinable() check allows a second call, such as an explicit Stop() followed by the
        // destructor.
        if (m_thread.joinable()) m_thread.join();
    }
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int Taken(const std::string& run) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_taken also counts repeats answered with 409, so it is reduced to whether the run was
        // taken at all. The lookup adds a zero entry for an unknown run, hence no const.
        return m_taken[run] > 0 ? 1 : 0;
    }
    int Attempts(const std::string& run) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_attempts[run];
    }
    // Must stay declared below release, because members are initialised in order of declaration
    // and this one takes its future from it. It is shared so that several handler threads can wait
    // on it.
    std::shared_future<void> release_future = release.get_future().share();

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    // Guards the counters, both maps and the handler's use of submitStatuses, since requests run
    // on the server's threads while a test reads from its own.
    std::mutex m_mutex;
    int m_runs = 0;
    std::map<std::string, int> m_attempts, m_taken;
};

Board::Account AccountFor(const std::string& url) {
    Board::Account a;
    a.server = url;
    a.on = true;
    a.player = "p1";
    a.name = "Ann";
    a.secret = "s-1";
    return a;
}

// Polls until an event of kind arrives, at most `limit`.
bool WaitFor(Board::Service& service, Board::Event::Kind kind, Board::Event& out,
             std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Events of other kinds, and those behind the match in the same batch, are dropped. A test
        // that needs the whole sequence has to poll for itself.
        for (Board::Event& e : service.Poll())
            if (e.kind == kind) {
                out = e;
                return true;
            }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(BoardService, ANameThenRunsOfBothBoards) {
    StandIn server;
    tarvik_test::TempDir home;
    Board::Account account = AccountFor(server.Url());
    account.player.clear();
    account.secret.clear();
    Board::Service service(home.Path(), account);
    service.ChooseName("Ann");
    Board::Event e;
    ASSERT_TRUE(WaitFor(service, Board::Event::Kind::Player, e));
    EXPECT_EQ(e.player.name, "Ann");
    EXPECT_EQ(e.player.secret, "") << "the secret never leaves the worker";
    Board::Account kept;
    std::string error;
    ASSERT_TRUE(Board::LoadAccount(home.Path(), kept, error));
    EXPECT_EQ(kept.secret, "s-1") << "the secret is kept in the data folder";
    service.TakeRun("daily");
    ASSERT_TRUE(WaitFor(service, Board::Event::Kind::Run, e));
    EXPECT_EQ(e.run.board, "daily");
    EXPECT_EQ(e.run.seed, 1001u);
}

TEST(BoardService, TheBoardsAreTheTopTenAndThePageAroundThePlayer) {
    StandIn server;
    tarvik_test::TempDir home;
    Board::Service service(home.Path(), AccountFor(server.Url()));
    service.FetchBoards("2027-01-02");
    Board::Event e;
    ASSERT_TRUE(WaitFor(service, Board::Event::Kind::Boards, e));
    for (const Board::Page* page : {&e.daily, &e.open}) {
        std::vector<int> ranks;
        for (const Board::Entry& entry : page->entries) ranks.push_back(entry.rank);
        // Ten entries from the top page, then five centred on rank 25. The two ranges do not
        // overlap here.
        const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 23, 24, 25, 26, 27};
        EXPECT_EQ(ranks, expected);
        EXPECT_EQ(page->of, 40);
    }
}

TEST(BoardService, AGameSentWhileTheBoardIsDownArrivesOnceAfterARestart) {
    tarvik_test::TempDir home;
    int port = 0;
    {
        StandIn probe;  // finds a free port, then leaves it free
        port = probe.Port();
    }
    {
        // Nothing listens on this port any more, so the connection fails and the submission stays
        // queued.
        Board::Service service(home.Path(), AccountFor("http://127.0.0.1:" + std::to_string(port)));
        service.Submit({"run-7", "open", "# a replay\n"});
        Board::Event e;
        ASSERT_TRUE(WaitFor(service, Board::Event::Kind::Delivered, e));
        EXPECT_EQ(e.delivery.kind, Board::Delivery::Kind::Later);
        EXPECT_EQ(service.Waiting(), 1);
    }  // the game quits with the game undelivered
    ASSERT_EQ(Board::Queue(home.Path()).Load().size(), 1u) << "it waits in the data folder";

    StandIn server(port);
    ASSERT_EQ(server.Port(), port);
    // No Submit() on this service: the game it delivers can only come from the queue in the data
    // folder. The server is already up, so the first try can succeed.
    Board::Service next(home.Path(), AccountFor(server.Url()));
    Board::Event e;
    ASSERT_TRUE(WaitFor(next, Board::Event::Kind::Delivered, e));
    EXPECT_EQ(e.runId, "run-7");
    EXPECT_EQ(e.delivery.kind, Board::Delivery::Kind::Placed);
    EXPECT_EQ(e.delivery.words, "BOARD RANK 12 OF 340");
    // Lets the worker finish first, so that the attempts and the queue are read when no further
    // send is under way.
    EXPECT_TRUE(next.WaitIdle(5s));
    EXPECT_EQ(server.Attempts("run-7"), 1) << "sent once";
    EXPECT_TRUE(Board::Queue(home.Path()).Load().empty());
}

TEST(BoardService, BusyIsTriedAgainAndALostAnswerIsSettledByTwice) {
    StandIn server;
    tarvik_test::TempDir home;
    // Set before the service exists, because the test thread writes it without the mutex that the
    // handler holds.
    server.submitStatuses = {503, 502};
    Board::Service service(home.Path(), AccountFor(server.Url()));
    service.Submit({"run-3", "daily", "# a replay\n"});
    std::vector<Board::Delivery::Kind> seen;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end &&
           (seen.empty() || seen.back() == Board::Delivery::Kind::Later)) {
        // Collects each delivery in order, where WaitFor() would keep just one. The loop ends at
        // the first kind other than Later, or after 30 s.
        for (const Board::Event& e : service.Poll())
            if (e.kind == Board::Event::Kind::Delivered) seen.push_back(e.delivery.kind);
        std::this_thread::sleep_for(10ms);
    }
    // Busy, then taken with its answer lost, then "twice": delivered.
    const std::vector<Board::Delivery::Kind> expected = {Board::Delivery::Kind::Later, Board::Delivery::Kind::Later,
                                                         Board::Delivery::Kind::Already};
    EXPECT_EQ(seen, expected);
    // One attempt each for the 503, the 502 and the final 409.
    EXPECT_EQ(server.Attempts("run-3"), 3);
    EXPECT_EQ(server.Taken("run-3"), 1);
    EXPECT_TRUE(Board::Queue(home.Path()).Load().empty());
}

TEST(BoardService, PollAnswersWhileARequestHangs) {
    StandIn server;
    tarvik_test::TempDir home;
    server.holdSubmissions = true;
    Board::Service service(home.Path(), AccountFor(server.Url()));
    service.Submit({"run-9", "open", "# a replay\n"});
    // Give the worker time to be inside the request.
    while (server.Attempts("run-9") == 0 && Board::Queue(home.Path()).Load().empty())
        std::this_thread::sleep_for(1ms);
    // The loop above ends through the queue, as a held submission leaves Attempts() at 0. The
    // queued copy can exist before the request is sent, so this pause gives the send time to
    // start.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(service.Poll().empty()) << "nothing came back yet, and asking did not wait for it";
    EXPECT_EQ(Board::Queue(home.Path()).Load().size(), 1u) << "kept before it was sent";
    server.release.set_value();
    Board::Event e;
    ASSERT_TRUE(WaitFor(service, Board::Event::Kind::Delivered, e));
    EXPECT_EQ(e.delivery.kind, Board::Delivery::Kind::Placed);
}

TEST(BoardService, EndingItDoesNotWaitForAStalledBoard) {
    StandIn server;
    tarvik_test::TempDir home;
    server.holdSubmissions = true;
    {
        // The service has a scope of its own so that its destructor runs while the request is
        // still held.
        Board::Service service(home.Path(), AccountFor(server.Url()), 30s);
        service.Submit({"run-7", "open", "# a replay\n"});
        while (server.held == 0) std::this_thread::sleep_for(1ms);
        // The board off, or the game quitting, while the board sits on the request.
    }
    // A destructor that sat out the answer would last until the handler's 10 s wait ended, and
    // heldDone would then be 1.
    EXPECT_EQ(server.heldDone, 0) << "the service waited for the board's answer before it ended";
    EXPECT_EQ(Board::Queue(home.Path()).Load().size(), 1u) << "the game waits in the queue for the next time";
    server.release.set_value();
}

}  // namespace
