// SPDX-License-Identifier: Zlib
// The board's clients against the real tarvik-server, started here on
// loopback with a data folder of its own and stopped after: the headless
// game taken, played and ranked; a game sent while the board is down that
// arrives once when it is back; a refusal in a player's words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Form1.h"
#include "app/GameEventsFanOut.h"
#include "app/Tarvik2Entry.h"
#include "app/board/BoardLink.h"
#include "app/board/BoardPlay.h"
#include "app/board/BoardScreen.h"
#include "app/board/BoardService.h"
#include "app/records/DailyGame.h"
#include "app/records/HistoryRecorder.h"
#include "game/GameView.h"
#include "host/HostPng.h"
#include "host/HostScript.h"
#include "store/HistoryDb.h"
#include "tests/ChildProcess.h"
#include "tests/GameFixture.h"
#include "tests/TestSupport.h"
#include "tests/XvfbDisplay.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string kTarvik = std::string(TARVIK_TEST_BINARY_DIR) + "/app/tarvik";
const std::string kServer = TARVIK_TEST_SERVER;

// One shot at frame 10 starts the clock, from whichever spot the run's seed
// puts the ball on (a drag up and to the left of every spot); the time runs
// out near frame 2660, or later when the ball's passes are clean, and the
// run goes on past that so that the time-up screen shows.
const char* const kScript = "10 press 300 150\n11 move 40 20\n12 release 40 20\n";
const char* const kFrames = "3700";

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Ran {
    int status = -1;
    std::string out, err;
};

Ran RunProgram(const std::vector<std::string>& argv, const tarvik_test::TempDir& scratch) {
    Ran ran;
    const std::string out = scratch.File("out.txt"), err = scratch.File("err.txt");
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = tarvik_test::SpawnChild(argv, -1, o, e);
    close(o);
    close(e);
    int status = 0;
    if (pid > 0 && tarvik_test::WaitForChild(pid, std::chrono::milliseconds(120000), status) && WIFEXITED(status))
        ran.status = WEXITSTATUS(status);
    ran.out = Read(out);
    ran.err = Read(err);
    return ran;
}

// tarvik-server on 127.0.0.1, its board in `data`.
class BoardServer {
public:
    BoardServer(const std::string& data, int port, bool paceCheck) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        m_pid = tarvik_test::SpawnChild({kServer, "--listen", "127.0.0.1:" + std::to_string(port), "--data", data,
                                         "--res", TARVIK_TEST_RES, "--workers", "2", "--pace-check",
                                         paceCheck ? "on" : "off"},
                                        -1, pipeFds[1], -1);
        close(pipeFds[1]);
        // "tarvik-server: listening on http://127.0.0.1:PORT/ (...)"
        std::string line;
        char c = 0;
        while (line.size() < 512 && tarvik_test::ReadWithin(pipeFds[0], &c, 1, std::chrono::milliseconds(20000)) &&
               c != '\n')
            line += c;
        close(pipeFds[0]);
        const std::size_t at = line.find("http://");
        if (at == std::string::npos) return;
        const std::size_t end = line.find('/', at + 7);
        m_url = line.substr(at, end - at);
        m_port = std::stoi(m_url.substr(m_url.rfind(':') + 1));
    }
    ~BoardServer() { Stop(); }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        tarvik_test::WaitForChild(m_pid, std::chrono::milliseconds(20000), status);
        m_pid = -1;
    }
    const std::string& Url() const { return m_url; }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    std::string m_url;
    int m_port = 0;
};

Board::Page OpenBoard(const std::string& url) {
    Board::Address address;
    std::string error;
    Board::Page page;
    if (!Board::ParseAddress(url, address, error)) return page;
    Board::Link link(address);
    const Board::Answer answer = link.OpenBoard("week", 10, "");
    Board::ParsePage(answer.body, page, error);
    return page;
}

int EntriesOf(const Board::Page& page, const std::string& name) {
    int n = 0;
    for (const Board::Entry& e : page.entries) n += e.name == name;
    return n;
}

class BoardAgainstServer : public testing::Test {
protected:
    void SetUp() override {
        tarvik_test::UseCommittedResources();
        std::ofstream(m_scratch.File("game.txt")) << kScript;
    }
    std::vector<std::string> Headless(const std::string& url, const std::string& name, const std::string& home,
                                      bool daily = false) {
        std::vector<std::string> argv = {kTarvik, "--headless", "--server", url, "--name", name, "--input",
                                         m_scratch.File("game.txt"), "--frames", kFrames, "--home", home};
        if (daily) argv.push_back("--daily");
        return argv;
    }
    tarvik_test::TempDir m_scratch, m_data;
};

TEST_F(BoardAgainstServer, AScriptedGameIsPlayedOnTheRunsSeedSentAndRanked) {
    BoardServer server(m_data.Path(), 0, false);
    ASSERT_FALSE(server.Url().empty()) << "the server did not start";
    const struct {
        const char* name;
        bool daily;
        const char* words;  // on stdout's JSON: rank of
        int rankOf;
    } cases[] = {{"Ann", false, "BOARD", 1}, {"Cy", false, "BOARD", 2}, {"Ann", true, "DAILY", 1}};
    tarvik_test::TempDir ann, cy;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.daily ? " daily" : " open"));
        const std::string home = std::string(c.name) == "Ann" ? ann.Path() : cy.Path();
        std::vector<std::string> argv = Headless(server.Url(), c.name, home, c.daily);
        argv.push_back("--screenshot");
        argv.push_back(m_scratch.File("timeup.png"));
        const Ran ran = RunProgram(argv, m_scratch);
        ASSERT_EQ(ran.status, 0) << ran.err;
        const json answer = json::parse(ran.out, nullptr, false);
        ASSERT_TRUE(answer.is_object()) << "stdout is the board's answer: " << ran.out;
        EXPECT_TRUE(answer["rank"].is_number_integer()) << ran.out;
        EXPECT_EQ(answer["of"], c.rankOf) << ran.out;
        EXPECT_TRUE(answer["score"].is_number_integer()) << ran.out;
    }
    // Ann's history keeps both as the board's games and neither as the local
    // daily challenge (their seeds are the board's), so the statistics' daily
    // figures, which are the local challenge's, do not count them.
    Osp::Host::SetHomeFolder(ann.Path());
    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    Osp::Host::SetHomeFolder("");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].board, kHistoryBoardOpen);
    EXPECT_EQ(games[1].board, kHistoryBoardDaily);
    for (const HistoryGame& g : games) EXPECT_EQ(g.daily, 0) << "game " << g.id;
    const Ran stats = RunProgram({kTarvik, "--stats", "--json", "--home", ann.Path()}, m_scratch);
    ASSERT_EQ(stats.status, 0) << stats.err;
    const json figures = json::parse(stats.out, nullptr, false);
    EXPECT_EQ(figures["games"], 2) << stats.out;
    EXPECT_TRUE(figures["today_daily_best"].is_null()) << stats.out;
    EXPECT_EQ(figures["daily_days_in_a_row"], 0) << stats.out;
    // The secret stays in its file; the second game of the same home used it.
    EXPECT_EQ(Read(ann.File("board.json")).find(Read(ann.File("board-secret")).substr(0, 8)), std::string::npos);
    const Board::Page page = OpenBoard(server.Url());
    EXPECT_EQ(page.of, 2);
    EXPECT_EQ(EntriesOf(page, "Ann"), 1);
    EXPECT_EQ(EntriesOf(page, "Cy"), 1);
}

TEST_F(BoardAgainstServer, AGameSentWhileTheBoardIsDownArrivesExactlyOnceWhenItIsBack) {
    tarvik_test::TempDir home, played;
    int port = 0;
    Board::Run run;
    Board::Account account;
    {
        BoardServer server(m_data.Path(), 0, false);
        ASSERT_FALSE(server.Url().empty()) << "the server did not start";
        port = server.Port();
        account.server = server.Url();
        account.on = true;
        Board::Service service(home.Path(), account);
        service.ChooseName("Dee");
        service.TakeRun("open");
        Board::Event e;
        bool gotPlayer = false, gotRun = false;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!(gotPlayer && gotRun) && std::chrono::steady_clock::now() < end) {
            for (const Board::Event& ev : service.Poll()) {
                gotPlayer |= ev.kind == Board::Event::Kind::Player;
                if (ev.kind == Board::Event::Kind::Run) {
                    gotRun = true;
                    run = ev.run;
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(gotPlayer && gotRun);
    }  // the server goes down
    // The run's game, played and kept as the game keeps every game.
    const Ran play = RunProgram({kTarvik, "--headless", "--seed", std::to_string(run.seed), "--input",
                                 m_scratch.File("game.txt"), "--frames", kFrames, "--home", played.Path()},
                                m_scratch);
    ASSERT_EQ(play.status, 0) << play.err;
    const Ran exported =
        RunProgram({kTarvik, "--export-replay", "last", m_scratch.File("game.replay"), "--home", played.Path()},
                   m_scratch);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string replay = Read(m_scratch.File("game.replay"));
    ASSERT_NE(replay.find("# daily 0\n"), std::string::npos);

    std::string error;
    ASSERT_TRUE(Board::LoadAccount(home.Path(), account, error)) << error;
    ASSERT_TRUE(account.HasPlayer());
    {
        Board::Service service(home.Path(), account);
        service.Submit({run.id, "open", replay});
        Board::Event e;
        bool later = false;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!later && std::chrono::steady_clock::now() < end) {
            for (const Board::Event& ev : service.Poll())
                later |= ev.kind == Board::Event::Kind::Delivered && ev.delivery.kind == Board::Delivery::Kind::Later;
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(later) << "the board being down, the game waits";
    }  // and the game quits
    ASSERT_EQ(Board::Queue(home.Path()).Load().size(), 1u);

    BoardServer server(m_data.Path(), port, false);
    ASSERT_EQ(server.Port(), port) << "the board came back where it was";
    std::string words;
    {
        Board::Service service(home.Path(), account);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (words.empty() && std::chrono::steady_clock::now() < end) {
            for (const Board::Event& ev : service.Poll())
                if (ev.kind == Board::Event::Kind::Delivered && ev.delivery.kind != Board::Delivery::Kind::Later)
                    words = ev.delivery.words;
            std::this_thread::sleep_for(5ms);
        }
    }
    EXPECT_EQ(words, "BOARD RANK 1 OF 1");
    EXPECT_TRUE(Board::Queue(home.Path()).Load().empty());

    // Its answer lost on the way, the same game goes again: the board has it once.
    {
        Board::Service service(home.Path(), account);
        service.Submit({run.id, "open", replay});
        std::string again;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (again.empty() && std::chrono::steady_clock::now() < end) {
            for (const Board::Event& ev : service.Poll())
                if (ev.kind == Board::Event::Kind::Delivered) again = ev.delivery.words;
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_EQ(again, "already on the board");
    }
    const Board::Page page = OpenBoard(server.Url());
    EXPECT_EQ(page.of, 1);
    EXPECT_EQ(EntriesOf(page, "Dee"), 1);
}

TEST_F(BoardAgainstServer, ARefusalIsSaidInAPlayersWords) {
    // With its pace check on, the board refuses a game played faster than
    // its clock, as a headless game is.
    BoardServer server(m_data.Path(), 0, true);
    ASSERT_FALSE(server.Url().empty()) << "the server did not start";
    tarvik_test::TempDir home;
    const Ran ran = RunProgram(Headless(server.Url(), "Eve", home.Path()), m_scratch);
    EXPECT_EQ(ran.status, 1);
    const json answer = json::parse(ran.out, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << ran.out;
    EXPECT_EQ(answer["check"], "pace");
    EXPECT_NE(ran.err.find(Board::RefusalText("pace")), std::string::npos) << ran.err;
    EXPECT_TRUE(Board::Queue(home.Path()).Load().empty()) << "a refused game is not sent again";
    EXPECT_EQ(OpenBoard(server.Url()).of, 0);

    // Turned on, a board that cannot be reached leaves the game playing.
    server.Stop();
    const Ran offline = RunProgram(Headless(server.Url(), "Eve", home.Path()), m_scratch);
    EXPECT_EQ(offline.status, 1);
    EXPECT_NE(offline.err.find("offline: not on the board"), std::string::npos) << offline.err;
}

// The window's own path, in this process as main runs it (on the headless
// host, whose frames need no real time): the board on, the fresh game takes
// the run in hand before its first shot, its replay goes to the board after
// the time-up, and the time-up screen's words come back, on the run's seed.
TEST_F(BoardAgainstServer, TheWindowsGameTakesItsRunAndShowsItsRank) {
    BoardServer server(m_data.Path(), 0, false);
    ASSERT_FALSE(server.Url().empty()) << "the server did not start";
    tarvik_test::TempDir home;
    Osp::Host::SetHomeFolder(home.Path());
    Board::Account account;
    account.server = server.Url();
    account.on = true;
    BoardPlay::Begin(home.Path(), account, "Fay", false);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!BoardPlay::HasRun("open") && std::chrono::steady_clock::now() < end) {
        BoardPlay::Collect();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(BoardPlay::HasRun("open")) << BoardPlay::StatusText();

    Osp::Host::Script script;
    std::istringstream in(kScript);
    std::string error;
    ASSERT_TRUE(Osp::Host::ParseScript(in, script, error)) << error;
    Osp::Host::RunConfig config;
    config.headless = true;
    config.frames = std::stoi(kFrames);
    config.idleStepMs = Form1::kFramePeriodMs;
    config.script = script.events;
    constexpr unsigned kLocalSeed = 77;  // what the game would have played off the board
    HistoryRecorder history(kLocalSeed, 0, nullptr);
    HistoryRecorder::SetActive(&history);
    Osp::Host::SetFrameObserver(&history);
    Osp::Host::ConfigureRun(config);
    gameSeed = {true, kLocalSeed};
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(OspMain(1, argv), 0);
    gameSeed = {};
    HistoryRecorder::SetActive(nullptr);
    Osp::Host::SetFrameObserver(nullptr);
    Osp::Host::ConfigureRun(Osp::Host::RunConfig());

    const auto sent = std::chrono::steady_clock::now() + 20s;
    while (BoardPlay::TimeUpText() == "sending to the board..." && std::chrono::steady_clock::now() < sent) {
        BoardPlay::Collect();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(BoardPlay::TimeUpText(), "BOARD RANK 1 OF 1");
    BoardPlay::End();
    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    Osp::Host::SetHomeFolder("");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].board, kHistoryBoardOpen) << "kept as the board's game";
    EXPECT_EQ(games[0].daily, 0);

    // The board replays the file it was sent: the run's seed, not the local one.
    const Board::Page page = OpenBoard(server.Url());
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].name, "Fay");
    Board::Address address;
    ASSERT_TRUE(Board::ParseAddress(server.Url(), address, error));
    Board::Link link(address);
    const Board::Answer replay = link.FetchReplay(page.entries[0].replay);
    ASSERT_EQ(replay.outcome, Board::Outcome::Ok);
    EXPECT_EQ(replay.body.find("# seed " + std::to_string(kLocalSeed) + "\n"), std::string::npos) << replay.body;
    EXPECT_NE(replay.body.find("# daily 0\n"), std::string::npos);
}

// The desktop's board screen on a real board: the name typed on its keyboard,
// then both boards with the player's own rows marked. Its pictures are kept
// beside the tests (docs/screens/ has copies).
class BoardScreenOnServer : public tarvik_test::GameFixture {
protected:
    void TearDown() override {
        BoardScreen::Close();
        BoardPlay::End();
        GameFixture::TearDown();
    }
    // Frames of the form's board work (the game itself waits) until done() or 15 s.
    template <class Done>
    bool Until(Done done) {
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            BoardPlay::BeforeFrame(*m_game, false, BoardScreen::IsOpen());
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
    void Click(int x, int y) {
        BoardScreen::Touch(*m_game, Osp::Ui::TOUCH_PRESSED, x, y);
        BoardScreen::Touch(*m_game, Osp::Ui::TOUCH_RELEASED, x, y);
    }
    int Count(const Osp::Graphics::Color& color) {
        const std::uint32_t want = 0xFF000000u | (std::uint32_t(color.GetRed()) << 16) |
                                   (std::uint32_t(color.GetGreen()) << 8) | color.GetBlue();
        int n = 0;
        const std::uint32_t* p = static_cast<const std::uint32_t*>(m_canvas->GetPixels());
        for (int i = 0; i < 400 * 240; ++i) n += p[i] == want;
        return n;
    }
    void Save(const std::string& name) {
        std::string reason;
        EXPECT_TRUE(Osp::Host::SavePng(std::string(TARVIK_TEST_BINARY_DIR) + "/" + name, m_canvas->GetPixels(), 400,
                                       240, reason))
            << reason;
    }
    tarvik_test::TempDir m_data, m_scratch;
};

TEST_F(BoardScreenOnServer, ANameTypedOnItsKeysThenBothBoardsWithThePlayersRows) {
    BoardServer server(m_data.Path(), 0, false);
    ASSERT_FALSE(server.Url().empty()) << "the server did not start";
    std::ofstream(m_scratch.File("game.txt")) << kScript;
    for (const char* name : {"Ann", "Bob"}) {
        tarvik_test::TempDir home;
        const Ran ran = RunProgram({kTarvik, "--headless", "--server", server.Url(), "--name", name, "--input",
                                    m_scratch.File("game.txt"), "--frames", kFrames, "--home", home.Path()},
                                   m_scratch);
        ASSERT_EQ(ran.status, 0) << ran.err;
    }
    tarvik_test::TempDir home;
    std::string error;
    Board::Account account;
    account.server = server.Url();
    account.on = true;
    BoardPlay::Begin(home.Path(), account, "", false);
    ASSERT_TRUE(BoardScreen::Key(*m_game, Osp::Ui::KEY_CLEAR));
    ASSERT_TRUE(BoardScreen::IsOpen());
    ASSERT_FALSE(BoardPlay::HasName());
    // Z, E, D on the keyboard's second row and first row; DEL takes one back.
    const struct {
        int x, y;
    } keys[] = {{31 + 12 * 28 + 5, 126}, {31 + 4 * 28 + 5, 100}, {31 + 3 * 28 + 5, 100}, {31 + 3 * 28 + 5, 100},
                {200, 180}};
    for (const auto& k : keys) Click(k.x, k.y);
    EXPECT_EQ(BoardScreen::TypedName(), "ZED");
    // The keyboard types too: what no name may hold is left out.
    ASSERT_TRUE(BoardScreen::WantsText());
    BoardScreen::Typed("\b!x\b/D");
    EXPECT_EQ(BoardScreen::TypedName(), "ZED");
    BoardScreen::Draw(*m_canvas);
    Save("board-name.png");
    BoardScreen::Typed("\n");  // Enter sends it, as OK does
    ASSERT_TRUE(Until([] { return BoardPlay::HasName(); })) << BoardPlay::NameWords();
    EXPECT_EQ(BoardPlay::Name(), "ZED");
    EXPECT_FALSE(BoardScreen::WantsText()) << "the boards take no text";
    ASSERT_TRUE(Board::LoadAccount(home.Path(), account, error));
    EXPECT_TRUE(account.HasPlayer()) << "the name and secret are kept";

    // The boards come once the name is taken; ZED has no game yet.
    BoardScreen::Draw(*m_canvas);
    ASSERT_TRUE(Until([] { return BoardPlay::LastBoards().ready; })) << BoardPlay::LastBoards().words;
    EXPECT_EQ(BoardPlay::LastBoards().open.of, 2);
    ASSERT_EQ(BoardPlay::LastBoards().open.entries.size(), 2u);
    BoardScreen::Draw(*m_canvas);
    EXPECT_EQ(Count(Osp::Graphics::Color(70, 60, 20)), 0) << "no row is ZED's";
    BoardScreen::Close();
    BoardPlay::End();

    // A player who played today's daily board: the row is marked as theirs.
    tarvik_test::TempDir bob;
    const Ran ran = RunProgram({kTarvik, "--headless", "--server", server.Url(), "--name", "Bob2", "--input",
                                m_scratch.File("game.txt"), "--frames", kFrames, "--home", bob.Path(), "--daily"},
                               m_scratch);
    ASSERT_EQ(ran.status, 0) << ran.err;
    ASSERT_TRUE(Board::LoadAccount(bob.Path(), account, error));
    BoardPlay::Begin(bob.Path(), account, "", false);
    ASSERT_TRUE(BoardScreen::Open(*m_game));
    ASSERT_TRUE(Until([] { return BoardPlay::LastBoards().ready; })) << BoardPlay::LastBoards().words;
    EXPECT_EQ(BoardPlay::LastBoards().daily.of, 1);
    BoardScreen::Draw(*m_canvas);
    EXPECT_GT(Count(Osp::Graphics::Color(70, 60, 20)), 500) << "Bob2's daily row is marked";
    Save("board-screen.png");

    // A click on an entry plays its replay in a window of its own: the
    // program is started with the fetched file and the player's name. In
    // this process /proc/self/exe is the test, so the program named is a
    // script that keeps what it was given and then runs the real game on
    // it, on the dummy video driver, for a few frames and a screenshot.
    tarvik_test::TempDir watch;
    const std::string program = watch.File("watch.sh");
    std::ofstream(program) << "#!/bin/sh\n"
                           << "printf '%s\\n' \"$@\" > '" << watch.File("args.txt") << "'\n"
                           << "cp \"$2\" '" << watch.File("given.replay") << "'\n"
                           << "exec '" << kTarvik << "' \"$@\" --home '" << watch.File("home") << "' --frames 40 --screenshot '"
                           << watch.File("shot.png") << "'\n";
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    BoardPlay::SetReplayProgram(program);
    struct Reset {
        ~Reset() { BoardPlay::SetReplayProgram(""); }
    } reset;
    const Board::Entry entry = BoardPlay::LastBoards().daily.entries.at(0);
    ASSERT_EQ(entry.name, "Bob2");
    Click(60, 42 + 5);  // the daily column's first row
    ASSERT_TRUE(Until([] { return BoardPlay::ReplayWords().rfind("playing ", 0) == 0; })) << BoardPlay::ReplayWords();
    EXPECT_EQ(BoardPlay::ReplayWords(), "playing Bob2's game in its own window");
    ASSERT_TRUE(Until([&] { return std::ifstream(watch.File("given.replay")).good(); }));
    std::istringstream args(Read(watch.File("args.txt")));
    std::vector<std::string> given;
    for (std::string line; std::getline(args, line);) given.push_back(line);
    ASSERT_EQ(given.size(), 4u) << Read(watch.File("args.txt"));
    EXPECT_EQ(given[0], "--replay");
    EXPECT_EQ(given[2], "--replay-name");
    EXPECT_EQ(given[3], "Bob2");
    Board::Address address;
    ASSERT_TRUE(Board::ParseAddress(server.Url(), address, error));
    const Board::Answer served = Board::Link(address).FetchReplay(entry.replay);
    ASSERT_EQ(served.outcome, Board::Outcome::Ok);
    EXPECT_EQ(Read(watch.File("given.replay")), served.body) << "the file is the board's replay, byte for byte";
    // The window played it, marked REPLAY in red with the name; once it has
    // closed, its file is taken away.
    ASSERT_TRUE(Until([&] { return !std::ifstream(given[1]).good(); })) << given[1] << " is still there";
    SDL_Surface* shot = IMG_Load(watch.File("shot.png").c_str());
    ASSERT_NE(shot, nullptr) << "the replay's window left no screenshot";
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(shot);
    ASSERT_NE(argb, nullptr);
    int red = 0;
    for (int y = 30; y < 50; ++y)
        for (int x = 100; x < 300; ++x) {
            const std::uint32_t c = static_cast<const std::uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
            red += ((c >> 16) & 0xFF) > 220 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100;
        }
    SDL_FreeSurface(argb);
    EXPECT_GT(red, 40) << "no REPLAY mark on the replay's picture";

    // A click beside the entries goes back to the game.
    Click(300, 150);
    EXPECT_FALSE(BoardScreen::IsOpen());

    // Its switch turns the board off, kept so; the key turns it on again.
    ASSERT_TRUE(BoardScreen::Open(*m_game));
    Click(350, 216);
    EXPECT_FALSE(BoardScreen::IsOpen());
    EXPECT_FALSE(BoardPlay::IsOn());
    ASSERT_TRUE(Board::LoadAccount(bob.Path(), account, error));
    EXPECT_FALSE(account.on);
    EXPECT_TRUE(account.HasPlayer()) << "off keeps the name for later";
    ASSERT_TRUE(BoardScreen::Key(*m_game, Osp::Ui::KEY_CLEAR));
    EXPECT_TRUE(BoardPlay::IsOn());
    EXPECT_TRUE(BoardScreen::IsOpen());
    ASSERT_TRUE(Board::LoadAccount(bob.Path(), account, error));
    EXPECT_TRUE(account.on);
}

// A daily game stays on its daily run: the frames after the one that took it
// must not trade it for the open run also in hand.
TEST_F(BoardScreenOnServer, TheDailyGameKeepsItsDailyRunWithAnOpenRunInHand) {
    BoardServer server(m_data.Path(), 0, false);
    ASSERT_FALSE(server.Url().empty()) << "the server did not start";
    tarvik_test::TempDir home;
    Board::Account account;
    account.server = server.Url();
    account.on = true;
    BoardPlay::Begin(home.Path(), account, "Dan", true);
    ASSERT_TRUE(Until([] { return BoardPlay::HasName() && BoardPlay::HasRun("daily") && BoardPlay::HasRun("open"); }))
        << BoardPlay::StatusText();
    ASSERT_TRUE(Until([] { return BoardPlay::StatusText() == "DAILY BOARD: Dan"; })) << BoardPlay::StatusText();
    // The open run is still in hand; a few more frames before the first shot.
    ASSERT_TRUE(Until([] { return BoardPlay::HasRun("open"); }));
    for (int frame = 0; frame < 5; ++frame) BoardPlay::BeforeFrame(*m_game, false, false);
    EXPECT_EQ(BoardPlay::StatusText(), "DAILY BOARD: Dan");

    // DAILY GAME with no daily run in hand plays the local daily challenge,
    // off the board: the open run in hand does not take its place.
    ScopedGameListener board(&BoardPlay::Listener()), daily(&DailyGame::Listener());
    m_game->SetEvents(&AppGameEvents());
    DailyGame::StartDailyGame(*m_game);
    const unsigned local = GameView(*m_game).Seed();
    for (int frame = 0; frame < 5; ++frame) BoardPlay::BeforeFrame(*m_game, false, false);
    EXPECT_EQ(GameView(*m_game).Seed(), local);
    EXPECT_NE(BoardPlay::StatusText().rfind("OPEN BOARD", 0), 0u) << BoardPlay::StatusText();
    m_game->Reseed(1);  // an ordinary game again: the challenge's day is the run's, for the tests after
    m_game->SetEvents(nullptr);
    EXPECT_EQ(DailyGame::DayInPlay(), 0);
}

}  // namespace

// Xlib's macros (None, Below, ...) clash with the game's names, so its
// headers come last, for the window test alone.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// A window of the display by its title, searched from the root down; 0: none.
Window FindWindow(Display* display, Window under, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool found = std::string(name) == title;
        XFree(name);
        if (found) return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(display, children[i], title);
    if (children) XFree(children);
    return found;
}

// The game's window may come and go while it is looked for: an error about a
// window that is gone is no failure of the test.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// One key pressed and let go on the X server's own keyboard, as a player's.
void Type(Display* display, KeySym key, bool shift = false) {
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display, shiftCode, True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, 0);
    if (shift) XTestFakeKeyEvent(display, shiftCode, False, 0);
    XSync(display, False);
    std::this_thread::sleep_for(60ms);
}

}  // namespace

// The name typed on the keyboard of a real window: the game on Xvfb, its
// keys sent through the X server (XTest), so that SDL makes its own key and
// text events of them. B opens the name screen without typing a "b" into it;
// the letters reach the field, Backspace takes one back, Enter sends the
// name to the board, which keeps it.
TEST(BoardNameInAWindow, TheKeyboardTypesTheNameBackspaceAndEnterWork) {
    tarvik_test::ScopedXvfb xvfb;
    std::string why;
    const std::string displayName = xvfb.Start(why);
    if (displayName.empty()) GTEST_SKIP() << why;
    tarvik_test::TempDir data, home, scratch;
    BoardServer server(data.Path(), 0, false);
    ASSERT_FALSE(server.Url().empty()) << "the server did not start";
    // The X libraries keep allocations to the end; our own leaks show in the
    // runs on the dummy driver.
    const pid_t game = tarvik_test::SpawnChild(
        {"/usr/bin/env", "-u", "SDL_VIDEODRIVER", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + displayName,
         "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0", kTarvik, "--server", server.Url(), "--home", home.Path()},
        -1, -1, -1);
    ASSERT_GT(game, 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            int status = 0;
            tarvik_test::WaitForChild(pid, std::chrono::milliseconds(10000), status);
        }
    } stop{game};

    Display* display = XOpenDisplay(displayName.c_str());
    ASSERT_NE(display, nullptr);
    struct Close {
        Display* d;
        ~Close() { XCloseDisplay(d); }
    } close{display};
    XSetErrorHandler(&IgnoreXErrors);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "Xvfb has no XTest";
    Window window = 0;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        window = FindWindow(display, DefaultRootWindow(display), "Tarvik");
        XWindowAttributes a{};
        if (window && XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable) break;
        window = 0;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u) << "the game's window did not show";
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(500ms);  // the first frames, and the focus, reach the game

    Type(display, XK_b);  // the board's key: the name screen, the board having no name yet
    std::this_thread::sleep_for(300ms);
    Type(display, XK_z, true);
    Type(display, XK_e);
    Type(display, XK_x);
    Type(display, XK_BackSpace);
    Type(display, XK_d);
    Type(display, XK_Return);

    Board::Account account;
    std::string failure;
    const auto sent = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < sent) {
        if (Board::LoadAccount(home.Path(), account, failure) && account.HasPlayer()) break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(account.HasPlayer()) << "no name was taken: " << failure;
    EXPECT_EQ(account.name, "Zed");
}
