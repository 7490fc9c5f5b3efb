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
};

// Runs command (program first) under the launcher; envp null: this process's environment.
Launched Launch(const std::vector<std::string>& command, char* const* envp = nullptr);

}  // namespace tarvik_bench
