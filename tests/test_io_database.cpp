// SPDX-License-Identifier: Zlib
// Database: opening, creating, Exists and Delete on framework paths, files
// that cannot be used, and the once-only failure messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/OspHost.h"
#include "platform/OspIo.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;
using Osp::Base::E_FILE_NOT_FOUND;
using Osp::Base::E_INVALID_ARG;
using Osp::Base::E_SUCCESS;
using Osp::Base::IsFailed;
using Osp::Base::String;
using Osp::Io::Database;

class DatabaseTest : public ::testing::Test {
protected:
    const String kPath = L"/Home/t.db";
    std::string HostFile() const { return m_home.Dir().File("t.db"); }
    std::string Folder() const { return m_home.Dir().Path(); }

    // A real database with a table t(a) holding 1 and 2.
    void MakeDatabase() {
        Database db;
        ASSERT_EQ(db.Construct(kPath, true), E_SUCCESS);
        ASSERT_EQ(db.ExecuteSql(L"CREATE TABLE t(a INTEGER)", true), E_SUCCESS);
        ASSERT_EQ(db.ExecuteSql(L"INSERT INTO t(a) VALUES (1), (2)", true), E_SUCCESS);
    }

    ScopedHome m_home;
};

TEST_F(DatabaseTest, OpeningWithoutCreateNeverMakesAFile) {
    {
        Database db;
        EXPECT_NE(db.Construct(kPath, false), E_SUCCESS);
    }
    EXPECT_FALSE(PathExists(HostFile()));
    EXPECT_FALSE(Database::Exists(kPath));

    Database db;
    EXPECT_EQ(db.Construct(kPath, true), E_SUCCESS);
    EXPECT_TRUE(Database::Exists(kPath));
    EXPECT_TRUE(PathExists(HostFile()));
}

TEST_F(DatabaseTest, RefusedPathsOpenNothingAndTouchNothing) {
    const wchar_t* refused[] = {L"/t.db", L"t.db", L"/Home/", L"/Home/../t.db", L"/Home/a/../t.db",
                                L"/Home/./t.db", L"/Res/../Home/t.db", L"/home/t.db"};
    for (const wchar_t* path : refused) {
        SCOPED_TRACE(String(path).ToUtf8());
        Database db;
        EXPECT_NE(db.Construct(path, true), E_SUCCESS);
        EXPECT_FALSE(Database::Exists(path));
        EXPECT_EQ(Database::Delete(path), E_INVALID_ARG);
    }
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));
    // A database that never opened runs nothing.
    Database db;
    EXPECT_NE(db.ExecuteSql(L"CREATE TABLE t(a)", true), E_SUCCESS);
}

TEST_F(DatabaseTest, DeleteRemovesTheFileAndAnyJournalBesideIt) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    // A journal left by a crash must not be inherited by the next file of
    // this name: SQLite would play it back into the new file.
    ASSERT_TRUE(WriteFileBytes(HostFile() + "-journal", "stale"));
    ASSERT_TRUE(WriteFileBytes(Folder() + "/other.db", "keep"));

    EXPECT_EQ(Database::Delete(kPath), E_SUCCESS);
    EXPECT_FALSE(Database::Exists(kPath));
    EXPECT_FALSE(PathExists(HostFile() + "-journal"));
    EXPECT_EQ(FileBytes(Folder() + "/other.db"), "keep");
    EXPECT_EQ(Database::Delete(kPath), E_FILE_NOT_FOUND);
}

TEST_F(DatabaseTest, CreateMakesAMissingDataFolder) {
    const std::string nested = Folder() + "/a/b";
    Osp::Host::SetHomeFolder(nested);
    Database db;
    EXPECT_EQ(db.Construct(kPath, true), E_SUCCESS);
    EXPECT_TRUE(PathExists(nested + "/t.db"));
}

TEST_F(DatabaseTest, ADataFolderThatCannotBeMadeFails) {
    // A plain file where a folder of the path should be.
    ASSERT_TRUE(WriteFileBytes(Folder() + "/plain", "x"));
    Osp::Host::SetHomeFolder(Folder() + "/plain/home");
    Database db;
    EXPECT_NE(db.Construct(kPath, true), E_SUCCESS);
    EXPECT_FALSE(Database::Exists(kPath));
    EXPECT_EQ(FileBytes(Folder() + "/plain"), "x");
}

class DatabaseFaultTest : public DatabaseTest, public ::testing::WithParamInterface<DbFault> {};

TEST_P(DatabaseFaultTest, AnUnusableFileFailsToOpenAndKeepsItsBytes) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    DbFaultScene scene(GetParam(), Folder(), HostFile());
    ASSERT_TRUE(scene.Ready());
    const std::string before = FileBytes(HostFile());
    {
        const auto user = UserFor(GetParam());
        if (user && !user->Active()) GTEST_SKIP() << "cannot drop root, so nothing is read-only";
        for (bool create : {false, true}) {
            SCOPED_TRACE(create ? "create" : "open only");
            Database db;
            EXPECT_NE(db.Construct(kPath, create), E_SUCCESS);
        }
    }
    EXPECT_EQ(FileBytes(HostFile()), before);
    EXPECT_TRUE(Database::Exists(kPath));
}

INSTANTIATE_TEST_SUITE_P(Faults, DatabaseFaultTest, AllDbFaults(), DbFaultTestName);

// Whoever holds the lock, the open fails once the busy timeout is over, and
// works once the lock goes.
TEST_F(DatabaseTest, ALockedFileOpensOnceTheLockGoes) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    for (bool otherProcess : {false, true}) {
        SCOPED_TRACE(otherProcess ? "another process" : "another connection of this process");
        {
            std::unique_ptr<RawDb> connection;
            std::unique_ptr<LockHolderProcess> process;
            if (otherProcess) {
                process = std::make_unique<LockHolderProcess>(HostFile());
                ASSERT_TRUE(process->Ready());
            } else {
                connection = std::make_unique<RawDb>(HostFile());
                ASSERT_TRUE(connection->Exec("BEGIN EXCLUSIVE"));
            }
            Database db;
            EXPECT_NE(db.Construct(kPath, false), E_SUCCESS);
        }
        Database db;
        EXPECT_EQ(db.Construct(kPath, false), E_SUCCESS);
    }
}

// Callers retry a failing store on every frame; the message must not repeat.
TEST_F(DatabaseTest, AFailureIsSaidOnceHoweverOftenItHappens) {
    ASSERT_TRUE(WriteFileBytes(HostFile(), GarbageBytes()));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 30; ++i) {
        Database db;
        EXPECT_NE(db.Construct(kPath, false), E_SUCCESS);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("db: ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_NE(said.find(HostFile()), std::string::npos) << said;
}

}  // namespace
