// SPDX-License-Identifier: Zlib
// The comforts around the game, through the real application in a window on
// SDL's dummy video driver (pushed SDL events and SDL's virtual joystick
// stand in for the player): the pause menu, the gamepad playing a whole
// shot, the volume display kept out of screenshots, the sound settings kept
// between runs, the first-play hint, and headless runs kept off the
// player's data folder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/Tarvik2Entry.h"
#include "app/records/TraceWriter.h"
#include "host/HostPicture.h"
#include "host/HostRunner.h"
#include "platform/OspHost.h"
#include "store/ScoreDbManager.h"
#include "store/SettingsDb.h"
#include "tests/TestSupport.h"
#include "tests/test_app_events.h"

namespace {

using tarvik_test::TempDir;

const std::string kTarvik = std::string(TARVIK_TEST_BINARY_DIR) + "/app/tarvik";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A field of a trace line, as its text ("score" of {"score":75,...} is "75").
std::string Field(const std::string& line, const std::string& name) {
    const std::size_t at = line.find("\"" + name + "\":");
    if (at == std::string::npos) return "";
    const std::size_t from = at + name.size() + 3;
    std::size_t to = from;
    int depth = 0;
    while (to < line.size() && (depth > 0 || (line[to] != ',' && line[to] != '}'))) {
        if (line[to] == '[') ++depth;
        if (line[to] == ']') --depth;
        ++to;
    }
    return line.substr(from, to - from);
}

// Calls the script for every frame drawn, after tracing it.
class Player : public Osp::Host::IFrameObserver {
public:
    Player(TraceWriter& trace, std::function<void(int)> script) : m_trace(trace), m_script(std::move(script)) {}
    void OnFrameStarting(int frame) override { m_trace.OnFrameStarting(frame); }
    void OnFrameDrawn(int frame) override {
        m_trace.OnFrameDrawn(frame);
        m_script(frame);
    }

private:
    TraceWriter& m_trace;
    std::function<void(int)> m_script;
};

// The real application in a 900 x 600 window (the picture at (50, 60), scale 2).
class ComfortTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        tarvik_test::UseCommittedResources();
        Osp::Host::SetHomeFolder(m_home.Path());
        ASSERT_TRUE(Osp::Host::WriteWindowSize(m_home.File("window-size.txt"), 900, 600));
    }
    void TearDown() override {
        Osp::Host::ConfigureRun(Osp::Host::RunConfig());
        Osp::Host::SetSilentMode(false);
        gameSeed = {};
    }

    // Plays up to `frames` frames with the script; the trace lines and the record come back.
    int Play(int frames, std::function<void(int)> script, std::vector<std::string>& trace, std::string& record,
             const std::string& screenshot = "") {
        Osp::Host::RunConfig config;
        config.frames = frames;
        config.recordPath = m_dir.File("record.txt");
        config.screenshotPath = screenshot;
        config.soundVolume = &EffectsVolume;
        Osp::Host::ConfigureRun(config);
        gameSeed = {true, 11};
        TraceWriter writer;
        EXPECT_TRUE(writer.Open(m_dir.File("trace.json")));
        Player player(writer, std::move(script));
        Osp::Host::SetFrameObserver(&player);
        char name[] = "tarvik";
        char* argv[] = {name, nullptr};
        const int status = OspMain(1, argv);
        Osp::Host::SetFrameObserver(nullptr);
        EXPECT_TRUE(writer.Close());
        trace = Lines(ReadFile(m_dir.File("trace.json")));
        record = ReadFile(config.recordPath);
        return status;
    }

    TempDir m_home;
    TempDir m_dir;
};

// Esc opens the menu and holds the game in the background (no frames, the
// clock stopped), Esc again resumes, and Quit ends the run before its last frame.
TEST_F(ComfortTest, ThePauseMenuOpensResumesAndQuits) {
    std::vector<std::string> trace;
    std::string record;
    const int status = Play(200, [](int frame) {
        if (frame == 3) {
            tarvik_test::PushKey(SDLK_ESCAPE);  // open
            tarvik_test::PushKey(SDLK_UP);      // moves the selection; no volume step
            tarvik_test::PushKey(SDLK_ESCAPE);  // resume
        }
        if (frame == 6) tarvik_test::PushKey(SDLK_ESCAPE);
        if (frame == 7) ADD_FAILURE() << "a frame was drawn while the menu showed";
        if (frame == 6) {
            tarvik_test::PushKey(SDLK_RETURN);  // on Resume
            tarvik_test::PushKey(SDLK_ESCAPE);
            tarvik_test::PushKey(SDLK_UP);      // wraps round to the last row
            tarvik_test::PushKey(SDLK_RETURN);  // on Quit
        }
    }, trace, record);
    EXPECT_EQ(status, 0);
    // Events pushed after frame N are numbered N + 1; a resume gives up one number.
    EXPECT_EQ(record, "4 background\n4 foreground\n7 background\n7 foreground\n8 background\n");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(Field(trace.back(), "frame"), "6") << "Quit ended the run where the menu opened";
    for (const std::string& line : trace) EXPECT_EQ(Field(line, "volumes"), "[50,50,50,50,50,50]");
}

// The gamepad, plugged in while the game runs: the d-pad takes the pointer
// to the waiting ball at (298, 186) (from the middle, 24 and 16 steps of 4),
// A holds the touch while the d-pad drags it up and left, and its release
// launches a ball that scores. Start then opens the menu and B closes it.
TEST_F(ComfortTest, AVirtualGamepadPlaysAShotThatScoresAndOpensTheMenu) {
    // SDL drops joystick input while no window has the focus, and the dummy
    // driver's window never gets it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    SDL_Joystick* joystick = nullptr;
    auto press = [&](SDL_GameControllerButton button, int times) {
        for (int i = 0; i < times; ++i) {
            SDL_JoystickSetVirtualButton(joystick, button, 1);
            SDL_JoystickUpdate();
            SDL_JoystickSetVirtualButton(joystick, button, 0);
            SDL_JoystickUpdate();
        }
    };
    auto hold = [&](SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    };
    std::vector<std::string> trace;
    std::string record;
    const int status = Play(90, [&](int frame) {
        if (frame == 1) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
            const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                         SDL_CONTROLLER_BUTTON_MAX, 0);
            ASSERT_GE(device, 0) << SDL_GetError();
            joystick = SDL_JoystickOpen(device);
            ASSERT_NE(joystick, nullptr) << SDL_GetError();
        }
        if (!joystick) return;
        if (frame == 3) {
            press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 24);
            press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 16);
        }
        if (frame == 4) hold(SDL_CONTROLLER_BUTTON_A, true);
        if (frame == 5) {
            press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 28);
            press(SDL_CONTROLLER_BUTTON_DPAD_UP, 20);
        }
        if (frame == 6) hold(SDL_CONTROLLER_BUTTON_A, false);
        if (frame == 80) press(SDL_CONTROLLER_BUTTON_START, 1);
        if (frame == 80) press(SDL_CONTROLLER_BUTTON_B, 1);
    }, trace, record);
    if (joystick) SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(0);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
    EXPECT_EQ(status, 0);
    const std::vector<std::string> lines = Lines(record);
    ASSERT_GE(lines.size(), 4u) << record;
    EXPECT_EQ(lines.front(), "5 press 296 184") << "events after frame N are numbered N + 1";
    EXPECT_EQ(lines[lines.size() - 4], "6 move 184 104") << record;
    EXPECT_EQ(lines[lines.size() - 3], "7 release 184 104") << record;
    EXPECT_EQ(lines[lines.size() - 2], "81 background") << record;
    EXPECT_EQ(lines[lines.size() - 1], "81 foreground") << record;
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(Field(trace.back(), "score"), "75") << "the shot scored";
}

// A volume key shows the bar on the window, never in the game's picture: the
// window run's screenshot is the very picture its headless replay draws.
TEST_F(ComfortTest, TheVolumeDisplayStaysOutOfTheScreenshot) {
    std::vector<std::string> trace;
    std::string record;
    const std::string shot = m_dir.File("window.png");
    ASSERT_EQ(Play(5, [](int frame) {
        if (frame == 3) tarvik_test::PushKey(SDLK_UP);
        if (frame == 4) tarvik_test::PushKey(SDLK_m);
    }, trace, record, shot), 0);
    ASSERT_EQ(Field(trace.back(), "volumes"), "[55,55,55,55,55,55]");
    TempDir replayHome;
    const std::string replayShot = m_dir.File("replay.png");
    const std::string command = kTarvik + " --headless --seed 11 --frames 5 --input " + m_dir.File("record.txt") +
                                " --screenshot " + replayShot + " --res " + TARVIK_TEST_RES + " --home " +
                                replayHome.Path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(ReadFile(shot) == ReadFile(replayShot)) << "the screenshots differ";
}

// Runs the executable headless; the trace's lines come back.
std::vector<std::string> Headless(const std::string& args, const std::string& traceFile, const std::string& env = "") {
    const std::string command = env + " " + kTarvik + " --headless --seed 11 --res " + TARVIK_TEST_RES +
                                " --trace " + traceFile + " " + args + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Lines(ReadFile(traceFile));
}

// The volumes and the silent switch of one run are those the next one starts with.
TEST_F(ComfortTest, VolumesAndTheSilentSwitchSurviveARestart) {
    const std::string script = m_dir.File("script.txt");
    std::ofstream(script) << "2 key up\n3 key up\n4 silent on\n";
    const std::string trace = m_dir.File("t.json");
    const std::string home = " --home " + m_home.Path();
    ASSERT_EQ(Field(Headless("--frames 5 --input " + script + home, trace).back(), "volumes"),
              "[60,60,60,60,60,60]");
    const std::vector<std::string> next = Headless("--frames 1" + home, trace);
    EXPECT_EQ(Field(next.front(), "silent"), "true");
    // Silent at the start mutes, as it always did; the kept volumes come back once it is off.
    EXPECT_EQ(Field(next.front(), "volumes"), "[0,0,0,0,0,0]");
    std::ofstream(script) << "1 silent off\n";
    Headless("--frames 1 --input " + script + home, trace);
    const std::vector<std::string> third = Headless("--frames 1" + home, trace);
    EXPECT_EQ(Field(third.front(), "silent"), "false");
    EXPECT_EQ(Field(third.front(), "volumes"), "[60,60,60,60,60,60]");
}

// Without --home a headless run keeps to a scratch folder of its own: the
// player's data folder (the XDG data home) keeps its bytes, and nothing is
// left in the temporary folder.
TEST_F(ComfortTest, AHeadlessRunWithoutHomeLeavesThePlayersDataAlone) {
    TempDir xdg, tmp;
    const std::string playerHome = xdg.File("tarvik");
    const std::string trace = m_dir.File("t.json");
    Headless("--frames 1 --home " + playerHome, trace);
    {
        Osp::Host::SetHomeFolder(playerHome);
        ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(1375));
        Osp::Host::SetHomeFolder(m_home.Path());
    }
    const std::string before = ReadFile(playerHome + "/Tarvik.Db");
    ASSERT_FALSE(before.empty());
    const std::string script = m_dir.File("script.txt");
    std::ofstream(script) << "2 key up\n3 silent on\n";
    Headless("--frames 4 --input " + script, trace,
             "env -u TARVIK_HOME XDG_DATA_HOME=" + xdg.Path() + " TMPDIR=" + tmp.Path());
    EXPECT_TRUE(ReadFile(playerHome + "/Tarvik.Db") == before) << "the player's store changed";
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << "the scratch folder was left behind";
}

// The hint shows over the court above the waiting ball (298, 186) on a fresh
// data folder, and not once a best score is stored; the game's values are
// the same either way.
TEST_F(ComfortTest, TheFirstHintShowsOnlyBeforeABestScoreExists) {
    auto shotAndTrace = [&](const std::string& home, std::vector<std::string>& trace) {
        const std::string shot = m_dir.File("shot.png");
        trace = Headless("--frames 3 --screenshot " + shot + " --home " + home, m_dir.File("t.json"));
        return ReadFile(shot);
    };
    TempDir fresh;
    std::vector<std::string> freshTrace, knownTrace;
    const std::string withHint = shotAndTrace(fresh.Path(), freshTrace);
    Osp::Host::SetHomeFolder(m_home.Path());
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(0));
    const std::string withoutHint = shotAndTrace(m_home.Path(), knownTrace);
    EXPECT_FALSE(withHint == withoutHint) << "no hint on a fresh folder";
    EXPECT_EQ(freshTrace, knownTrace);
    TempDir again;
    std::vector<std::string> unusedTrace;
    EXPECT_TRUE(shotAndTrace(again.Path(), unusedTrace) == withHint) << "the hint is drawn the same every time";

    // A run whose one shot is quit long before the time is up: no best
    // score is stored, and yet the next run shows no hint. A run that only
    // watches (no shot) leaves it for the next.
    TempDir watched, quit;
    std::vector<std::string> ignored;
    Headless("--frames 30 --home " + watched.Path(), m_dir.File("w.json"));
    EXPECT_TRUE(shotAndTrace(watched.Path(), ignored) == withHint) << "no shot made: the hint still shows";
    const std::string script = m_dir.File("one-shot.txt");
    // Up and to the left of every start spot: a shot wherever the ball waits.
    std::ofstream(script) << "5 press 60 60\n6 move 60 60\n7 release 60 60\n";
    Headless("--input " + script + " --frames 20 --home " + quit.Path(), m_dir.File("q.json"));
    int best = -1;
    Osp::Host::SetHomeFolder(quit.Path());
    EXPECT_FALSE(ScoreDbManager::GetHighestScore(best)) << "the game was not finished";
    Osp::Host::SetHomeFolder(m_home.Path());
    EXPECT_FALSE(shotAndTrace(quit.Path(), ignored) == withHint) << "one shot made: the hint is remembered";
}

}  // namespace
