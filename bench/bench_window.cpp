// SPDX-License-Identifier: Zlib
// bench_window.cpp: the game in a window, started as a player starts it, for
// a fixed number of frames, against the floor (floor.c): a minimal SDL
// program that shows a 400 x 240 picture scaled x3 every 34 ms through the
// window surface. The two take turns, round after round, so that both meet
// the same machine; every figure is the median of the rounds, and every goal
// a ratio (or, for the frame intervals, a difference) to the floor's.
//
// Each run goes through the small launcher (launch.c), which gives the
// child's own peak memory, CPU time and the moment of its start; the frame
// times come from the frame logs (--frame-log for the game), on the same
// monotonic clock. System calls are counted in runs of their own under the
// launcher's ptrace mode, between the first and the last frame.
//
// Without a display the benchmark starts an Xvfb of its own, so the window
// is a real X11 window either way. TARVIK_BENCH_WINDOW_GAME names another
// executable to measure (an older build, for a before-and-after); one that
// does not know --frame-log is timed from its trace's ticks instead, to the
// millisecond.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/records/HistoryRecorder.h"
#include "bench/Bench.h"
#include "bench/BenchHome.h"
#include "bench/Launch.h"
#include "core/Replay.h"
#include "tests/XvfbDisplay.h"

#include <sys/syscall.h>

extern char** environ;

namespace tarvik_bench {
namespace {

constexpr int kDefaultFrames = 300;
constexpr int kPeriodMs = 34;
// The game's exit status for an option it does not know.
constexpr int kExitUsage = 2;

int FrameCount() {
    const char* text = std::getenv("TARVIK_BENCH_WINDOW_FRAMES");
    const int n = text ? std::atoi(text) : 0;
    return n > 1 ? n : kDefaultFrames;
}

std::string GameExecutable() {
    const char* other = std::getenv("TARVIK_BENCH_WINDOW_GAME");
    return other && *other ? other : TARVIK_BENCH_GAME;
}

// The display of every window run: the caller's, or one Xvfb for the whole
// program, started at the first window run.
std::string Display(std::string& why) {
    const char* own = std::getenv("DISPLAY");
    if (own && *own) return own;
    static tarvik_test::ScopedXvfb xvfb;
    static std::string display;
    static std::string failure;
    if (display.empty() && failure.empty()) {
        display = xvfb.Start(failure);
        if (display.empty() && failure.empty()) failure = "no display";
    }
    why = failure;
    return display;
}

struct GameRun : Launched {
    std::vector<double> frameSeconds;  // monotonic clock at each frame
    double syscallsPerFrame = -1.0;    // traced runs only
    double syscallsMainPerFrame = -1.0;  // of those, on the thread that started
    std::map<long, double> syscallsByNumber;  // per frame
};

// Runs the program under the launcher with this environment less the SDL
// drivers (a player sets none), plus DISPLAY when given.
GameRun LaunchProgram(const std::vector<std::string>& args, const std::string& display,
                      const std::string& syscallLog, CpuWindow cpu) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "SDL_VIDEODRIVER" || name == "SDL_AUDIODRIVER" || name == "DISPLAY") continue;
        envText.push_back(entry);
    }
    if (!display.empty()) envText.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    GameRun run;
    static_cast<Launched&>(run) = Launch(args, envp.data(), syscallLog, cpu);
    return run;
}

// "FRAME TIME" lines, TIME in ms: the frame log of the game and of the floor.
std::vector<double> ReadFrameLog(const std::string& path) {
    std::vector<double> seconds;
    std::ifstream in(path);
    int frame = 0;
    double ms = 0.0;
    while (in >> frame >> ms) seconds.push_back(ms / 1e3);
    return seconds;
}

// The "ticks" of each trace line: the monotonic clock in whole ms in a window.
std::vector<double> ReadTraceTicks(const std::string& path) {
    std::vector<double> seconds;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("\"ticks\":");
        if (at != std::string::npos) seconds.push_back(std::atof(line.c_str() + at + 8) / 1e3);
    }
    return seconds;
}

// Frames left out at the start of a traced run: tracing slows start-up work
// that overlaps the first frames (the audio device opening on its thread)
// into them.
constexpr std::size_t kTracedFramesSkipped = 30;

// The system calls entered from the 30th frame (about a second in) to the
// last, per frame: start-up and shutdown left out, as they are paid once.
void CountSyscalls(const std::string& path, int mainThread, GameRun& run) {
    const std::size_t skip = std::min(kTracedFramesSkipped, run.frameSeconds.size() / 3);
    const double from = run.frameSeconds[skip] * 1e3, to = run.frameSeconds.back() * 1e3;
    const double frames = static_cast<double>(run.frameSeconds.size() - 1 - skip);
    std::ifstream in(path);
    double ms = 0.0;
    long number = 0;
    int thread = 0;
    long all = 0, main = 0;
    std::map<long, long> byNumber;
    while (in >> ms >> number >> thread) {
        if (ms <= from || ms > to) continue;
        ++all;
        if (thread == mainThread) ++main;
        ++byNumber[number];
    }
    run.syscallsPerFrame = static_cast<double>(all) / frames;
    run.syscallsMainPerFrame = static_cast<double>(main) / frames;
    for (const auto& [n, count] : byNumber) run.syscallsByNumber[n] = static_cast<double>(count) / frames;
}

// The shooting run: a shot every kShotEvery frames from frame kFirstShot.
constexpr int kShotEvery = 20;
constexpr int kFirstShot = 10;

// The waiting ball's place in the last line of a trace; false when none waits.
bool WaitingBall(const std::string& tracePath, int& x, int& y) {
    std::ifstream in(tracePath);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const std::size_t at = last.find("\"waiting\":{\"x\":");
    if (at == std::string::npos) return false;
    const std::size_t yAt = last.find("\"y\":", at);
    if (yAt == std::string::npos) return false;
    x = std::atoi(last.c_str() + at + 15);
    y = std::atoi(last.c_str() + yAt + 4);
    return x > 0 && y > 0;
}

// A replay of seed 1 with a shot every kShotEvery frames up to `frames`:
// each a press on the ball that waits then (found by playing the script so
// far headless), a drag up and to the left, and the release. Written once
// per program run.
std::string ShotReplay(int frames, std::string& error) {
    static TempFolder folder;
    static std::string path, failure;
    if (!path.empty() || !failure.empty()) {
        error = failure;
        return path;
    }
    if (!folder.Ok()) {
        failure = error = "no temporary folder";
        return "";
    }
    using Osp::Host::InputEvent;
    using Osp::Host::InputKind;
    std::vector<InputEvent> events;
    const std::string script = folder.Path() + "/script.txt", trace = folder.Path() + "/trace.json";
    // A short run (the brief pass under CTest) shoots once, near its end.
    for (int frame = std::min(kFirstShot, std::max(2, frames - 3)); frame + 2 < frames; frame += kShotEvery) {
        std::string text = "# seed 1\n";
        for (const InputEvent& e : events) text += Osp::Host::FormatInputEvent(e) + "\n";
        std::ofstream(script) << text;
        const Launched run =
            Launch({TARVIK_BENCH_GAME, "--headless", "--input", script, "--frames", std::to_string(frame - 1), "--res",
                    TARVIK_TEST_RES, "--trace", trace},
                   environ, "", CpuWindow{});
        int x = 0, y = 0;
        if (!run.ok || run.status != 0 || !WaitingBall(trace, x, y)) continue;
        events.push_back({frame, InputKind::Press, x, y});
        events.push_back({frame + 1, InputKind::Move, x - 54, std::max(5, y - 166)});
        events.push_back({frame + 2, InputKind::Release, x - 54, std::max(5, y - 166)});
    }
    if (events.empty()) {
        failure = error = "no ball waited for the shooting run's shots";
        return "";
    }
    Replay replay;
    replay.version = VersionText(ProgramVersion());
    replay.date = "2027-01-01T00:00:00Z";
    replay.seed = 1;
    replay.events = events;
    replay.frames = LatestPossibleTimeUp(events);
    path = folder.Path() + "/shots.replay";
    std::ofstream(path) << FormatReplay(replay);
    return path;
}

enum class Program { kGame, kFloor, kShots };

// One run of the game or the floor in a window; traced: counting its system
// calls (its times are then not used).
GameRun RunInWindow(Program program, int frames, bool traced) {
    GameRun run;
    std::string why;
    const std::string display = Display(why);
    if (display.empty()) {
        run.error = "no display for the window: " + why;
        return run;
    }
    TempFolder home;  // a fresh player: the default window size, a new store
    if (!home.Ok()) {
        run.error = "no temporary folder";
        return run;
    }
    const std::string log = home.Path() + "/frames.log";
    const std::string syscalls = traced ? home.Path() + "/syscalls.log" : std::string();
    bool fromTrace = false;
    // The steady state: from the first second to 1.5 s before the last frame.
    CpuWindow cpu;
    if (!traced && frames * kPeriodMs > 2500) cpu = CpuWindow{1000.0, double(frames * kPeriodMs - 500)};
    if (program == Program::kFloor) {
        run = LaunchProgram({TARVIK_BENCH_FLOOR, std::to_string(frames), log}, display, syscalls, cpu);
    } else if (program == Program::kShots) {
        std::string error;
        const std::string replay = ShotReplay(frames, error);
        if (replay.empty()) {
            run.error = error;
            return run;
        }
        run = LaunchProgram({GameExecutable(), "--replay", replay, "--frames", std::to_string(frames), "--res",
                             TARVIK_TEST_RES, "--home", home.Path() + "/data", "--frame-log", log},
                            display, syscalls, cpu);
    } else {
        std::vector<std::string> args = {GameExecutable(), "--frames", std::to_string(frames), "--seed", "1",
                                         "--res", TARVIK_TEST_RES, "--home", home.Path() + "/data"};
        std::vector<std::string> logged = args;
        logged.insert(logged.end(), {"--frame-log", log});
        run = LaunchProgram(logged, display, syscalls, cpu);
        if (run.ok && run.status == kExitUsage) {
            args.insert(args.end(), {"--trace", log});
            run = LaunchProgram(args, display, syscalls, cpu);
            fromTrace = true;
        }
    }
    if (!run.ok) return run;
    if (run.status != 0) {
        run.ok = false;
        run.error = std::string(program == Program::kFloor ? "the floor" : "the game") + " exited with " +
                    std::to_string(run.status);
        if (program == Program::kShots) run.error += " (replaying a shot every 20 frames)";
        return run;
    }
    run.frameSeconds = fromTrace ? ReadTraceTicks(log) : ReadFrameLog(log);
    if (run.frameSeconds.size() < 2) {
        run.ok = false;
        run.error = "the frame log holds fewer than two frames";
        return run;
    }
    if (traced) {
        // The thread that started is the one whose id is the process's: the
        // first thread seen in the log.
        std::ifstream in(syscalls);
        double ms = 0.0;
        long number = 0;
        int mainThread = 0;
        in >> ms >> number >> mainThread;
        CountSyscalls(syscalls, mainThread, run);
    }
    return run;
}

// Nearest rank: the smallest value with at least p of them at or below it.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// The figures of one run, by counter name (without the program's prefix).
std::map<std::string, double> FiguresOf(const GameRun& run) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < run.frameSeconds.size(); ++i)
        intervals.push_back(run.frameSeconds[i] - run.frameSeconds[i - 1]);
    double steady = -1.0;
    if (run.windowCpuSeconds >= 0.0) {
        const auto inside = std::count_if(run.frameSeconds.begin(), run.frameSeconds.end(), [&](double t) {
            return t >= run.windowFromSeconds && t < run.windowToSeconds;
        });
        if (inside > 0) steady = run.windowCpuSeconds / static_cast<double>(inside);
    }
    return {
        {"peak_MB", run.peakMegabytes},
        {"cpu_per_frame_s", run.cpuSeconds / static_cast<double>(run.frameSeconds.size())},
        {"cpu_per_frame_steady_s", steady},
        {"first_frame_s", run.frameSeconds.front() - run.startSeconds},
        {"interval_p50_s", Percentile(intervals, 0.50)},
        {"interval_p99_s", Percentile(intervals, 0.99)},
    };
}

int Rounds() {
    const char* text = std::getenv("TARVIK_BENCH_WINDOW_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n >= 1 ? n : 3;
}

// System calls repeat frame after frame, so fewer traced frames say as much.
int TracedFrames() { return std::min(FrameCount(), 130); }

std::string g_syscallNote;  // the window's commonest calls, for the notes

std::string SyscallName(long number) {
    static const std::map<long, const char*> names = {
#ifdef SYS_read
        {SYS_read, "read"},
#endif
#ifdef SYS_write
        {SYS_write, "write"},
#endif
#ifdef SYS_poll
        {SYS_poll, "poll"},
#endif
#ifdef SYS_ppoll
        {SYS_ppoll, "ppoll"},
#endif
#ifdef SYS_recvmsg
        {SYS_recvmsg, "recvmsg"},
#endif
#ifdef SYS_sendmsg
        {SYS_sendmsg, "sendmsg"},
#endif
#ifdef SYS_writev
        {SYS_writev, "writev"},
#endif
#ifdef SYS_futex
        {SYS_futex, "futex"},
#endif
#ifdef SYS_clock_nanosleep
        {SYS_clock_nanosleep, "clock_nanosleep"},
#endif
#ifdef SYS_nanosleep
        {SYS_nanosleep, "nanosleep"},
#endif
#ifdef SYS_ioctl
        {SYS_ioctl, "ioctl"},
#endif
#ifdef SYS_select
        {SYS_select, "select"},
#endif
#ifdef SYS_epoll_wait
        {SYS_epoll_wait, "epoll_wait"},
#endif
#ifdef SYS_clock_gettime
        {SYS_clock_gettime, "clock_gettime"},
#endif
#ifdef SYS_getpid
        {SYS_getpid, "getpid"},
#endif
    };
    auto it = names.find(number);
    return it == names.end() ? "#" + std::to_string(number) : it->second;
}

std::string CommonestCalls(const std::map<long, double>& byNumber) {
    std::vector<std::pair<double, long>> sorted;
    for (const auto& [n, perFrame] : byNumber) sorted.push_back({perFrame, n});
    std::sort(sorted.rbegin(), sorted.rend());
    std::string text;
    for (std::size_t i = 0; i < sorted.size() && i < 5; ++i) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.1f", i ? ", " : "", SyscallName(sorted[i].second).c_str(),
                      sorted[i].first);
        text += part;
    }
    return text;
}

// The floor and the game take turns: timed runs first, then traced runs for
// the system calls, every round.
void BM_WindowAgainstFloor(benchmark::State& state) {
    std::map<std::string, std::vector<double>> series;
    GameRun lastTraced[2];
    for (auto _ : state) {
        double wall = 0.0;
        for (int round = 0; round < Rounds(); ++round) {
            for (Program program : {Program::kFloor, Program::kGame, Program::kShots}) {
                const std::string prefix =
                    program == Program::kFloor ? "floor_" : (program == Program::kGame ? "game_" : "shots_");
                const GameRun run = RunInWindow(program, FrameCount(), false);
                if (!run.ok) {
                    state.SkipWithError(run.error.c_str());
                    return;
                }
                wall += run.wallSeconds;
                for (const auto& [name, value] : FiguresOf(run)) series[prefix + name].push_back(value);
            }
            for (Program program : {Program::kFloor, Program::kGame}) {
                const std::string prefix = program == Program::kFloor ? "floor_" : "game_";
                GameRun run = RunInWindow(program, TracedFrames(), true);
                if (!run.ok) {
                    state.SkipWithError(run.error.c_str());
                    return;
                }
                series[prefix + "syscalls_per_frame"].push_back(run.syscallsPerFrame);
                series[prefix + "syscalls_main_per_frame"].push_back(run.syscallsMainPerFrame);
                lastTraced[program == Program::kFloor ? 0 : 1] = std::move(run);
            }
        }
        state.SetIterationTime(wall);
    }
    for (const auto& [name, values] : series) state.counters[name] = Median(values);
    state.counters["rounds"] = Rounds();
    g_syscallNote = "System calls per frame, the commonest, floor: " + CommonestCalls(lastTraced[0].syscallsByNumber) +
                    "; game: " + CommonestCalls(lastTraced[1].syscallsByNumber) + " (last traced round).";
}

}  // namespace

void RegisterWindowBenchmarks(RatioTable& table) {
    // One iteration runs every round; repetitions would only run the rounds
    // again, one program's after the other's.
    benchmark::RegisterBenchmark("BM_WindowAgainstFloor", &BM_WindowAgainstFloor)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);

    const std::string run = "window, " + std::to_string(FrameCount()) + " frames, median of " +
                            std::to_string(Rounds()) + " turns: ";
    Ratio row;
    row.figure = "BM_WindowAgainstFloor";
    row.yardstick = "BM_WindowAgainstFloor";
    row.yardstickText = "floor program";

    const auto add = [&](const std::string& what, Quantity q, const std::string& counter, const std::string& goal,
                         std::function<bool(double, double, double)> met, const std::string& game = "game_") {
        row.what = run + what;
        row.quantity = q;
        row.counter = game + counter;
        row.yardstickCounter = "floor_" + counter;
        row.goalText = goal;
        row.met = std::move(met);
        table.Add(row);
    };
    add("CPU time per frame, after the first second, the play screen idle", Quantity::kCounterTime,
        "cpu_per_frame_steady_s", "<= 0.5x", RatioAtMost(0.5));
    add("CPU time per frame, after the first second, a shot every 20 frames (a replay)", Quantity::kCounterTime,
        "cpu_per_frame_steady_s", "<= 1.0x", RatioAtMost(1.0), "shots_");
    add("CPU time per frame, start-up and exit included", Quantity::kCounterTime, "cpu_per_frame_s", "", nullptr);
    add("peak resident memory", Quantity::kCounterMegabytes, "peak_MB", "<= 1.6x", RatioAtMost(1.6));
    add("exec to first frame", Quantity::kCounterTime, "first_frame_s", "<= 1.1x", RatioAtMost(1.1));
    add("system calls per frame (traced, frames 30 to " + std::to_string(TracedFrames()) + ")", Quantity::kCount,
        "syscalls_per_frame", "<= 2x", RatioAtMost(2.0));
    add("system calls per frame, thread that started", Quantity::kCount, "syscalls_main_per_frame", "", nullptr);
    add("frame interval p50", Quantity::kCounterTime, "interval_p50_s", "", nullptr);
    add("frame interval p99", Quantity::kCounterTime, "interval_p99_s", "within 1 ms of the floor's",
        [](double figure, double yard, double) { return figure - yard <= 0.001; });

    table.AddNote([](const Results&) { return g_syscallNote; });
}

}  // namespace tarvik_bench
