// SPDX-License-Identifier: Zlib
// XvfbDisplay.h: a display of our own for window runs on a machine without
// one: Xvfb on the first free display number (it names the number itself on
// a pipe, -displayfd), stopped with the object. Shared by the window tests
// and the window benchmark.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tarvik_test {

class ScopedXvfb {
public:
    ScopedXvfb() = default;
    ScopedXvfb(const ScopedXvfb&) = delete;
    ScopedXvfb& operator=(const ScopedXvfb&) = delete;
    ~ScopedXvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The display name (":N"), or empty with `why` when there is none to be had.
    std::string Start(std::string& why, const std::string& screen = "1280x1024x24") {
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe";
            return "";
        }
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> text = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& t : text) argv.push_back(t.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            m_pid = 0;
            close(fds[0]);
            why = "Xvfb is not installed";
            return "";
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) why = "Xvfb did not start";
        return number.empty() ? "" : ":" + number;
    }

private:
    pid_t m_pid = 0;
};

}  // namespace tarvik_test
