// SPDX-License-Identifier: Zlib
// HostileRun.h: the real executable run with stderr captured and a
// deadline, in folders of its own, for the suites that try it against the
// outside world.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ChildProcess.h"
#include "tests/TestSupport.h"

namespace tarvik_test {

inline const std::string kTarvik = std::string(TARVIK_TEST_BINARY_DIR) + "/app/tarvik";
constexpr std::chrono::milliseconds kRunLimit(60000);

inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Outcome {
    int status = -1;  // exit status; -1 when it did not exit by itself
    std::string err;
};

// Files beside `path` that look like a temporary output left behind.
inline std::vector<std::string> LeftOvers(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string()[0] == '.') found.push_back(entry.path().string());
    return found;
}

class Hostile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(kTarvik)) << kTarvik; }

    // Runs argv (the program first) with stderr captured; stdin from inFd.
    Outcome RunProgram(const std::vector<std::string>& argv, int inFd = -1) {
        Outcome outcome;
        const std::string errFile = m_out.File("stderr");
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = SpawnChild(argv, inFd, -1, err);
        close(err);
        int status = 0;
        EXPECT_GT(pid, 0);
        if (pid > 0 && WaitForChild(pid, kRunLimit, status) && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.err = Bytes(errFile);
        return outcome;
    }
    // A run of the game; one without --headless opens its window on SDL's
    // dummy video driver, which needs no display.
    Outcome Run(std::vector<std::string> args) {
        std::vector<std::string> argv = {"/usr/bin/env", "SDL_VIDEODRIVER=dummy", kTarvik, "--res", TARVIK_TEST_RES,
                                         "--home", m_home.Path()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv);
    }

    TempDir m_dir;   // the player's own files
    TempDir m_home;  // the data folder
    TempDir m_out;   // what the test keeps of a run
};

// Lines of a trace that are whole JSON objects of consecutive frames.
inline int CheckTrace(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int frames = 0;
    while (std::getline(in, line)) {
        ++frames;
        const std::string head = "{\"frame\":" + std::to_string(frames) + ",";
        EXPECT_EQ(line.rfind(head, 0), 0u) << "line " << frames << ": " << line.substr(0, 80);
        EXPECT_EQ(line.back(), '}') << "line " << frames;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_FALSE(text.empty() || text.back() != '\n') << "the last line is cut";
    return frames;
}

}  // namespace tarvik_test
