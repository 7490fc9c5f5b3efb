// SPDX-License-Identifier: Zlib
// Launch.h: a program run under the small launcher (launch.c), which reports
// the child's own wall time, peak memory, exit status, CPU time and the
// monotonic clock at its start.
#pragma once

#include <string>
#include <vector>

namespace tarvik_bench {

struct Launched {
    bool ok = false;  // the launcher ran and reported; the child's status is apart
    std::string error;
    int status = -1;  // the child's exit status
    double wallSeconds = 0.0;
    double peakMegabytes = 0.0;  // 10^6 bytes
    double cpuSeconds = 0.0;     // user and system
    double startSeconds = 0.0;   // CLOCK_MONOTONIC just before the child started
    // With a CPU window: the CPU time its threads ran inside it, and the
    // window's ends on CLOCK_MONOTONIC; all negative when not measured.
    double windowCpuSeconds = -1.0;
    double windowFromSeconds = -1.0;
    double windowToSeconds = -1.0;
};

// Where Launch() measures CPU in a window of the run: from and to, in ms
// after the start; none when to <= from.
struct CpuWindow {
    double fromMs = 0.0;
    double toMs = 0.0;
};

// Runs command (program first) under the launcher; envp null: this process's
// environment. A syscallLog path runs it traced, each system call it enters
// written there as "MS NUMBER THREAD" (the run's times then mean nothing).
Launched Launch(const std::vector<std::string>& command, char* const* envp = nullptr,
                const std::string& syscallLog = std::string(), CpuWindow cpuWindow = CpuWindow());

}  // namespace tarvik_bench
