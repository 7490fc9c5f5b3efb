// SPDX-License-Identifier: Zlib
// The game's core: a run with no player plays as the program plays (the same
// trace as `tarvik --headless` on the docs' scripts), the picture can be left
// out without changing a thing, and a verification reads no player's file.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/GameEventsFanOut.h"
#include "app/records/TraceWriter.h"
#include "core/GameRun.h"
#include "core/Replay.h"
#include "core/Verify.h"
#include "host/HostScript.h"
#include "platform/OspHost.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Host::InputEvent;
using Osp::Host::InputKind;
using tarvik_test::TempDir;

const std::string kTarvik = std::string(TARVIK_TEST_BINARY_DIR) + "/app/tarvik";
const std::string kVerifyOnly = std::string(TARVIK_TEST_BINARY_DIR) + "/core/tarvik-verify";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command; its standard output, and its exit status in status.
std::string Shell(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// Where two traces part: the first line that differs, or empty.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool hasL = static_cast<bool>(std::getline(left, l));
        const bool hasR = static_cast<bool>(std::getline(right, r));
        if (!hasL && !hasR) return "";
        if (!hasL || !hasR || l != r)
            return "line " + std::to_string(line) + ":\n  " + (hasL ? l : "(none)") + "\n  " + (hasR ? r : "(none)");
    }
}

// The trace of a core run of the script, drawn or not.
std::string CoreTrace(const Osp::Host::Script& script, int frames, bool draw, const std::string& path) {
    TraceWriter trace;
    EXPECT_TRUE(trace.Open(path));
    GameRunOptions options;
    options.seed = script.seed;
    options.draw = draw;
    options.script = script.events;
    options.frames = frames;
    options.events = &AppGameEvents();
    options.observer = &trace;
    options.watch = [](const TarvikGame* game) { TraceWriter::WatchGame(game); };
    const GameRunResult ran = RunGame(options);
    EXPECT_TRUE(ran.ran);
    EXPECT_TRUE(trace.Close());
    return ReadFile(path);
}

// A seeded player who does a bit of everything: drags and throws from
// anywhere, presses the volume and OK keys, leaves for the background and
// comes back, and flips the silent switch.
Osp::Host::Script RandomPlayer(unsigned seed, int lastFrame) {
    std::mt19937 random(seed);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    Osp::Host::Script script;
    script.hasSeed = true;
    script.seed = seed * 7919u + 13u;
    int frame = pick(2, 30);
    bool background = false;
    while (frame < lastFrame) {
        const int roll = pick(0, 99);
        InputEvent e;
        e.frame = frame;
        if (background) {
            e.kind = InputKind::Foreground;
            background = false;
            script.events.push_back(e);
        } else if (roll < 75) {
            // A throw: press (mostly where a ball waits), a drag or two, release.
            e.kind = InputKind::Press;
            e.x = pick(0, 399);
            e.y = pick(0, 239);
            if (roll < 60) {
                const int spot = pick(0, BALL_POSES3_COUNT + BALL_POSES2_COUNT - 1);
                const int* pose = spot < BALL_POSES3_COUNT ? BallPoses3[spot] : BallPoses2[spot - BALL_POSES3_COUNT];
                e.x = std::clamp(pose[0] + pick(-4, 4), 0, 399);
                e.y = std::clamp(pose[1] + pick(-4, 4), 0, 239);
            }
            script.events.push_back(e);
            const int moves = pick(0, 3);
            for (int i = 0; i < moves; ++i) {
                e.frame = ++frame;
                e.kind = InputKind::Move;
                e.x = pick(0, 399);
                e.y = pick(0, 239);
                script.events.push_back(e);
            }
            e.frame = frame + pick(0, 2);
            frame = e.frame;
            e.kind = InputKind::Release;
            script.events.push_back(e);
        } else if (roll < 85) {
            e.kind = roll < 79 ? InputKind::KeyOk : roll < 82 ? InputKind::KeyUp : InputKind::KeyDown;
            script.events.push_back(e);
        } else if (roll < 90) {
            e.kind = InputKind::Background;
            background = true;
            script.events.push_back(e);
        } else if (roll < 93) {
            e.kind = pick(0, 1) ? InputKind::SilentOn : InputKind::SilentOff;
            script.events.push_back(e);
        }
        frame += pick(1, 45);
    }
    return script;
}

Osp::Host::Script LoadDocScript(const std::string& path) {
    Osp::Host::Script script;
    std::string error;
    EXPECT_TRUE(Osp::Host::LoadScript(path, script, error)) << path << ": " << error;
    return script;
}

class CoreRun : public testing::Test {
protected:
    void SetUp() override { tarvik_test::UseCommittedResources(); }
    TempDir m_out;
};

// The docs' scripts, run by the program headless and by the core, drawn and
// not: one trace, byte for byte. The program's screens over the game take
// some input (the statistics screen, OK on the settings screen), and the core
// lets the same input through.
TEST_F(CoreRun, PlaysTheDocsScriptsAsTheProgramDoes) {
    const std::filesystem::path docs = std::filesystem::path(TARVIK_TEST_SOURCE_DIR) / "docs" / "screens";
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(docs)) {
        if (entry.path().extension() != ".txt") continue;
        ++scripts;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const Osp::Host::Script script = LoadDocScript(entry.path().string());
        const std::string program = m_out.File(name + ".program");
        int status = 0;
        Shell("SDL_AUDIODRIVER=dummy " + kTarvik + " --headless --res " + TARVIK_TEST_RES + " --input " +
                  entry.path().string() + " --trace " + program + " 2>&1",
              status);
        ASSERT_EQ(status, 0);
        const std::string expected = ReadFile(program);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FirstDifference(CoreTrace(script, 0, true, m_out.File(name + ".drawn")), expected), "");
        EXPECT_EQ(FirstDifference(CoreTrace(script, 0, false, m_out.File(name + ".bare")), expected), "");
    }
    EXPECT_GT(scripts, 0) << "no script in " << docs;
}

// The program's screens over the game take some of the input: OK before the
// first shot opens the statistics, which swallow touches until a release
// closes them; OK on the settings screen is its BACK button. The core lets
// exactly the same input reach the game.
TEST_F(CoreRun, TheScreensOverTheGameTakeTheSameInput) {
    const std::string text =
        "# seed 20\n"
        "5 key ok\n"                                                  // opens the statistics
        "8 press 324 167\n9 move 220 24\n10 release 220 24\n"    // closes them; no shot
        "14 key ok\n16 key ok\n"                                         // open and closed again
        "20 press 324 167\n21 move 220 24\n22 release 220 24\n"  // the shot
        "30 key ok\n"                                                 // after a shot: not the statistics'
        "60 press 30 17\n61 release 30 17\n"                       // the settings screen
        "70 key ok\n"                                                 // its BACK
        "80 press 30 17\n81 release 30 17\n90 press 43 225\n91 release 43 225\n";
    const std::string path = m_out.File("screens.txt");
    std::ofstream(path, std::ios::binary) << text;
    const Osp::Host::Script script = LoadDocScript(path);
    int status = 0;
    Shell("SDL_AUDIODRIVER=dummy " + kTarvik + " --headless --res " + TARVIK_TEST_RES + " --input " + path +
              " --frames 120 --trace " + m_out.File("program") + " 2>&1",
          status);
    ASSERT_EQ(status, 0);
    const std::string program = ReadFile(m_out.File("program"));
    EXPECT_EQ(FirstDifference(CoreTrace(script, 120, false, m_out.File("core")), program), "");
    // The script does what it says: one shot only, and a new game after BACK.
    std::size_t shots = 0;
    for (std::size_t at = program.find("\"event\":\"shot\""); at != std::string::npos;
         at = program.find("\"event\":\"shot\"", at + 1))
        ++shots;
    EXPECT_EQ(shots, 1u);
}

// Varied games, each a whole one and then some: drawn or not, the same trace.
// A few are checked against the program too, which sees the same input.
TEST_F(CoreRun, LeavingThePictureOutChangesNothing) {
    constexpr int kGames = 12;
    constexpr int kFrames = 2900;
    int finished = 0;
    for (unsigned seed = 1; seed <= kGames; ++seed) {
        SCOPED_TRACE("player " + std::to_string(seed));
        const Osp::Host::Script script = RandomPlayer(seed, kFrames - 100);
        const std::string drawn = CoreTrace(script, kFrames, true, m_out.File("drawn"));
        const std::string bare = CoreTrace(script, kFrames, false, m_out.File("bare"));
        EXPECT_NE(drawn.find("\"event\":\"shot\""), std::string::npos) << "the player never shot";
        if (drawn.find("\"event\":\"time_up\"") != std::string::npos) ++finished;
        EXPECT_EQ(FirstDifference(bare, drawn), "");
        if (seed > 3) continue;
        std::ofstream(m_out.File("script.txt"), std::ios::binary) << [&script] {
            std::string text = "# seed " + std::to_string(script.seed) + "\n";
            for (const InputEvent& e : script.events) text += Osp::Host::FormatInputEvent(e) + "\n";
            return text;
        }();
        int status = 0;
        Shell("SDL_AUDIODRIVER=dummy " + kTarvik + " --headless --res " + TARVIK_TEST_RES + " --input " +
                  m_out.File("script.txt") + " --frames " + std::to_string(kFrames) + " --trace " +
                  m_out.File("program") + " 2>&1",
              status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(FirstDifference(bare, ReadFile(m_out.File("program"))), "");
    }
    // Most of them whole games, to their time-up screen.
    EXPECT_GE(finished, kGames / 2);
}

// The replay a game makes, its claims taken from a run of the core; frames 0
// when the game never ran out of time.
Replay ReplayOf(const Osp::Host::Script& script, int frames) {
    Replay replay;
    if (!RecordReplay(script.seed, 0, script.events, frames, "2026-01-02T03:04:05Z", replay)) replay.frames = 0;
    return replay;
}

// The same verdict drawn or not, for games that hold and for claims that do
// not; and what differs is named by its check.
TEST_F(CoreRun, VerdictsDoNotDependOnThePicture) {
    constexpr int kGames = 5;
    int checked = 0;
    for (unsigned seed = 21; seed <= 60 && checked < kGames; ++seed) {
        SCOPED_TRACE("player " + std::to_string(seed));
        const Replay honest = ReplayOf(RandomPlayer(seed, 2700), 3200);
        if (honest.frames == 0) continue;  // a game that never ran out of time makes no replay
        ++checked;
        Replay higher = honest;
        higher.score += 25;
        Replay sooner = honest;
        sooner.frames -= 1;
        struct Case {
            const Replay* replay;
            VerifyOutcome::Kind kind;
            const char* check;
        } cases[] = {
            {&honest, VerifyOutcome::Kind::Verified, ""},
            {&higher, VerifyOutcome::Kind::Differs, "score"},
            {&sooner, VerifyOutcome::Kind::Differs, "time-up"},
        };
        for (const Case& c : cases) {
            for (bool draw : {false, true}) {
                VerifyOptions options;
                options.resFolder = TARVIK_TEST_RES;
                options.draw = draw;
                const VerifyOutcome outcome = VerifyReplayText(FormatReplay(*c.replay), options);
                EXPECT_EQ(outcome.kind, c.kind) << outcome.message << (draw ? " (drawn)" : " (not drawn)");
                EXPECT_EQ(outcome.check, c.check);
                EXPECT_EQ(outcome.score, honest.score);
                EXPECT_EQ(outcome.timeUpFrame, honest.frames);
            }
        }
    }
    EXPECT_EQ(checked, kGames) << "too few of the players' games ran out of time";
}

// While a game runs on the core, with its picture or without, neither SDL's
// audio nor its video is started: the images and the text need neither, and
// the players open their files and play nothing.
TEST_F(CoreRun, RunsWithNoAudioOrVideoSubsystem) {
    struct Watcher : Osp::Host::IFrameObserver {
        void OnFrameStarting(int) override { started |= SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO); }
        void OnFrameDrawn(int) override { started |= SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO); }
        Uint32 started = 0;
        int sounds = 0;
    };
    for (bool draw : {false, true}) {
        Watcher watcher;
        static int* sounds = nullptr;
        sounds = &watcher.sounds;
        Osp::Host::SetPlayObserver([](const std::string&) { ++*sounds; });
        GameRunOptions options;
        options.seed = 4;
        options.draw = draw;
        options.script = RandomPlayer(41, 600).events;
        options.frames = 700;
        options.observer = &watcher;
        EXPECT_TRUE(RunGame(options).ran);
        Osp::Host::SetPlayObserver(nullptr);
        EXPECT_EQ(watcher.started, 0u) << (draw ? "drawn" : "not drawn");
        EXPECT_GT(watcher.sounds, 0) << "the game played no sound, so the check proves nothing";
    }
}

TEST_F(CoreRun, AFileThatIsNoReplayIsNamedByItsLine) {
    const VerifyOutcome outcome = VerifyReplayText("# tarvik replay 2\n# version x\n", VerifyOptions());
    EXPECT_EQ(outcome.kind, VerifyOutcome::Kind::BadFile);
    EXPECT_EQ(outcome.check, "format");
    EXPECT_NE(outcome.message.find("header"), std::string::npos) << outcome.message;
    const VerifyOutcome wrong = VerifyReplayText("hello\n", VerifyOptions());
    EXPECT_EQ(wrong.check, "format");
    EXPECT_NE(wrong.message.find("line 1"), std::string::npos) << wrong.message;
}

// The verify-only program, with every way to a player's data folder pointed
// at a place that does not exist and could not be made: the verdict comes,
// nothing is made, and the files it opens are the replay and the resources
// (with the system's own libraries, fonts and settings).
TEST_F(CoreRun, AVerificationOpensNoPlayersFile) {
    const Replay replay = ReplayOf(RandomPlayer(31, 2700), 3200);
    ASSERT_GT(replay.frames, 0);
    const std::string file = m_out.File("game.txt");
    std::ofstream(file, std::ios::binary) << FormatReplay(replay);
    const std::string locked = m_out.File("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const std::string nowhere = locked + "/nowhere";
    // LeakSanitizer cannot run under strace; the same verification is
    // checked for leaks in this program's own runs of it.
    const std::string env = "HOME=" + nowhere + " XDG_DATA_HOME=" + nowhere + " TARVIK_HOME=" + nowhere +
                            " ASAN_OPTIONS=detect_leaks=0 ";
    for (const char* draw : {"", " --draw"}) {
        SCOPED_TRACE(draw);
        int status = 0;
        const std::string log = m_out.File("opened");
        const std::string out = Shell(env + "strace -f -qq -e trace=open,openat,creat,mkdir,mkdirat -o " + log + " " +
                                          kVerifyOnly + " " + TARVIK_TEST_RES + " " + file + draw + " 2>&1",
                                      status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("verified"), std::string::npos) << out;
        EXPECT_FALSE(std::filesystem::exists(nowhere));
        std::istringstream lines(ReadFile(log));
        std::string line;
        int resources = 0;
        while (std::getline(lines, line)) {
            if (line.find("ENOENT") != std::string::npos && line.find(nowhere) == std::string::npos) continue;
            const std::size_t quote = line.find('"');
            if (quote == std::string::npos) continue;
            const std::string path = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
            if (path.rfind(TARVIK_TEST_RES, 0) == 0) {
                ++resources;
                continue;
            }
            const bool system = path.rfind("/usr/", 0) == 0 || path.rfind("/etc/", 0) == 0 ||
                                path.rfind("/lib", 0) == 0 || path.rfind("/proc/", 0) == 0 ||
                                path.rfind("/sys/", 0) == 0 || path.rfind("/dev/", 0) == 0 ||
                                path.find("fontconfig") != std::string::npos;
            EXPECT_TRUE(path == file || system) << "opened " << line;
            EXPECT_EQ(path.find(".Db"), std::string::npos) << line;
        }
        EXPECT_GT(resources, 0) << "the trace of opened files saw no resource: " << ReadFile(log).substr(0, 2000);
    }
}

}  // namespace
