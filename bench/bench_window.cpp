// SPDX-License-Identifier: Zlib
// bench_window.cpp: the game in a window, started as a player starts it, for
// a fixed number of frames, beside a headless run of the same frames. Each
// run goes through the small launcher (launch.c), which gives the child's
// own peak memory, CPU time and the moment of its start; the frame times come
// from the host's frame log (--frame-log), on the same monotonic clock.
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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Bench.h"
#include "BenchHome.h"
#include "Launch.h"
#include "XvfbDisplay.h"

extern char** environ;

namespace tarvik_bench {
namespace {

constexpr int kDefaultFrames = 300;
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
};

// Runs the game under the launcher with this environment less the SDL
// drivers (a player sets none), plus DISPLAY when given.
GameRun LaunchGame(const std::vector<std::string>& args, const std::string& display) {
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
    static_cast<Launched&>(run) = Launch(args, envp.data());
    return run;
}

// "FRAME TIME" lines, TIME in ms: the frame log.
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

GameRun RunGame(bool window) {
    GameRun run;
    std::string display;
    if (window) {
        std::string why;
        display = Display(why);
        if (display.empty()) {
            run.error = "no display for the window: " + why;
            return run;
        }
    }
    TempFolder home;  // a fresh player: the default window size, a new store
    if (!home.Ok()) {
        run.error = "no temporary folder";
        return run;
    }
    const std::string log = home.Path() + "/frames.log";
    std::vector<std::string> args = {GameExecutable(), "--frames", std::to_string(FrameCount()), "--seed", "1",
                                     "--res", TARVIK_TEST_RES, "--home", home.Path() + "/data"};
    if (!window) args.insert(args.begin() + 1, "--headless");
    std::vector<std::string> logged = args;
    logged.insert(logged.end(), {"--frame-log", log});
    run = LaunchGame(logged, display);
    bool fromTrace = false;
    if (run.ok && run.status == kExitUsage) {
        args.insert(args.end(), {"--trace", log});
        run = LaunchGame(args, display);
        fromTrace = true;
    }
    if (!run.ok) return run;
    if (run.status != 0) {
        run.ok = false;
        run.error = "the game exited with " + std::to_string(run.status);
        return run;
    }
    run.frameSeconds = fromTrace ? ReadTraceTicks(log) : ReadFrameLog(log);
    if (run.frameSeconds.size() < 2) {
        run.ok = false;
        run.error = "the frame log holds fewer than two frames";
    }
    return run;
}

// Nearest rank: the smallest value with at least p of them at or below it.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void MeasureGame(benchmark::State& state, bool window) {
    GameRun run;
    for (auto _ : state) {
        run = RunGame(window);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.wallSeconds);
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < run.frameSeconds.size(); ++i)
        intervals.push_back(run.frameSeconds[i] - run.frameSeconds[i - 1]);
    state.counters["peak_MB"] = run.peakMegabytes;
    state.counters["frames"] = static_cast<double>(run.frameSeconds.size());
    state.counters["cpu_per_frame_s"] = run.cpuSeconds / static_cast<double>(run.frameSeconds.size());
    state.counters["first_frame_s"] = run.frameSeconds.front() - run.startSeconds;
    state.counters["interval_p50_s"] = Percentile(intervals, 0.50);
    state.counters["interval_p95_s"] = Percentile(intervals, 0.95);
    state.counters["interval_p99_s"] = Percentile(intervals, 0.99);
}

void BM_GameWindow(benchmark::State& state) { MeasureGame(state, true); }
void BM_GameHeadlessFrames(benchmark::State& state) { MeasureGame(state, false); }

}  // namespace

void RegisterWindowBenchmarks(RatioTable& table) {
    // One run is one iteration: a run of 300 frames already takes ten seconds.
    for (auto [name, fn] : {std::pair{"BM_GameWindow", &BM_GameWindow},
                            std::pair{"BM_GameHeadlessFrames", &BM_GameHeadlessFrames}})
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

    const std::string run = "window, " + std::to_string(FrameCount()) + " frames: ";
    Ratio row;
    row.figure = "BM_GameWindow";
    row.yardstick = "BM_GameHeadlessFrames";
    row.yardstickText = "headless, same frames";

    row.what = run + "peak resident memory";
    row.quantity = Quantity::kMegabytes;
    row.goalText = "<= 40 MB, <= 1.5x";
    row.met = [](double figure, double, double ratio) { return figure <= 40.0 && ratio <= 1.5; };
    table.Add(row);

    row.quantity = Quantity::kCounterTime;
    row.what = run + "CPU time per frame";
    row.counter = "cpu_per_frame_s";
    row.goalText = "<= 1 ms";
    row.met = [](double figure, double, double) { return figure <= 0.001; };
    table.Add(row);

    auto atMost = [](double limit) {
        return [limit](double figure, double, double) { return figure <= limit; };
    };
    row.what = run + "exec to first frame";
    row.counter = "first_frame_s";
    row.goalText = "<= 150 ms";
    row.met = atMost(0.150);
    table.Add(row);

    row.what = run + "frame interval p50";
    row.counter = "interval_p50_s";
    row.goalText = "34 ms +- 0.5 ms";
    row.met = [](double figure, double, double) { return std::fabs(figure - kFramePeriodSeconds) <= 0.0005; };
    table.Add(row);

    row.what = run + "frame interval p95";
    row.counter = "interval_p95_s";
    row.goalText.clear();
    row.met = nullptr;
    table.Add(row);

    row.what = run + "frame interval p99";
    row.counter = "interval_p99_s";
    row.goalText = "<= 36 ms";
    row.met = atMost(0.036);
    table.Add(row);

    table.AddNote([](const Results& results) {
        const double window = results.Counter("BM_GameWindow", "cpu_per_frame_s"),
                     headless = results.Counter("BM_GameHeadlessFrames", "cpu_per_frame_s");
        if (window <= 0 || headless <= 0) return std::string();
        return "Window run, CPU per frame beyond the headless run's (scaling, presenting, events): " +
               FormatSeconds(window - headless) + ".";
    });
    table.AddNote([](const Results& results) {
        char text[160];
        const char* keys[] = {"interval_p50_s", "interval_p95_s", "interval_p99_s"};
        double ms[3];
        for (int i = 0; i < 3; ++i) {
            ms[i] = results.Counter("BM_GameWindow", keys[i]) * 1e3;
            if (ms[i] <= 0) return std::string();
        }
        std::snprintf(text, sizeof text, "Window frame intervals p50 / p95 / p99: %.3f / %.3f / %.3f ms.", ms[0], ms[1],
                      ms[2]);
        return std::string(text);
    });
}

}  // namespace tarvik_bench
