// SPDX-License-Identifier: Zlib
// ChildProcess.h: starting a helper program and waiting for it, or for its
// pipe, never longer than a deadline: a store that hangs fails its test
// instead of hanging the whole run.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tarvik_test {

// Runs argv[0] with the given descriptors as its standard input, output and
// error (-1 keeps the test's own). Returns the child's pid, or -1.
inline pid_t SpawnChild(const std::vector<std::string>& argv, int in, int out, int err) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (in >= 0) dup2(in, STDIN_FILENO);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        if (err >= 0) dup2(err, STDERR_FILENO);
        // Every other descriptor of the test (pipe ends of other children
        // included) is closed, so that a child's end-of-file means what it says.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Waits for the child to end, at most `limit`; past that it is killed and
// reaped, and the result is false.
inline bool WaitForChild(pid_t pid, std::chrono::milliseconds limit, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Reads exactly size bytes from fd, waiting at most `limit` in all; false on
// end of file, an error or the deadline.
inline bool ReadWithin(int fd, void* data, size_t size, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tarvik_test
