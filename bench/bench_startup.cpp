// SPDX-License-Identifier: Zlib
// bench_startup.cpp: the game started headless, drawing one frame and
// exiting, against a C program that only starts and exits. Wall time and the
// peak resident memory of each, as a small launcher (launch.c) sees them.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "BenchHome.h"

extern char** environ;

namespace tarvik_bench {
namespace {

struct ChildRun {
    bool ok = false;
    std::string error;
    double seconds = 0.0;
    double peakMegabytes = 0.0;  // 10^6 bytes
};

// Runs the command under the launcher, which reports the child's wall time
// and peak memory on a pipe.
ChildRun RunChild(const std::vector<std::string>& command) {
    ChildRun run;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TARVIK_BENCH_LAUNCH));
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        run.error = "no pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string report;
    if (spawned == 0) {
        char chunk[256];
        ssize_t got = 0;
        while ((got = read(out[0], chunk, sizeof chunk)) > 0) report.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    if (spawned != 0) {
        run.error = std::string("cannot start ") + argv[0];
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);

    double seconds = 0.0;
    long kilobytes = 0;
    int exitStatus = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(report.c_str(), "%lf %ld %d", &seconds, &kilobytes, &exitStatus) != 3) {
        run.error = "the launcher could not run " + command[0];
        return run;
    }
    if (exitStatus != 0) {
        run.error = command[0] + " exited with " + std::to_string(exitStatus);
        return run;
    }
    run.seconds = seconds;
    run.peakMegabytes = static_cast<double>(kilobytes) * 1024.0 / 1e6;  // ru_maxrss is in KiB
    run.ok = true;
    return run;
}

void RunRepeatedly(benchmark::State& state, const std::vector<std::string>& command) {
    double peak = 0.0;
    for (auto _ : state) {
        const ChildRun run = RunChild(command);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMegabytes);
    }
    state.counters["peak_MB"] = peak;
}

void BM_StartTrivial(benchmark::State& state) { RunRepeatedly(state, {TARVIK_BENCH_TRIVIAL}); }

void BM_StartGameHeadless(benchmark::State& state) {
    const std::string game = TARVIK_BENCH_GAME;
    if (game.empty()) {
        state.SkipWithError("the game executable is not part of this build");
        return;
    }
    TempFolder home;  // a fresh player: the first start creates the store
    if (!home.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    RunRepeatedly(state,
                  {game, "--headless", "--frames", "1", "--seed", "1", "--res", TARVIK_TEST_RES, "--home", home.Path()});
}

}  // namespace

void RegisterStartupBenchmarks(RatioTable& table) {
    benchmark::RegisterBenchmark("BM_StartTrivial", BM_StartTrivial)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StartGameHeadless", BM_StartGameHeadless)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    Ratio wall;
    wall.what = "start-up: tarvik --headless --frames 1, wall time";
    wall.figure = "BM_StartGameHeadless";
    wall.yardstick = "BM_StartTrivial";
    wall.yardstickText = "C program that only exits";
    wall.goalText = "own < 150 ms";
    wall.met = DifferenceBelow(0.150);
    table.Add(wall);

    Ratio memory = wall;
    memory.what = "start-up: tarvik --headless --frames 1, peak resident memory";
    memory.quantity = Quantity::kMegabytes;
    memory.goalText = "< 40 MB";
    memory.met = FigureBelow(40.0);
    table.Add(memory);

    table.AddNote([](const Results& results) {
        const double game = results.Seconds("BM_StartGameHeadless"), trivial = results.Seconds("BM_StartTrivial");
        if (game <= 0 || trivial <= 0) return std::string();
        return "Start-up of its own (game minus the C program): " + FormatSeconds(game - trivial) + ".";
    });
}

}  // namespace tarvik_bench
