// SPDX-License-Identifier: Zlib
// The real executable on a store that another process holds locked at the
// time-up: the best waits for the file instead of the frame waiting for it,
// goes in once the file is free, and a best that never got in fails the
// headless run by name. Every wait has a deadline.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/ScoreDbManager.h"
#include "tests/ChildProcess.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

const std::string kTarvik = std::string(TARVIK_TEST_BINARY_DIR) + "/app/tarvik";
constexpr std::chrono::milliseconds kRunLimit(60000);
// One shot at frame 5 starts the clock; the time runs out about 2 650
// frames later, and the run goes on a little past it.
const char* const kScript = "5 press 324 167\n6 move 200 60\n7 release 200 60\n";
constexpr int kFrames = 2900;

class BusyStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PathExists(kTarvik)) << kTarvik;
        ASSERT_TRUE(WriteFileBytes(m_dir.File("script.txt"), kScript));
        // The file and its tables exist; no best is stored yet, so the
        // time-up offers whatever the game scored.
        Osp::Host::SetHomeFolder(m_dir.Path());
        int index = 0;
        ScoreDbManager::GetIndexOfBg(index);
        Osp::Host::SetHomeFolder("");
        m_lock = std::make_unique<LockHolderProcess>(m_dir.File("Tarvik.Db"));
        ASSERT_TRUE(m_lock->Ready());
    }

    // Starts the run; its stderr goes to a file that the test can watch.
    pid_t Start(int frames = kFrames, const std::string& screenshot = "") {
        const int err = open(ErrFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<std::string> args = {kTarvik, "--headless", "--res", TARVIK_TEST_RES, "--home", m_dir.Path(),
                                         "--input", m_dir.File("script.txt"), "--frames", std::to_string(frames),
                                         "--seed", "20"};
        if (!screenshot.empty()) args.insert(args.end(), {"--screenshot", screenshot});
        const pid_t pid = SpawnChild(args, -1, -1, err);
        close(err);
        return pid;
    }
    std::string ErrFile() const { return m_dir.File("stderr"); }
    // Waits until the run says that the best waits for the file; false at the deadline.
    bool SaysTheBestWaits(std::string& said) {
        const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
        while (said.find(kBestWaits) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            said = FileBytes(ErrFile());
        }
        return said.find(kBestWaits) != std::string::npos;
    }
    static constexpr const char* kBestWaits = "the best score ";
    int Finish(pid_t pid) {
        int status = 0;
        EXPECT_TRUE(WaitForChild(pid, kRunLimit, status)) << "the run hangs";
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir m_dir;
    std::unique_ptr<LockHolderProcess> m_lock;
};

TEST_F(BusyStore, ABestThatFindsTheFileHeldWaitsAndGoesInOnceItIsFree) {
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    // The time-up has come once the run says the best waits.
    std::string said;
    ASSERT_TRUE(SaysTheBestWaits(said)) << said;
    const std::string waits = kBestWaits;
    const int offered = std::stoi(said.substr(said.find(waits) + waits.size()));
    m_lock.reset();  // the other process lets go
    EXPECT_EQ(Finish(pid), 0) << FileBytes(ErrFile());
    RawDb raw(m_dir.File("Tarvik.Db"));
    EXPECT_EQ(raw.QueryInt("SELECT value FROM Score WHERE type = 1"), offered) << FileBytes(ErrFile());
    EXPECT_EQ(FileBytes(ErrFile()).find("was not stored"), std::string::npos);
}

TEST_F(BusyStore, ABestThatNeverGetsInFailsTheHeadlessRunAndSaysSo) {
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Finish(pid), 1);
    const std::string said = FileBytes(ErrFile());
    EXPECT_NE(said.find("the best score"), std::string::npos) << said;
    EXPECT_NE(said.find("was not stored"), std::string::npos) << said;
    m_lock.reset();
    RawDb raw(m_dir.File("Tarvik.Db"));
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM Score WHERE type = 1"), 0);
}

// A file held from before the start lets the run read no best at all: the
// time-up screen can show only the score waiting to go in. Once the file is
// free and that write is settled, the screen shows the best the file holds,
// the same picture as a run that never met the lock.
TEST_F(BusyStore, TheTimeUpScreenShowsTheStoredBestOnceTheFileIsFree) {
    m_lock.reset();
    {
        RawDb raw(m_dir.File("Tarvik.Db"));
        ASSERT_TRUE(raw.Exec("INSERT INTO Score(type, value) VALUES (1, 9000)"));
    }
    // Long enough on the time-up screen that the file is let go well before the end.
    constexpr int kLongFrames = kFrames + 60000;
    TempDir shots;  // outputs stay out of the data folder
    const std::string freeShot = shots.File("free.png"), busyShot = shots.File("busy.png");
    const pid_t free = Start(kLongFrames, freeShot);
    ASSERT_GT(free, 0);
    ASSERT_EQ(Finish(free), 0) << FileBytes(ErrFile());

    m_lock = std::make_unique<LockHolderProcess>(m_dir.File("Tarvik.Db"));
    ASSERT_TRUE(m_lock->Ready());
    const pid_t busy = Start(kLongFrames, busyShot);
    ASSERT_GT(busy, 0);
    std::string said;
    ASSERT_TRUE(SaysTheBestWaits(said)) << said;
    // Held on past the time-up screen's first frame, which reads the best.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_lock.reset();
    EXPECT_EQ(Finish(busy), 0) << FileBytes(ErrFile());
    RawDb raw(m_dir.File("Tarvik.Db"));
    EXPECT_EQ(raw.QueryInt("SELECT max(value) FROM Score WHERE type = 1"), 9000);
    const std::string freePicture = FileBytes(freeShot);
    ASSERT_NE(freePicture, "<missing>") << FileBytes(ErrFile());
    EXPECT_TRUE(FileBytes(busyShot) == freePicture)
        << "the last picture differs from a run that never met the lock (HIGH SCORE not 9000?)";
}

}  // namespace
