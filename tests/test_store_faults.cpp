// SPDX-License-Identifier: Zlib
// ScoreDbManager when the store cannot be used: every operation says false
// (a read-only store still reads), the caller's default stays, and no byte of
// the player's file changes; a new best that is refused waits in memory with
// the reason and shows. Only a file that CreateDataBase has just made and
// failed to set up is deleted.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/OspHost.h"
#include "store/ScoreDbManager.h"
#include "store/StoreRetry.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

// A new best the file refused is still the player's: it waits in memory
// with the store's reason, and the time-up screen's read gives it.
void ExpectTheRefusedBestKeptInMemory() {
    EXPECT_TRUE(StoreRetry::IsPending(StoreRetry::kBestScoreKey));
    EXPECT_FALSE(StoreRetry::FailureOf(StoreRetry::kBestScoreKey).empty());
    int shown = 7;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(shown));
    EXPECT_EQ(shown, 900);
}

// The two readers and the two writers against a store that must refuse
// them; the readers' variables start at 7 and must stay there.
void ExpectReadsAndWritesRefused() {
    int best = 7, index = 7;
    EXPECT_FALSE(ScoreDbManager::GetHighestScore(best));
    EXPECT_FALSE(ScoreDbManager::GetIndexOfBg(index));
    EXPECT_FALSE(ScoreDbManager::UpdateHighestScore(900));
    EXPECT_FALSE(ScoreDbManager::UpdateIndexOfBg(3));
    EXPECT_EQ(best, 7);
    EXPECT_EQ(index, 7);
    ExpectTheRefusedBestKeptInMemory();
    // The run ends with the fault still there; the next case starts afresh.
    StoreRetry::Forget();
}

// All five operations.
void ExpectEveryOperationRefused() {
    ExpectReadsAndWritesRefused();
    EXPECT_FALSE(ScoreDbManager::CreateDataBase());
}

// A read-only store (file or folder) still shows what it holds: best 450,
// background 2; only the writers and CreateDataBase are refused.
void ExpectReadsOnly() {
    int best = 7, index = 7;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_TRUE(ScoreDbManager::GetIndexOfBg(index));
    EXPECT_EQ(best, 450);
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(ScoreDbManager::UpdateHighestScore(900));
    EXPECT_FALSE(ScoreDbManager::UpdateIndexOfBg(3));
    EXPECT_FALSE(ScoreDbManager::CreateDataBase());
    ExpectTheRefusedBestKeptInMemory();
    // A lower score is no new best: nothing more waits for it.
    EXPECT_FALSE(ScoreDbManager::UpdateHighestScore(300));
    int shown = 7;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(shown));
    EXPECT_EQ(shown, 900);
}

// A store held by another process answers with the best it read last, and
// an offer waits for the file (and shows meanwhile) instead of being lost.
void ExpectBusyStoreWaits() {
    int best = 7, index = 7;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 450) << "the best read before the lock";
    EXPECT_FALSE(ScoreDbManager::GetIndexOfBg(index));
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(ScoreDbManager::UpdateHighestScore(900));
    EXPECT_TRUE(StoreRetry::IsPending(StoreRetry::kBestScoreKey));
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 900) << "the waiting best shows";
    EXPECT_FALSE(ScoreDbManager::UpdateIndexOfBg(3));
    EXPECT_FALSE(ScoreDbManager::CreateDataBase());
}

class StoreFaultTest : public ::testing::TestWithParam<DbFault> {
protected:
    void TearDown() override { StoreRetry::Forget(); }
    std::string HostFile() const { return m_home.Dir().File("Tarvik.Db"); }
    std::string Folder() const { return m_home.Dir().Path(); }

    ScopedHome m_home;
};

TEST_P(StoreFaultTest, AnUnusableFileRefusesEverythingAndKeepsItsBytes) {
    // A store the player has used: best score 450, background 2.
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(450));
    ASSERT_TRUE(ScoreDbManager::UpdateIndexOfBg(2));
    // The time-up screen has shown the best already, so the store may be
    // holding on to it when the fault comes.
    int shown = 0;
    ASSERT_TRUE(ScoreDbManager::GetHighestScore(shown));
    ASSERT_EQ(shown, 450);
    const bool readable = DbFaultNeedsUnprivileged(GetParam());
    const bool busy = GetParam() == DbFault::Locked;
    if (!RunUnderFault(GetParam(), Folder(), HostFile(),
                       busy ? ExpectBusyStoreWaits : readable ? ExpectReadsOnly : ExpectEveryOperationRefused)) {
        GTEST_SKIP() << "cannot drop root, so nothing is read-only";
    }
    if (GetParam() == DbFault::Garbage) return;
    if (busy) {
        // Once the lock goes, what waited goes in.
        EXPECT_TRUE(StoreRetry::FinishPending());
        ExpectStillStored(ScoreDbManager::GetHighestScore, 900);
        ExpectStillStored(ScoreDbManager::GetIndexOfBg, 3);
        return;
    }
    // Once the fault is lifted the player's values are all still there, and
    // the best the read-only store refused, kept in memory, goes in.
    ExpectStillStored(ScoreDbManager::GetIndexOfBg, 2);
    EXPECT_TRUE(StoreRetry::FinishPending());
    ExpectStillStored(ScoreDbManager::GetHighestScore, 900);
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreFaultTest, AllDbFaults(), DbFaultTestName);

class StoreFolderTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(StoreFolderTest, AFreshInstallInAReadOnlyFolderRefusesEverythingAndLeavesNoFile) {
    ASSERT_EQ(chmod(m_dir.Path().c_str(), 0555), 0);
    Osp::Host::SetHomeFolder(m_dir.Path());
    {
        ScopedUnprivileged user;
        if (!user.Active()) GTEST_SKIP() << "cannot drop root, so nothing is read-only";
        ExpectEveryOperationRefused();
    }
    chmod(m_dir.Path().c_str(), 0700);
    EXPECT_FALSE(PathExists(m_dir.File("Tarvik.Db")));
}

TEST_F(StoreFolderTest, ADataFolderThatCannotBeMadeRefusesEverything) {
    ASSERT_TRUE(WriteFileBytes(m_dir.File("plain"), "x"));
    Osp::Host::SetHomeFolder(m_dir.File("plain") + "/home");
    ExpectEveryOperationRefused();
    EXPECT_EQ(FileBytes(m_dir.File("plain")), "x");
}

TEST_F(StoreFolderTest, AMissingDataFolderIsMadeByTheFirstOperation) {
    Osp::Host::SetHomeFolder(m_dir.File("new/home"));
    EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(80));
    int best = 0;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 80);
}

// Lets the process write files of at most a few bytes, so that SQLite can
// create an empty file but never write its first page.
class ScopedTinyFiles {
public:
    ScopedTinyFiles() {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        m_bActive = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit tiny = m_old;
        tiny.rlim_cur = 64;
        m_bActive = m_bActive && setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~ScopedTinyFiles() {
        if (m_bActive) setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool Active() const { return m_bActive; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_bActive = false;
};

TEST_F(StoreFolderTest, AFileThatCouldNotBeSetUpIsDeletedAndTheNextOperationStartsAfresh) {
    Osp::Host::SetHomeFolder(m_dir.Path());
    {
        ScopedTinyFiles tiny;
        ASSERT_TRUE(tiny.Active());
        int index = 0;
        EXPECT_FALSE(ScoreDbManager::CreateDataBase());
        EXPECT_FALSE(ScoreDbManager::GetIndexOfBg(index));
        EXPECT_EQ(index, 0);
    }
    EXPECT_FALSE(PathExists(m_dir.File("Tarvik.Db")));
    EXPECT_FALSE(PathExists(m_dir.File("Tarvik.Db-journal")));

    EXPECT_TRUE(ScoreDbManager::UpdateIndexOfBg(1));
    int index = 0;
    EXPECT_TRUE(ScoreDbManager::GetIndexOfBg(index));
    EXPECT_EQ(index, 1);
}

// A read that fails is not "no row": inserting then would give the type a
// second row. Here Score is a view whose stored best cannot be computed
// (integer overflow), while inserts through it still land in ScoreRows.
TEST_F(StoreFolderTest, AReadThatFailsNeverLeadsToASecondRow) {
    Osp::Host::SetHomeFolder(m_dir.Path());
    ASSERT_TRUE(ScoreDbManager::CreateDataBase());
    {
        RawDb raw(m_dir.File("Tarvik.Db"));
        ASSERT_TRUE(raw.Exec("DROP TABLE Score"));
        ASSERT_TRUE(raw.Exec("CREATE TABLE ScoreRows (keyId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                             "type INTEGER, value INTEGER)"));
        ASSERT_TRUE(raw.Exec("INSERT INTO ScoreRows(type, value) VALUES (1, 300)"));
        ASSERT_TRUE(raw.Exec("CREATE VIEW Score AS SELECT keyId, type, "
                             "CASE WHEN value = 300 THEN abs(-9223372036854775807 - 1) ELSE value END AS value "
                             "FROM ScoreRows"));
        ASSERT_TRUE(raw.Exec("CREATE TRIGGER add_row INSTEAD OF INSERT ON Score BEGIN "
                             "INSERT INTO ScoreRows(type, value) VALUES (NEW.type, NEW.value); END"));
    }
    int best = 7;
    EXPECT_FALSE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 7);
    EXPECT_FALSE(ScoreDbManager::UpdateHighestScore(500));
    RawDb raw(m_dir.File("Tarvik.Db"));
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM ScoreRows WHERE type = 1"), 1);
}

// An insert the database refuses is a failed write, not a stored value.
TEST_F(StoreFolderTest, ARefusedInsertIsReportedAsAFailure) {
    Osp::Host::SetHomeFolder(m_dir.Path());
    ASSERT_TRUE(ScoreDbManager::CreateDataBase());
    {
        RawDb raw(m_dir.File("Tarvik.Db"));
        ASSERT_TRUE(raw.Exec("CREATE TRIGGER refuse BEFORE INSERT ON Score BEGIN SELECT RAISE(ABORT, 'no'); END"));
    }
    EXPECT_FALSE(ScoreDbManager::UpdateHighestScore(100));
    EXPECT_FALSE(ScoreDbManager::UpdateIndexOfBg(2));
    RawDb raw(m_dir.File("Tarvik.Db"));
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM Score"), 0);
}

// A kill between the creation of the file and that of its table leaves an
// empty database, which must not keep the store from ever working again.
TEST_F(StoreFolderTest, AnEmptyDatabaseLeftByAKillIsSetUpByTheNextOperation) {
    Osp::Host::SetHomeFolder(m_dir.Path());
    ASSERT_TRUE(WriteFileBytes(m_dir.File("Tarvik.Db"), ""));
    int index = 0;
    EXPECT_FALSE(ScoreDbManager::GetIndexOfBg(index));  // no row yet, but a table now
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(ScoreDbManager::UpdateHighestScore(100));
    int best = 0;
    EXPECT_TRUE(ScoreDbManager::GetHighestScore(best));
    EXPECT_EQ(best, 100);
}

// A database without the table Score is not one a kill left: it is someone
// else's, and nothing is added to it.
TEST_F(StoreFolderTest, ADatabaseOfSomethingElseIsLeftAlone) {
    Osp::Host::SetHomeFolder(m_dir.Path());
    ASSERT_TRUE(ScoreDbManager::CreateDataBase());
    {
        RawDb raw(m_dir.File("Tarvik.Db"));
        ASSERT_TRUE(raw.Exec("DROP TABLE Score"));
        ASSERT_TRUE(raw.Exec("CREATE TABLE notes(text TEXT)"));
    }
    const std::string before = FileBytes(m_dir.File("Tarvik.Db"));
    ExpectReadsAndWritesRefused();
    EXPECT_EQ(FileBytes(m_dir.File("Tarvik.Db")), before);
}

// CreateDataBase is public; called on a file that is already there it must
// not take that file for one of its own failures.
TEST_F(StoreFolderTest, CreateDataBaseNeverDeletesAFileThatWasThere) {
    Osp::Host::SetHomeFolder(m_dir.Path());
    ASSERT_TRUE(WriteFileBytes(m_dir.File("Tarvik.Db"), GarbageBytes()));
    EXPECT_FALSE(ScoreDbManager::CreateDataBase());
    EXPECT_EQ(FileBytes(m_dir.File("Tarvik.Db")), GarbageBytes());
}

}  // namespace

namespace {

using namespace tarvik_test;

// A link in the data folder is refused however it points: its target, a
// file outside the folder, is neither created nor changed nor read.
TEST_F(StoreFolderTest, ALinkInPlaceOfTheFileIsRefusedAndItsTargetLeftAlone) {
    TempDir elsewhere;
    const std::string target = elsewhere.File("target.db");
    Osp::Host::SetHomeFolder(elsewhere.Path());
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(450));  // a real store, outside the data folder
    ASSERT_TRUE(std::rename(elsewhere.File("Tarvik.Db").c_str(), target.c_str()) == 0);
    for (bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link to a store");
        const std::string linked = dangling ? elsewhere.File("missing.db") : target;
        Osp::Host::SetHomeFolder(m_dir.Path());
        std::remove(m_dir.File("Tarvik.Db").c_str());
        ASSERT_EQ(symlink(linked.c_str(), m_dir.File("Tarvik.Db").c_str()), 0);
        const std::string before = FileBytes(target);
        ExpectEveryOperationRefused();
        EXPECT_FALSE(PathExists(elsewhere.File("missing.db"))) << "a file was made outside the data folder";
        EXPECT_EQ(FileBytes(target), before);
    }
}

}  // namespace

namespace {

using namespace tarvik_test;

// SQLite opens its journal (or WAL, or shared memory) beside the file; a
// pipe there would block the open for ever, a device would be written to.
// Whatever the odd file, every operation is refused at once with a message,
// and the player's values are there again once it is gone.
TEST_F(StoreFolderTest, ACompanionFileThatIsNoRegularFileIsRefusedAndNothingWaitsOnIt) {
    Osp::Host::SetHomeFolder(m_dir.Path());
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(450));
    ASSERT_TRUE(ScoreDbManager::UpdateIndexOfBg(2));
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        for (bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(suffix) + (fifo ? " as a FIFO" : " as a folder"));
            const std::string odd = m_dir.File("Tarvik.Db") + suffix;
            ASSERT_EQ(fifo ? mkfifo(odd.c_str(), 0600) : mkdir(odd.c_str(), 0700), 0);
            const std::string before = FileBytes(m_dir.File("Tarvik.Db"));
            alarm(20);  // a hang fails the test instead of the whole run
            ::testing::internal::CaptureStderr();
            ExpectReadsAndWritesRefused();
            const std::string said = ::testing::internal::GetCapturedStderr();
            alarm(0);
            EXPECT_NE(said.find(odd + " is not a regular file"), std::string::npos) << said;
            EXPECT_EQ(FileBytes(m_dir.File("Tarvik.Db")), before);
            ASSERT_EQ(fifo ? unlink(odd.c_str()) : rmdir(odd.c_str()), 0);
            ExpectStillStored(ScoreDbManager::GetHighestScore, 450);
            ExpectStillStored(ScoreDbManager::GetIndexOfBg, 2);
        }
    }
}

}  // namespace
