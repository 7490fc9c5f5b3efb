// DbFileStamp: whether a file's committed content can have changed, read
// without opening the database. A stamp is refused whenever only SQLite
// could tell what is committed, and any change of content changes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "DbTestSupport.h"
#include "OspIo.h"
#include "TestSupport.h"

namespace {

using namespace tarvik_test;
using Osp::Base::E_SUCCESS;
using Osp::Host::DbFileStamp;
using Osp::Host::ReadDbFileStamp;

const wchar_t* const kPath = L"/Home/s.db";

// A small committed database at kPath in the current data folder.
bool MakeDatabase() {
    Osp::Io::Database db;
    return db.Construct(kPath, true) == E_SUCCESS && db.ExecuteSql(L"CREATE TABLE t(a INTEGER)", true) == E_SUCCESS &&
           db.ExecuteSql(L"INSERT INTO t(a) VALUES (1)", true) == E_SUCCESS;
}

TEST(StampTest, OnlyAFileAtRestWithNoWriterAroundGetsAStamp) {
    struct Case {
        const char* state;
        bool stamped;
        std::function<bool(const std::string& file)> make;  // false: could not set up
    };
    const Case cases[] = {
        {"a committed database", true, [](const std::string&) { return true; }},
        {"no file", false, [](const std::string& f) { return std::remove(f.c_str()) == 0; }},
        {"garbage bytes", false, [](const std::string& f) { return WriteFileBytes(f, GarbageBytes()); }},
        {"a journal beside it", false, [](const std::string& f) { return WriteFileBytes(f + "-journal", "j"); }},
        {"write-ahead logging", false,
         [](const std::string& f) { return RawDb(f).QueryText("PRAGMA journal_mode = WAL") == "wal"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ScopedHome home;
        const std::string file = home.Dir().File("s.db");
        ASSERT_TRUE(MakeDatabase());
        ASSERT_TRUE(c.make(file));
        DbFileStamp stamp;
        EXPECT_EQ(ReadDbFileStamp(kPath, stamp), c.stamped);
    }
    DbFileStamp stamp;
    EXPECT_FALSE(ReadDbFileStamp(L"/Home/../s.db", stamp));
}

TEST(StampTest, AWriterInAnotherProcessWithholdsTheStamp) {
    ScopedHome home;
    ASSERT_TRUE(MakeDatabase());
    DbFileStamp stamp;
    {
        LockHolderProcess writer(home.Dir().File("s.db"));
        ASSERT_TRUE(writer.Ready());
        EXPECT_FALSE(ReadDbFileStamp(kPath, stamp));
    }
    EXPECT_TRUE(ReadDbFileStamp(kPath, stamp));
}

// Each step is done by another connection; "changes" says whether it
// changes the committed content, which must change the stamp, while reads
// must leave it as it was (or nothing could ever be kept).
TEST(StampTest, EveryChangeOfContentChangesTheStampAndReadsDoNot) {
    struct Step {
        const char* sql;
        bool changes;
    };
    const Step steps[] = {
        {"SELECT a FROM t", false},
        {"UPDATE t SET a = 2", true},
        {"PRAGMA integrity_check", false},
        {"INSERT INTO t(a) VALUES (4)", true},
        {"SELECT count(*) FROM t", false},
        {"DELETE FROM t WHERE a = 4", true},
        {"UPDATE t SET a = 3", true},
    };
    ScopedHome home;
    ASSERT_TRUE(MakeDatabase());
    DbFileStamp before;
    ASSERT_TRUE(ReadDbFileStamp(kPath, before));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sql);
        {
            RawDb raw(home.Dir().File("s.db"));
            ASSERT_TRUE(raw.Exec(s.sql));
        }
        DbFileStamp after;
        ASSERT_TRUE(ReadDbFileStamp(kPath, after));
        EXPECT_EQ(after != before, s.changes);
        before = after;
    }
}

}  // namespace
