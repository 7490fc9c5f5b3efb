// SPDX-License-Identifier: Zlib
// Launch.cpp: starting the launcher and reading its report.
#include "bench/Launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

// Builds an argument list for the launcher, starts it with its standard output on a pipe, reads
// its one report to the end and turns the eight numbers into a Launched. Each early return leaves
// ok false with error set, so a caller checks ok before the figures.
extern char** environ;

namespace tarvik_bench {

Launched Launch(const std::vector<std::string>& command, char* const* envp, const std::string& syscallLog,
                CpuWindow cpuWindow) {
    Launched run;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TARVIK_BENCH_LAUNCH));
    // These strings live outside the if blocks because argv keeps bare pointers into them, which
    // must hold until posix_spawn returns.
    std::string windowFlag = "--cpu-between", from = std::to_string(cpuWindow.fromMs),
                to = std::to_string(cpuWindow.toMs);
    if (cpuWindow.toMs > cpuWindow.fromMs) {
        argv.push_back(windowFlag.data());
        argv.push_back(from.data());
        argv.push_back(to.data());
    }
    std::string traceFlag = "--syscalls";
    if (!syscallLog.empty()) {
        argv.push_back(traceFlag.data());
        argv.push_back(const_cast<char*>(syscallLog.c_str()));
    }
    // The launcher's own flags come first, then the program and its arguments.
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
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp ? envp : environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the read loop: while it is open, read never reports
    // the end of the pipe.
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
    // Waiting comes after the reading, so a launcher blocked on a full pipe cannot hang both
    // sides.
    waitpid(pid, &status, 0);
    long kilobytes = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(report.c_str(), "%lf %ld %d %lf %lf %lf %lf %lf", &run.wallSeconds, &kilobytes, &run.status,
                    &run.cpuSeconds, &run.startSeconds, &run.windowCpuSeconds, &run.windowFromSeconds,
                    &run.windowToSeconds) != 8) {
        run.error = "the launcher could not run " + command[0];
        return run;
    }
    // For example, 50000 KiB gives 51.2 MB.
    run.peakMegabytes = static_cast<double>(kilobytes) * 1024.0 / 1e6;  // ru_maxrss is in KiB
    run.ok = true;
    return run;
}

}  // namespace tarvik_bench
