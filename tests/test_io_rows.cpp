// SPDX-License-Identifier: Zlib
// Database queries, statements, enumerators and transactions on a real file.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/OspIo.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;
using Osp::Base::E_INVALID_STATE;
using Osp::Base::E_OUT_OF_RANGE;
using Osp::Base::E_SUCCESS;
using Osp::Base::IsFailed;
using Osp::Base::String;
using Osp::Io::Database;
using Osp::Io::DbEnumerator;
using Osp::Io::DbStatement;

// Exercises the database wrapper against a real SQLite file. SetUp has one connection build the
// four-row table r and close, then opens m_db on the same file. The tests drive m_db through
// direct SQL, queries and prepared statements, and read GetLastResult after calls whose null
// return can mean either failure or simply no rows. RawDb opens the same file as a second
// connection, which shows what was really committed and whether a lock is still held.
class RowsTest : public ::testing::Test {
protected:
    const String kPath = L"/Home/t.db";

    // The file is made by one connection and reopened (without create) by
    // the one under test, as every store operation does.
    void SetUp() override {
        {
            Database maker;
            ASSERT_EQ(maker.Construct(kPath, true), E_SUCCESS);
            // Column b has no declared type, so SQLite stores each value as given and one column
            // can hold integers, NULL and text.
            ASSERT_EQ(maker.ExecuteSql(L"CREATE TABLE r(k INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                       L"a INTEGER, b)",
                                       true),
                      E_SUCCESS);
            // Keys come out as 1 to 4 in this order, and several tests count on that and on the
            // total of four rows. 5000000000 is past the int maximum of 2147483647.
            ASSERT_EQ(maker.ExecuteSql(L"INSERT INTO r(a, b) VALUES (10, 100), (20, NULL), (30, 'text'), "
                                       L"(40, 5000000000)",
                                       true),
                      E_SUCCESS);
        }
        m_db = std::make_unique<Database>();
        ASSERT_EQ(m_db->Construct(kPath, false), E_SUCCESS);
    }

    // Must name the same file as kPath, here as the host path that RawDb opens.
    std::string HostFile() const { return m_home.Dir().File("t.db"); }

    // Column 0 of every row the enumerator still has.
    static std::vector<int> Column0(DbEnumerator& rows) {
        std::vector<int> values;
        // Stops on any result but E_SUCCESS, so an error looks like the end of the rows; callers
        // compare the whole list to catch a short one.
        while (rows.MoveNext() == E_SUCCESS) {
            int v = -1;
            EXPECT_EQ(rows.GetIntAt(0, v), E_SUCCESS);
            values.push_back(v);
        }
        return values;
    }

    // Members are destroyed in reverse order, so m_db closes its connection before m_home goes.
    // Keep m_home declared first.
    ScopedHome m_home;
    std::unique_ptr<Database> m_db;
};

TEST_F(RowsTest, AQueryMatchingNoRowGivesNullAndSaysItDidNotFail) {
    EXPECT_EQ(m_db->QueryN(L"SELECT a FROM r WHERE a = 99"), nullptr);
    EXPECT_EQ(m_db->GetLastResult(), E_SUCCESS);

    // A missing table and a syntax error also give null, which is why the result code has to be
    // checked as well.
    EXPECT_EQ(m_db->QueryN(L"SELECT a FROM missing"), nullptr);
    EXPECT_TRUE(IsFailed(m_db->GetLastResult()));
    EXPECT_EQ(m_db->QueryN(L"SELEKT nonsense"), nullptr);
    EXPECT_TRUE(IsFailed(m_db->GetLastResult()));
}

TEST_F(RowsTest, TheFirstMoveNextLandsOnTheFirstRow) {
    std::unique_ptr<DbEnumerator> rows(m_db->QueryN(L"SELECT a, k FROM r ORDER BY a"));
    ASSERT_NE(rows, nullptr);
    int v = -1;
    EXPECT_EQ(rows->GetIntAt(0, v), E_INVALID_STATE) << "before the first MoveNext there is no row";
    EXPECT_EQ(v, -1);
    // If QueryN had already consumed a row, 10 would be missing from this list.
    EXPECT_EQ(Column0(*rows), (std::vector<int>{10, 20, 30, 40}));
    // Column0 has already run into the end once; asking again reports the end again and leaves no
    // current row to read.
    EXPECT_EQ(rows->MoveNext(), E_OUT_OF_RANGE);
    EXPECT_EQ(rows->GetIntAt(0, v), E_INVALID_STATE);
    EXPECT_EQ(v, -1);
}

TEST_F(RowsTest, GetIntAtWritesOnlyAnIntegerThatFits) {
    std::unique_ptr<DbEnumerator> rows(m_db->QueryN(L"SELECT k, a, b FROM r ORDER BY a"));
    ASSERT_NE(rows, nullptr);
    struct Case {
        int column;
        bool ok;
        int value;
    };
    // One row per line: a plain integer, NULL, text, a value past int.
    const Case perRow[][4] = {
        {{0, true, 1}, {1, true, 10}, {2, true, 100}, {3, false, 0}},
        {{0, true, 2}, {1, true, 20}, {2, false, 0}, {-1, false, 0}},
        {{0, true, 3}, {1, true, 30}, {2, false, 0}, {3, false, 0}},
        {{0, true, 4}, {1, true, 40}, {2, false, 0}, {-1, false, 0}},
    };
    // ORDER BY a makes the rows arrive in the same order as the lines of perRow.
    for (const auto& row : perRow) {
        ASSERT_EQ(rows->MoveNext(), E_SUCCESS);
        for (const Case& c : row) {
            SCOPED_TRACE(::testing::Message() << "row with a=" << row[1].value << ", column " << c.column);
            // A start value that no case expects, so a failed call that wrote 0 or -1 would be
            // noticed.
            int v = INT_MIN + 7;
            EXPECT_EQ(rows->GetIntAt(c.column, v) == E_SUCCESS, c.ok);
            EXPECT_EQ(v, c.ok ? c.value : INT_MIN + 7);
        }
    }
}

TEST_F(RowsTest, AnUnboundKeyIsAssignedByTheDatabase) {
    // Indexes start at 0, so the valid ones are 0 to 2. Index 0, the key, stays unbound; SQLite
    // reads that as NULL and assigns the next key.
    std::unique_ptr<DbStatement> insert(m_db->CreateStatementN(L"INSERT INTO r(k, a, b) VALUES (?, ?, ?)"));
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->BindInt(1, 50), E_SUCCESS);
    EXPECT_EQ(insert->BindInt(2, 500), E_SUCCESS);
    EXPECT_EQ(insert->BindInt(3, 1), E_OUT_OF_RANGE);
    EXPECT_EQ(insert->BindInt(-1, 1), E_OUT_OF_RANGE);

    EXPECT_EQ(m_db->ExecuteStatementN(*insert), nullptr) << "an insert gives no rows";
    EXPECT_EQ(m_db->GetLastResult(), E_SUCCESS);
    // Bindings stay for the next run.
    EXPECT_EQ(insert->BindInt(1, 60), E_SUCCESS);
    EXPECT_EQ(m_db->ExecuteStatementN(*insert), nullptr);
    EXPECT_EQ(m_db->GetLastResult(), E_SUCCESS);

    // Finds both new rows only if the 500 bound once was used by both runs. Sorted by a, 50 has
    // key 5 and 60 has key 6.
    std::unique_ptr<DbEnumerator> keys(m_db->QueryN(L"SELECT k FROM r WHERE b = 500 ORDER BY a"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(Column0(*keys), (std::vector<int>{5, 6}));
}

TEST_F(RowsTest, AFailedStatementRunSaysSo) {
    // Key 1 is taken.
    std::unique_ptr<DbStatement> dup(m_db->CreateStatementN(L"INSERT INTO r(k, a) VALUES (?, ?)"));
    ASSERT_NE(dup, nullptr);
    dup->BindInt(0, 1);
    dup->BindInt(1, 77);
    EXPECT_EQ(m_db->ExecuteStatementN(*dup), nullptr);
    EXPECT_TRUE(IsFailed(m_db->GetLastResult()));
    // Here the failure comes when the statement is prepared, before any run.
    EXPECT_EQ(m_db->CreateStatementN(L"INSERT INTO missing VALUES (?)"), nullptr);
    EXPECT_TRUE(IsFailed(m_db->GetLastResult()));
}

TEST_F(RowsTest, AStatementRunGivesItsRowsAndARerunMakesTheOldRowsStale) {
    std::unique_ptr<DbStatement> select(m_db->CreateStatementN(L"SELECT a FROM r WHERE a >= ? ORDER BY a"));
    ASSERT_NE(select, nullptr);
    select->BindInt(0, 25);
    std::unique_ptr<DbEnumerator> first(m_db->ExecuteStatementN(*select));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->MoveNext(), E_SUCCESS);

    // The first run matched 30 and 40 and stands on 30, so it still had a row to give.
    // E_INVALID_STATE below therefore means stale, not finished.
    select->BindInt(0, 40);
    std::unique_ptr<DbEnumerator> second(m_db->ExecuteStatementN(*select));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->MoveNext(), E_INVALID_STATE);
    EXPECT_EQ(Column0(*second), (std::vector<int>{40}));
}

TEST_F(RowsTest, OnlyOneStatementRunsPerExecuteSql) {
    EXPECT_NE(m_db->ExecuteSql(L"INSERT INTO r(a) VALUES (1); DROP TABLE r", true), E_SUCCESS);
    RawDb raw(HostFile());
    // Still 4: the INSERT before the semicolon was not kept either.
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM r"), 4);
    EXPECT_EQ(m_db->ExecuteSql(L"INSERT INTO r(a) VALUES (1);  ", true), E_SUCCESS) << "a closing ';' is fine";
}

TEST_F(RowsTest, TransactionsCommitOrVanish) {
    enum End { kClose, kCommit, kRollback };
    struct Case {
        const char* name;
        bool begin;
        // Passed to ExecuteSql. Inside an explicit transaction it does not commit: "begin,
        // database closed" passes true and still ends with 4 rows.
        bool autoCommit;
        End end;
        long long rowsAfter;
    };
    const Case cases[] = {
        {"begin, commit", true, true, kCommit, 5},
        {"begin, database closed", true, true, kClose, 4},
        {"begin, rollback", true, true, kRollback, 4},
        {"autocommit alone", false, true, kClose, 5},
        {"no autocommit, database closed", false, false, kClose, 4},
        {"no autocommit, commit", false, false, kCommit, 5},
    };
    // Closes the fixture's connection so that each case works on the file through its own.
    m_db.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Database db;
            ASSERT_EQ(db.Construct(kPath, false), E_SUCCESS);
            if (c.begin) {
                EXPECT_EQ(db.BeginTransaction(), E_SUCCESS);
            }
            EXPECT_EQ(db.ExecuteSql(L"INSERT INTO r(a) VALUES (50)", c.autoCommit), E_SUCCESS);
            if (c.end == kCommit) {
                EXPECT_EQ(db.CommitTransaction(), E_SUCCESS);
            } else if (c.end == kRollback) {
                EXPECT_EQ(db.RollbackTransaction(), E_SUCCESS);
            }
        }
        // Opened after db is destroyed, so it counts what outlived the connection.
        RawDb raw(HostFile());
        EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM r"), c.rowsAfter);
        // Back to four rows, or the next case would start from the wrong count.
        raw.Exec("DELETE FROM r WHERE a = 50");
    }
    Database db;
    ASSERT_EQ(db.Construct(kPath, false), E_SUCCESS);
    EXPECT_NE(db.CommitTransaction(), E_SUCCESS) << "nothing to commit";
    EXPECT_EQ(db.BeginTransaction(), E_SUCCESS);
    EXPECT_NE(db.BeginTransaction(), E_SUCCESS) << "no nesting";
}

TEST_F(RowsTest, RowsOutlivingTheirDatabaseHoldNoLockAndServeNothing) {
    ASSERT_EQ(m_db->BeginTransaction(), E_SUCCESS);
    ASSERT_EQ(m_db->ExecuteSql(L"INSERT INTO r(a) VALUES (77)", true), E_SUCCESS);
    std::unique_ptr<DbEnumerator> rows(m_db->QueryN(L"SELECT a FROM r"));
    std::unique_ptr<DbStatement> statement(m_db->CreateStatementN(L"SELECT a FROM r"));
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(statement, nullptr);
    ASSERT_EQ(rows->MoveNext(), E_SUCCESS);
    // Destroys the database inside an open transaction while an enumerator on a row and a
    // statement still exist.
    m_db.reset();

    // The uncommitted insert is gone, and with the locks gone another
    // connection can write at once.
    RawDb raw(HostFile());
    EXPECT_TRUE(raw.Exec("INSERT INTO r(a) VALUES (99)"));
    EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM r WHERE a = 77"), 0);
    int v = -1;
    EXPECT_EQ(rows->MoveNext(), E_INVALID_STATE);
    EXPECT_EQ(rows->GetIntAt(0, v), E_INVALID_STATE);
    // This statement has no placeholder, yet the answer is E_INVALID_STATE rather than
    // E_OUT_OF_RANGE: the lost database is what gets reported.
    EXPECT_EQ(statement->BindInt(0, 1), E_INVALID_STATE);
    EXPECT_EQ(v, -1);
}

TEST_F(RowsTest, DeletingRowsEarlyLetsAnotherConnectionWrite) {
    // A raw pointer, since the moment of deletion is what is tested. The lock is held before any
    // MoveNext.
    DbEnumerator* rows = m_db->QueryN(L"SELECT a FROM r");
    ASSERT_NE(rows, nullptr);
    RawDb raw(HostFile());
    EXPECT_FALSE(raw.Exec("INSERT INTO r(a) VALUES (99)")) << "the open read holds a shared lock";
    delete rows;
    EXPECT_TRUE(raw.Exec("INSERT INTO r(a) VALUES (99)"));
}

}  // namespace
