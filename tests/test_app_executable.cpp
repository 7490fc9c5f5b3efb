// SPDX-License-Identifier: Zlib
// The real tarvik executable, run as a player or a bug report would run it:
// headless runs with scripts, traces and screenshots, the mistakes it must
// refuse, the machine without a display or an audio device, and a game
// recorded in a window replayed headless frame for frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Form1.h"
#include "app/Tarvik2Entry.h"
#include "app/records/TraceWriter.h"
#include "game/TarvikGame.h"
#include "host/HostPicture.h"
#include "host/HostRunner.h"
#include "host/HostScript.h"
#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "tests/TestSupport.h"
#include "tests/XvfbDisplay.h"
#include "tests/test_app_events.h"

extern char** environ;

// Present only under the leak checker.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

using tarvik_test::ScopedXvfb;
using tarvik_test::TempDir;

const std::string kTarvik = std::string(TARVIK_TEST_BINARY_DIR) + "/app/tarvik";
// A run that takes longer than this is hung, not slow.
constexpr auto kRunLimit = std::chrono::seconds(120);

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct Outcome {
    int status = -1;  // exit status; -1 when it did not exit by itself
    std::string out;
    std::string err;
};

struct EnvChange {
    std::vector<std::string> unset;
    std::vector<std::pair<std::string, std::string>> set;
};

// Runs the executable with its output caught in files; the environment is
// this process's, less `env.unset`, plus `env.set`. While it runs, `watch`
// is called with its pid every few ms until it returns true.
Outcome RunTarvik(const std::vector<std::string>& args, const EnvChange& env = {},
                  const std::function<bool(pid_t)>& watch = nullptr) {
    Outcome outcome;
    TempDir dir;
    const std::string outFile = dir.File("stdout"), errFile = dir.File("stderr");

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : env.unset) drop = drop || u == name;
        for (const auto& s : env.set) drop = drop || s.first == name;
        if (!drop) envText.push_back(entry);
    }
    for (const auto& s : env.set) envText.push_back(s.first + "=" + s.second);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argText = {kTarvik};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kTarvik.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << kTarvik << ": " << std::strerror(spawned);
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int wstatus = 0;
    bool watched = !watch;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (!watched) watched = watch(pid);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            ADD_FAILURE() << "the run did not end within its time limit";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(wstatus)) outcome.status = WEXITSTATUS(wstatus);
    outcome.out = ReadFile(outFile);
    outcome.err = ReadFile(errFile);
    return outcome;
}

// One line of a trace, read back.
struct Ball {
    float x, y, vx, vy;
    int serial;
};

struct Frame {
    std::string line;
    int frame = 0;
    long long ticks = 0;
    int state = 0;
    int score = 0;
    long long elapsed = 0;
    bool clockRunning = false;
    float waitingX = 0, waitingY = 0;
    std::vector<Ball> balls;
    std::string sounds;   // the JSON array's inside
    std::string volumes;  // likewise
    bool silent = false;
};

std::string After(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? std::string() : line.substr(at + key.size() + 3);
}

std::string ArrayOf(const std::string& line, const std::string& key) {
    const std::string rest = After(line, key);
    return rest.empty() ? rest : rest.substr(1, rest.find(']') - 1);
}

Frame ParseFrame(const std::string& line) {
    Frame f;
    f.line = line;
    f.frame = std::atoi(After(line, "frame").c_str());
    f.ticks = std::atoll(After(line, "ticks").c_str());
    f.state = std::atoi(After(line, "state").c_str());
    f.score = std::atoi(After(line, "score").c_str());
    f.elapsed = std::atoll(After(line, "elapsed").c_str());
    f.clockRunning = After(line, "clock_running").rfind("true", 0) == 0;
    f.silent = After(line, "silent").rfind("true", 0) == 0;
    const std::string waiting = After(line, "waiting");
    f.waitingX = std::strtof(After(waiting, "x").c_str(), nullptr);
    f.waitingY = std::strtof(After(waiting, "y").c_str(), nullptr);
    f.sounds = ArrayOf(line, "sounds");
    f.volumes = ArrayOf(line, "volumes");
    std::string balls = After(line, "balls");
    for (std::size_t at = balls.find("{\"x\""); at != std::string::npos && at < balls.find(']');
         at = balls.find("{\"x\"", at + 1)) {
        Ball b{};
        if (std::sscanf(balls.c_str() + at, "{\"x\":%f,\"y\":%f,\"vx\":%f,\"vy\":%f,\"serial\":%d}", &b.x, &b.y,
                        &b.vx, &b.vy, &b.serial) == 5)
            f.balls.push_back(b);
    }
    return f;
}

std::vector<Frame> ReadTrace(const std::string& path) {
    std::vector<Frame> frames;
    for (const std::string& line : Lines(ReadFile(path))) frames.push_back(ParseFrame(line));
    return frames;
}

const Frame* FrameNumbered(const std::vector<Frame>& trace, int number) {
    for (const Frame& f : trace)
        if (f.frame == number) return &f;
    return nullptr;
}

std::string SixOf(int volume) {
    std::string v = std::to_string(volume);
    return v + "," + v + "," + v + "," + v + "," + v + "," + v;
}

// Every headless run of these tests: the committed art, a fresh data folder.
class Executable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kTarvik)) << "build the tarvik target first: " << kTarvik;
    }

    // Runs headless with `script` (when not empty) and a trace; returns the trace.
    std::vector<Frame> Headless(const std::string& script, int frames, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless", "--seed", "5", "--frames", std::to_string(frames),
                                         "--res", TARVIK_TEST_RES, "--home", m_home.Path(),
                                         "--trace", m_dir.File("trace.json")};
        if (!script.empty()) {
            WriteFile(m_dir.File("script.txt"), script);
            args.push_back("--input");
            args.push_back(m_dir.File("script.txt"));
        }
        // A seed among the extras stands in for the default one: an option
        // may be given once.
        if (std::find(extra.begin(), extra.end(), "--seed") != extra.end()) args.erase(args.begin() + 1, args.begin() + 3);
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome run = RunTarvik(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadTrace(m_dir.File("trace.json"));
    }

    // The waiting ball of the first frame with seed 5, as "X Y".
    std::string WaitingBall() {
        const std::vector<Frame> first = Headless("", 1);
        if (first.empty()) return "0 0";
        return std::to_string(int(first[0].waitingX)) + " " + std::to_string(int(first[0].waitingY));
    }

    TempDir m_dir;
    TempDir m_home;
};

TEST_F(Executable, AShotFromTheWaitingBallLaunchesTheLobAndStartsTheClock) {
    const std::string ball = WaitingBall();
    const std::vector<Frame> trace = Headless("3 press " + ball + "\n3 release " + ball + "\n", 6);
    ASSERT_EQ(trace.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(trace[i].line);
        EXPECT_EQ(trace[i].frame, i + 1);
        EXPECT_EQ(trace[i].ticks, 100 + 34 * i) << "frame N at 100 + 34 (N - 1) ms";
    }
    EXPECT_FALSE(trace[1].clockRunning);
    EXPECT_TRUE(trace[1].balls.empty());

    const Frame& shot = trace[2];
    SCOPED_TRACE(shot.line);
    ASSERT_EQ(shot.balls.size(), 1u);
    EXPECT_TRUE(shot.clockRunning) << "the first shot starts the clock";
    EXPECT_EQ(shot.elapsed, 0);
    EXPECT_EQ(trace[5].elapsed, 3 * 34) << "and it counts the frames' real time from then on";
    // The frame that launched the ball has already moved it once and added gravity.
    const Ball& b = shot.balls[0];
    EXPECT_NEAR(b.vx, -4.66f, 0.005f);
    EXPECT_NEAR(b.vy - 1.0f, -9.32f, 0.005f);
    EXPECT_NEAR(b.x - trace[1].waitingX, b.vx, 1e-4f);
    EXPECT_NEAR(b.y - trace[1].waitingY, b.vy - 1.0f, 1e-4f);
    EXPECT_TRUE(shot.waitingX != trace[1].waitingX || shot.waitingY != trace[1].waitingY)
        << "the waiting ball moved to a new spot";
}

// A lob that comes to rest between rim and board with its box across both
// gate points: one basket, however long it stays there.
TEST_F(Executable, ALobThatSitsInTheHoopScoresOnce) {
    const std::vector<Frame> trace =
        Headless("2 press 324 167\n3 move 210 15\n4 release 210 15\n", 200, {"--seed", "20"});
    ASSERT_EQ(trace.size(), 200u);
    ASSERT_EQ(trace[0].waitingX, 324.0f) << "seed 20 starts the waiting ball on this spot";
    ASSERT_EQ(trace[0].waitingY, 167.0f);
    int baskets = 0;
    int sittingFrames = 0;
    for (const Frame& f : trace) {
        baskets += f.sounds.find("\"basket\"") != std::string::npos;
        baskets += f.sounds.find("\"clean\"") != std::string::npos;
        for (const Ball& b : f.balls) sittingFrames += b.x > 47 && b.x < 68 && b.y > 85 && b.y < 101;
    }
    EXPECT_GT(sittingFrames, 20) << "the ball does stay in the hoop";
    EXPECT_EQ(baskets, 1);
    EXPECT_EQ(trace.back().score, 75);
}

TEST_F(Executable, AWholeGameReachesTimeUpAndPlayAgainStartsAFreshOne) {
    const std::string ball = WaitingBall();
    // 90 s of play is about 2650 frames; the play-again button's corner is (219, 155).
    const std::vector<Frame> trace =
        Headless("3 press " + ball + "\n3 release " + ball + "\n2800 press 260 170\n2800 release 260 170\n", 2801);
    ASSERT_EQ(trace.size(), 2801u);
    std::size_t end = 0;
    while (end < trace.size() && trace[end].state == GAME_STATE_PLAY) ++end;
    ASSERT_LT(end, trace.size()) << "time never ran out";
    const Frame& timeUp = trace[end];
    SCOPED_TRACE(timeUp.line);
    EXPECT_EQ(timeUp.state, GAME_STATE_TIME_UP);
    EXPECT_GE(timeUp.elapsed, 90000);
    EXPECT_LT(trace[end - 1].elapsed, 90000);
    EXPECT_NE(timeUp.sounds.find("\"airhorn\""), std::string::npos);
    int pips = 0;
    for (const Frame& f : trace) pips += f.sounds.find("\"pip\"") != std::string::npos;
    EXPECT_GT(pips, 0) << "the last seconds are counted down aloud";

    for (std::size_t i = end; i < 2799; ++i) ASSERT_EQ(trace[i].state, GAME_STATE_TIME_UP) << trace[i].line;
    const Frame& again = trace[2799];
    SCOPED_TRACE(again.line);
    EXPECT_EQ(again.state, GAME_STATE_PLAY);
    EXPECT_EQ(again.score, 0);
    EXPECT_FALSE(again.clockRunning) << "a new game waits for its first shot";
    EXPECT_EQ(again.elapsed, 0);
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path().string());
    return files;
}

// Twenty idle seconds on a game nobody has shot in start the demo at frame
// 589; a press at frame 700 ends it with a fresh game, and the rest of that
// gesture launches nothing. Nothing in the data folder changes meanwhile.
TEST_F(Executable, AnIdleGameShowsTheDemoAndAPressEndsItWithAFreshGameWritingNothing) {
    Headless("", 1);
    const std::map<std::string, std::string> before = FolderBytes(m_home.Path());
    ASSERT_FALSE(before.empty()) << "the game keeps its database in the data folder";

    const std::vector<Frame> trace = Headless("800 press 200 100\n802 move 150 60\n805 release 150 60\n", 900);
    ASSERT_EQ(trace.size(), 900u);
    for (int f = 1; f <= 588; ++f) ASSERT_TRUE(FrameNumbered(trace, f)->balls.empty()) << "frame " << f;
    int shotBy799 = -1;
    for (int f = 589; f <= 799; ++f)
        for (const Ball& b : FrameNumbered(trace, f)->balls) shotBy799 = std::max(shotBy799, b.serial);
    EXPECT_GE(shotBy799, 1) << "the bot has been shooting since frame 589, a shot every 1.2 to 2.5 s";
    EXPECT_TRUE(FrameNumbered(trace, 799)->clockRunning);

    for (int f = 800; f <= 900; ++f) {
        const Frame& frame = *FrameNumbered(trace, f);
        SCOPED_TRACE(frame.line);
        ASSERT_EQ(frame.state, GAME_STATE_PLAY);
        ASSERT_EQ(frame.score, 0);
        ASSERT_TRUE(frame.balls.empty()) << "a fresh game, and the release that ended the demo launched nothing";
        ASSERT_FALSE(frame.clockRunning);
    }
    EXPECT_EQ(FolderBytes(m_home.Path()), before);
}

// The bot plays a headless run from the first frame, at a player's pace (a
// shot every 1.2 to 2.5 s), and scores.
TEST_F(Executable, AutoplayShootsFromTheFirstFramesAndScores) {
    const std::string shot = m_dir.File("busy.png");
    const std::vector<Frame> trace = Headless("", 600, {"--autoplay", "--screenshot", shot});
    ASSERT_EQ(trace.size(), 600u);
    int shots = 0;
    for (const Frame& f : trace)
        for (const Ball& b : f.balls) shots = std::max(shots, b.serial + 1);
    EXPECT_GE(shots, 600 * 34 / 2500 - 1);
    EXPECT_LE(shots, 600 * 34 / 1200 + 1);
    EXPECT_GT(trace.back().score, 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(Executable, TwentySecondsAwayLeaveTheRemainingTimeAsItWas) {
    const std::string ball = WaitingBall();
    // Away from frame 50 to frame 639: 589 frame numbers of 34 ms.
    const std::vector<Frame> trace =
        Headless("3 press " + ball + "\n3 release " + ball + "\n50 background\n639 foreground\n", 645);
    const Frame* before = FrameNumbered(trace, 49);
    const Frame* after = FrameNumbered(trace, 640);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    for (int n = 50; n <= 639; ++n) ASSERT_EQ(FrameNumbered(trace, n), nullptr) << "frame " << n << " drawn while away";
    EXPECT_GE(after->ticks - before->ticks, 20000);
    EXPECT_TRUE(after->clockRunning);
    EXPECT_GE(after->elapsed, before->elapsed);
    EXPECT_LE(after->elapsed - before->elapsed, 34) << "within one frame of where it left";
    EXPECT_EQ(FrameNumbered(trace, 641)->elapsed - after->elapsed, 34) << "and the clock goes on";
}

TEST_F(Executable, TheScreenshotShowsThePlayScreen) {
    const std::string shotFile = m_dir.File("shot.png");
    const std::vector<Frame> trace = Headless("", 3, {"--screenshot", shotFile});
    ASSERT_EQ(trace.size(), 3u);
    SDL_Surface* loaded = IMG_Load(shotFile.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot(
        SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, 400);
    ASSERT_EQ(shot->h, 240);
    auto pixel = [&](int x, int y) {
        return static_cast<const std::uint32_t*>(shot->pixels)[y * (shot->pitch / 4) + x];
    };
    auto image = [](const std::string& name) {
        SDL_Surface* file = IMG_Load((std::string(TARVIK_TEST_RES) + "/" + name).c_str());
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> converted(
            file ? SDL_ConvertSurfaceFormat(file, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr, SDL_FreeSurface);
        SDL_FreeSurface(file);
        return converted;
    };
    const auto court = image("background1.png");
    const auto waiting = image("ballStart.png");
    ASSERT_NE(court, nullptr);
    ASSERT_NE(waiting, nullptr);
    auto at = [](const SDL_Surface* s, int x, int y) {
        return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    };
    // Where nothing covers the court at the start of a game.
    for (const auto& p : {std::pair{200, 30}, {230, 60}, {390, 230}, {150, 204}, {10, 230}, {250, 100}}) {
        SCOPED_TRACE(testing::Message() << "(" << p.first << ", " << p.second << ")");
        EXPECT_EQ(pixel(p.first, p.second), at(court.get(), p.first, p.second));
    }
    // The waiting ball is drawn centred on its spot; its middle is opaque.
    const int cx = int(trace[2].waitingX), cy = int(trace[2].waitingY);
    const std::uint32_t middle = at(waiting.get(), waiting->w / 2, waiting->h / 2);
    ASSERT_EQ(middle >> 24, 0xFFu);
    EXPECT_EQ(pixel(cx, cy), middle);
    EXPECT_NE(pixel(cx, cy), at(court.get(), cx, cy));
}

// Volumes start at 50 (0 with --silent). The silent switch mutes the six
// volumes at start and at each return to the foreground, unless the last key
// press came while it was on.
TEST_F(Executable, VolumeKeysAndTheSilentSwitchFollowTheRule) {
    const struct {
        const char* name;
        bool startSilent;
        std::string script;
        std::vector<std::pair<int, int>> volumeAt;  // frame, each of the six volumes
    } cases[] = {
        {"steps of 5 up to 95 and down to 0", false,
         "2 key up\n3 key up\n3 key up\n3 key up\n3 key up\n3 key up\n3 key up\n3 key up\n3 key up\n"
         "3 key up\n3 key up\n4 key down\n5 key down\n5 key down\n5 key down\n5 key down\n5 key down\n"
         "5 key down\n5 key down\n5 key down\n5 key down\n5 key down\n5 key down\n5 key down\n5 key down\n"
         "5 key down\n5 key down\n5 key down\n5 key down\n5 key down\n5 key down\n5 key down\n6 key up\n",
         {{1, 50}, {2, 55}, {3, 95}, {4, 90}, {5, 0}, {6, 5}}},
        {"silent at start mutes; a key in silent mode keeps its volume across the background", true,
         "2 key up\n3 background\n4 foreground\n", {{1, 0}, {2, 5}, {5, 5}}},
        {"turned silent after a key press: the return to the foreground mutes", false,
         "2 key up\n3 silent on\n4 background\n6 foreground\n8 key up\n9 background\n10 foreground\n",
         {{3, 55}, {7, 0}, {8, 5}, {11, 5}}},
        {"silent off again: the return leaves the volumes alone", false,
         "2 silent on\n3 key down\n4 silent off\n5 background\n6 foreground\n", {{3, 45}, {7, 45}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as a first run: no volumes kept from the last one.
        std::filesystem::remove(m_home.File("Tarvik.Db"));
        int last = 0;
        for (const auto& v : c.volumeAt) last = std::max(last, v.first);
        std::vector<std::string> extra;
        if (c.startSilent) extra.push_back("--silent");
        const std::vector<Frame> trace = Headless(c.script, last, extra);
        for (const auto& v : c.volumeAt) {
            SCOPED_TRACE(testing::Message() << "frame " << v.first);
            const Frame* f = FrameNumbered(trace, v.first);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->volumes, SixOf(v.second));
        }
    }
}

TEST_F(Executable, ABadScriptLineStopsTheRunBeforeAnyFrame) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"2 key up\n# fine so far\n3 press 400 10\n4 key up\n", "line 3: expected X from 0 to 399 after 'press'"},
        {"5 key up\n4 key up\n", "line 2: frame 4 comes after frame 5"},
        {"1 shoot\n", "line 1: expected press, move, release, key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string script = m_dir.File("bad.txt"), trace = m_dir.File("bad-trace.json"),
                          shot = m_dir.File("bad-shot.png");
        WriteFile(script, c.script);
        const Outcome run = RunTarvik({"--headless", "--input", script, "--trace", trace, "--screenshot", shot,
                                       "--res", TARVIK_TEST_RES, "--home", m_home.Path()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(trace)) << "nothing ran";
        EXPECT_FALSE(std::filesystem::exists(shot));
    }
}

TEST_F(Executable, TheCommandLineIsCheckedBeforeAnythingRuns) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* stdoutHas;
        const char* stderrHas;
    } cases[] = {
        {{"--help"}, 0, "--headless", ""},
        {{"--frames", "3", "--help"}, 0, "--record FILE", ""},
        {{"--version"}, 0, "tarvik " TARVIK_TEST_VERSION "\n", ""},
        {{"--headless", "--version"}, 0, "tarvik " TARVIK_TEST_VERSION "\n", ""},
        {{"--bounce"}, 2, "", "unknown option '--bounce'"},
        {{"--headless", "--", "--frames", "3"}, 2, "", "unexpected argument '--frames'"},
        {{"--headless", "--frames", "0"}, 2, "", "--frames must be a whole number"},
        {{"--headless", "--res", "/nonexistent/tarvik-res"}, 2, "", "--res: there is no folder"},
        {{"--headless", "--input", "/nonexistent/script.txt"}, 2, "", "'/nonexistent/script.txt': cannot be read: No such file or directory"},
        {{"--input", "script.txt"}, 2, "", "only with --headless"},
        {{"--scale", "stretch"}, 2, "", "--scale must be integer or fill, got 'stretch'"},
        {{"--headless", "--scale", "fill"}, 2, "", "--scale sizes the picture in a window"},
        {{"--headless", "--frame-log", "/nonexistent/frames.log"}, 1, "", "cannot write the frame log"},
        {{"--headless", "--autoplay", "--input", "script.txt"}, 2, "", "--autoplay lets the bot play; it cannot be used with --input"},
        {{"--autoplay"}, 2, "", "--autoplay plays a headless run only"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome run = RunTarvik(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.stdoutHas), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
        if (c.status != 0) {
            EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        }
    }
}

// What the program prints goes to a standard output that may be full or
// closed: that is a failure told in one line, never a silent success.
TEST_F(Executable, AStandardOutputThatCannotBeWrittenIsAFailure) {
    const std::string err = m_dir.File("stderr");
    for (const std::string& args : std::vector<std::string>{"--help", "--version", "--stats --home " + m_home.Path()}) {
        for (const char* out : {">/dev/full", ">&-"}) {
            SCOPED_TRACE(args + " " + out);
            const std::string command = kTarvik + " " + args + " " + out + " 2>" + err;
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1);
            const std::string said = ReadFile(err);
            EXPECT_NE(said.find("tarvik: cannot write to the standard output"), std::string::npos) << said;
            EXPECT_EQ(Lines(said).size(), 1u) << said;
        }
    }
    const Outcome version = RunTarvik({"--version"});
    EXPECT_EQ(version.status, 0);
    const std::vector<std::string> lines = Lines(version.out);
    ASSERT_GE(lines.size(), 3u) << version.out;
    EXPECT_EQ(lines[0], "tarvik " TARVIK_TEST_VERSION);
    EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0u) << lines[1];
    EXPECT_NE(lines[2].find("zlib"), std::string::npos) << lines[2];
}

TEST_F(Executable, AMissingResourceIsNamedAndTheRunFails) {
    TempDir res;
    for (const auto& entry : std::filesystem::directory_iterator(TARVIK_TEST_RES))
        if (entry.path().filename() != "playAgain.png")
            std::filesystem::create_symlink(entry.path(), res.File(entry.path().filename().string()));
    const Outcome run = RunTarvik({"--headless", "--res", res.Path(), "--home", m_home.Path()});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("playAgain.png"), std::string::npos) << run.err;
}

TEST_F(Executable, WithoutADisplayTheWindowedGameSaysSoInOneLine) {
    const Outcome run = RunTarvik({"--frames", "3", "--res", TARVIK_TEST_RES, "--home", m_home.Path()},
                                  {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {}});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

TEST_F(Executable, WithoutAnAudioDeviceTheWindowedGamePlaysSilentlyAndSaysSoOnce) {
    const std::string emptyAlsaConfig = m_dir.File("alsa.conf");
    WriteFile(emptyAlsaConfig, "");
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
    } cases[] = {
        {"a driver that does not exist", {{"SDL_AUDIODRIVER", "no-such-device"}}},
        // ALSA with no device at all, which also has messages of its own to print.
        {"ALSA without a device", {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", emptyAlsaConfig}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string trace = m_dir.File("trace.json");
        EnvChange env{{}, c.env};
        env.set.push_back({"SDL_VIDEODRIVER", "dummy"});
        const Outcome run = RunTarvik({"--frames", "5", "--seed", "5", "--trace", trace, "--res", TARVIK_TEST_RES,
                                       "--home", m_home.Path()},
                                      env);
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("audio: no audio device"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("silently"), std::string::npos) << run.err;
        EXPECT_EQ(ReadTrace(trace).size(), 5u) << "the game ran its frames";
    }
}

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// Plays in the window: at chosen frames it pushes the mouse and key events a
// player would make, aimed at where the waiting ball is, and traces every frame.
class WindowPlayer : public Osp::Host::IFrameObserver {
public:
    explicit WindowPlayer(TraceWriter& trace) : m_trace(trace) {}

    void OnFrameStarting(int frame) override { m_trace.OnFrameStarting(frame); }

    void OnFrameDrawn(int frame) override {
        m_trace.OnFrameDrawn(frame);
        if (!pForm1) return;
        // The picture sits at (50, 60) at scale 2 in the 900 x 600 window.
        const BOB& ball = pForm1->m_game.m_ballStart;
        const int bx = 50 + 2 * int(ball.x), by = 60 + 2 * int(ball.y);
        switch (frame) {
            case 3: Mouse(SDL_MOUSEBUTTONDOWN, bx, by); break;
            case 5: Mouse(SDL_MOUSEMOTION, bx - 80, by - 60); break;
            case 7: Mouse(SDL_MOUSEBUTTONUP, bx - 80, by - 60); break;  // a lob toward the hoop
            case 12: Key(SDLK_UP); break;
            case 14:  // pause and resume at once
                Key(SDLK_p);
                Key(SDLK_p);
                break;
            case 20: Mouse(SDL_MOUSEBUTTONDOWN, bx, by); break;
            case 21: Mouse(SDL_MOUSEBUTTONUP, bx, by); break;  // the short lob off the ball
            case 30: Key(SDLK_m); break;
            case 31: Key(SDLK_MINUS); break;
            default: break;
        }
    }

private:
    static void Mouse(Uint32 type, int x, int y) { tarvik_test::PushMouse(type, x, y); }
    static void Key(SDL_Keycode code) { tarvik_test::PushKey(code); }

    TraceWriter& m_trace;
};

std::vector<std::string> LinesOf(const std::vector<Frame>& trace) {
    std::vector<std::string> lines;
    for (const Frame& f : trace) lines.push_back(f.line);
    return lines;
}

// A window game: on which video driver, for how many frames, and how fast
// its frame clock runs against the real one.
struct WindowGame {
    const char* name;
    const char* driver;
    int frames;
    double realMsPerTick;
    bool reachesTimeUp;
};

class WindowReplay : public Executable, public testing::WithParamInterface<WindowGame> {};

// The window's clock reads the frame timer's due times, so the whole trace,
// ticks and elapsed play time included, replays exactly: also the frame on
// which a 90-second game runs out of time.
TEST_P(WindowReplay, AGameRecordedInAWindowReplaysHeadlessFrameForFrame) {
    const WindowGame game = GetParam();
    const std::string driver = game.driver;
    ScopedXvfb xvfb;
    std::string display;
    if (driver == "x11") {
        std::string why;
        display = xvfb.Start(why);
        if (display.empty()) GTEST_SKIP() << why;
    }
    const ScopedEnv videoDriver("SDL_VIDEODRIVER", driver);
    std::unique_ptr<ScopedEnv> displayName;
    if (!display.empty()) displayName = std::make_unique<ScopedEnv>("DISPLAY", display);
    const std::string windowTrace = m_dir.File("window.json"), record = m_dir.File("record.txt"),
                      replayTrace = m_dir.File("replay.json");

    tarvik_test::UseCommittedResources();
    Osp::Host::SetHomeFolder(m_home.Path());
    ASSERT_TRUE(Osp::Host::WriteWindowSize(m_home.File("window-size.txt"), 900, 600));
    Osp::Host::RunConfig config;
    config.frames = game.frames;
    config.realMsPerTick = game.realMsPerTick;
    config.recordPath = record;
    config.recordComments = {"seed 11"};
    Osp::Host::ConfigureRun(config);
    gameSeed = {true, 11};
    TraceWriter trace;
    ASSERT_TRUE(trace.Open(windowTrace));
    WindowPlayer player(trace);
    Osp::Host::SetFrameObserver(&player);
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    // The X libraries (and the D-Bus connection SDL opens beside them) keep
    // allocations until the process ends, some in modules already unloaded
    // by then; they are not ours to free. Our own code runs the same on the
    // dummy driver, where every leak is still reported.
    const bool quietLeaks = driver == "x11" && __lsan_disable && __lsan_enable;
    if (quietLeaks) __lsan_disable();
    const int status = OspMain(1, argv);
    if (quietLeaks) __lsan_enable();
    Osp::Host::SetFrameObserver(nullptr);
    ASSERT_TRUE(trace.Close());
    Osp::Host::ConfigureRun(Osp::Host::RunConfig());
    gameSeed = {};
    Osp::Host::SetSilentMode(false);
    ASSERT_EQ(status, 0);

    const std::string recorded = ReadFile(record);
    for (const char* kind : {"# seed 11\n", " press ", " move ", " release ", " key up\n", " background\n",
                             " foreground\n", " silent on\n", " key down\n"}) {
        EXPECT_NE(recorded.find(kind), std::string::npos) << kind << " missing from\n" << recorded;
    }
    const std::vector<Frame> played = ReadTrace(windowTrace);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back().frame, game.frames);
    bool twoInFlight = false;
    int timeUp = 0;
    for (const Frame& f : played) {
        twoInFlight = twoInFlight || f.balls.size() == 2;
        if (!timeUp && f.state == 2) timeUp = f.frame;
    }
    EXPECT_TRUE(twoInFlight) << "both shots flew";
    if (game.reachesTimeUp) {
        EXPECT_GT(timeUp, 2600) << "90 s of play ran out";
        EXPECT_EQ(played.back().state, 2);
    }

    TempDir replayHome;
    const Outcome replay =
        RunTarvik({"--headless", "--frames", std::to_string(game.frames), "--input", record, "--trace", replayTrace,
                   "--res", TARVIK_TEST_RES, "--home", replayHome.Path()},
                  {{"DISPLAY", "SDL_VIDEODRIVER"}, {}});  // headless needs no display
    ASSERT_EQ(replay.status, 0) << replay.err;
    const std::vector<std::string> replayed = LinesOf(ReadTrace(replayTrace)), window = LinesOf(played);
    ASSERT_EQ(replayed.size(), window.size());
    // The first differing frame, not 3000 lines of both.
    for (std::size_t i = 0; i < window.size(); ++i)
        ASSERT_EQ(replayed[i], window[i]) << "frame " << played[i].frame << "; record:\n" << recorded;
}

// A whole game (time-up at about frame 2660) runs its frame clock 50 times
// as fast as real time; the short game runs at the player's pace.
INSTANTIATE_TEST_SUITE_P(Games, WindowReplay,
                         testing::Values(WindowGame{"dummy", "dummy", 45, 1.0, false},
                                         WindowGame{"x11", "x11", 45, 1.0, false},
                                         WindowGame{"TimeUpDummy", "dummy", 2750, 0.02, true},
                                         WindowGame{"TimeUpX11", "x11", 2750, 0.02, true}),
                         [](const testing::TestParamInfo<WindowGame>& info) { return std::string(info.param.name); });

// The window run as a player starts it, on a real X server: its frame log
// has one line per frame shown, numbered in order, on a clock that never
// goes back; while it runs, no GL library is mapped into it.
TEST_F(Executable, AWindowRunLogsEveryFrameItShowsAndLoadsNoGl) {
    ScopedXvfb xvfb;
    std::string why;
    const std::string display = xvfb.Start(why);
    if (display.empty()) GTEST_SKIP() << why;
    const std::string log = m_dir.File("frames.log");
    std::string maps;
    auto readMaps = [&](pid_t pid) {
        // Every few milliseconds while it runs, all kept: whatever the window
        // maps at any point of the run shows. (The frame log is written at its
        // end, so it cannot tell when the frames are showing.)
        maps += ReadFile("/proc/" + std::to_string(pid) + "/maps");
        return false;
    };
    // The X libraries and SDL's D-Bus connection keep allocations to the
    // end (see WindowReplay); leaks of our own show in the dummy-driver runs.
    const EnvChange env = {{"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "WAYLAND_DISPLAY"},
                           {{"DISPLAY", display}, {"ASAN_OPTIONS", "halt_on_error=1:detect_leaks=0"}}};
    const Outcome run = RunTarvik({"--frames", "30", "--seed", "3", "--frame-log", log, "--res", TARVIK_TEST_RES,
                                   "--home", m_home.Path()},
                                  env, readMaps);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> lines = Lines(ReadFile(log));
    ASSERT_EQ(lines.size(), 30u) << "one line per frame of --frames 30";
    double last = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        int frame = 0;
        char ms[32] = {};
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %31s", &frame, ms), 2);
        EXPECT_EQ(frame, int(i) + 1);
        const char* point = std::strchr(ms, '.');
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(std::strlen(point + 1), 3u) << "milliseconds with three decimals";
        const double time = std::atof(ms);
        EXPECT_GT(time, last) << "a monotonic clock, one frame after another";
        last = time;
    }

    ASSERT_FALSE(maps.empty()) << "the run ended before its maps could be read";
    EXPECT_NE(maps.find("libSDL2"), std::string::npos) << "the maps of the game itself";
    for (const char* gl : {"libGL.", "libGLX", "libEGL", "libGLES", "libglapi", "libLLVM", "_dri.so", "libgallium",
                           "libvulkan"})
        EXPECT_EQ(maps.find(gl), std::string::npos) << gl << " is mapped into the window run";
}

// The first window takes the default size and keeps it for the next run.
// Without --seed, a window run seeds the game from the clock and names that
// seed in the record, so that its replay starts the same game.
TEST_F(Executable, AWindowRunRemembersItsSizeAndNamesItsSeedInTheRecord) {
    const std::string record = m_dir.File("record.txt"), played = m_dir.File("played.json"),
                      replayed = m_dir.File("replayed.json");
    const Outcome window = RunTarvik({"--frames", "3", "--record", record, "--trace", played, "--res",
                                      TARVIK_TEST_RES, "--home", m_home.Path()},
                                     {{}, {{"SDL_VIDEODRIVER", "dummy"}}});
    ASSERT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(ReadFile(m_home.File("window-size.txt")), "800 480 integer\n")
        << "the first window, at scale 2 on the dummy driver's 1024 x 768 screen, is remembered";
    const std::vector<std::string> lines = Lines(ReadFile(record));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("# daily-day ", 0), 0u) << "the day a DAILY GAME click would play: " << lines[1];
    long long seed = -1;
    ASSERT_EQ(lines[0].rfind("# seed ", 0), 0u) << lines[0];
    ASSERT_TRUE(Osp::Host::ParseDecimal(lines[0].substr(7), 0, 4294967295LL, seed)) << lines[0];

    TempDir replayHome;
    const Outcome replay = RunTarvik({"--headless", "--frames", "3", "--input", record, "--trace", replayed,
                                      "--res", TARVIK_TEST_RES, "--home", replayHome.Path()});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(LinesOf(ReadTrace(replayed)), LinesOf(ReadTrace(played)));
}

}  // namespace
