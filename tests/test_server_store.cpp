// SPDX-License-Identifier: Zlib
// The board's store on a real SQLite file, behind a seam that makes one
// commit go wrong as a database can: refused with its transaction still
// open, or done with its answer lost on the way back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "server/Db.h"
#include "server/Store.h"
#include "tests/TestSupport.h"

namespace {

enum class CommitFault { None, Refused, AnswerLost };

// Passes every statement to the real database, except the next commit when
// a fault is set: Refused does not run it (SQLite's answer to a busy or full
// file, which leaves the transaction open); AnswerLost runs it and then
// reports the connection lost, as when the link breaks after the commit.
class FaultyDb : public Db {
public:
    explicit FaultyDb(std::unique_ptr<Db> inner) : m_inner(std::move(inner)) {}
    CommitFault next = CommitFault::None;
    // Runs once, right after the next statement of this name: another
    // request's work landing between two statements of one.
    std::string between;
    std::function<void()> meanwhile;

    bool Migrate(std::string& error) override { return m_inner->Migrate(error); }
    const char* Name() const override { return "faulty"; }
    std::unique_ptr<DbSession> Open(std::string& error) override {
        auto session = m_inner->Open(error);
        if (!session) return nullptr;
        return std::make_unique<Session>(*this, std::move(session));
    }

private:
    class Session : public DbSession {
    public:
        Session(FaultyDb& db, std::unique_ptr<DbSession> inner) : m_db(db), m_inner(std::move(inner)) {}
        DbResult Run(const std::string& name, const std::vector<std::string>& params) override {
            if (name == m_db.between && m_db.meanwhile) {
                const DbResult r = m_inner->Run(name, params);
                auto meanwhile = std::move(m_db.meanwhile);
                m_db.meanwhile = nullptr;
                meanwhile();
                return r;
            }
            if (name != "commit" || m_db.next == CommitFault::None) return m_inner->Run(name, params);
            const CommitFault fault = m_db.next;
            m_db.next = CommitFault::None;
            DbResult r;
            if (fault == CommitFault::AnswerLost) {
                r = m_inner->Run(name, params);
                r.status = DbStatus::Lost;
                r.error = "the connection was lost";
            } else {
                r.status = DbStatus::Failed;
                r.error = "database is locked";
            }
            return r;
        }

    private:
        FaultyDb& m_db;
        std::unique_ptr<DbSession> m_inner;
    };

    std::unique_ptr<Db> m_inner;
};

struct Board {
    tarvik_test::TempDir dir;
    std::unique_ptr<FaultyDb> db;
    std::unique_ptr<Store> store;

    // connections 1: whatever a failure leaves on it, the next call meets.
    explicit Board(int connections = 1) {
        std::string error;
        auto sqlite = OpenSqliteDb(dir.File("board.db"), connections, error);
        EXPECT_TRUE(sqlite) << error;
        db = std::make_unique<FaultyDb>(std::move(sqlite));
        EXPECT_TRUE(db->Migrate(error)) << error;
        store = std::make_unique<Store>(*db);
    }
};

TEST(ServerStore, ARefusedCommitLeavesTheDatabaseWritable) {
    Board b;
    Player ann;
    ASSERT_EQ(b.store->CreatePlayer("Ann", "hash-ann", 1, ann), StoreStatus::Ok);
    b.db->next = CommitFault::Refused;
    EXPECT_EQ(b.store->Rename(ann.id, "Ann B"), StoreStatus::Unavailable);
    // The refused write is undone, and the next ones go through.
    Player bo;
    EXPECT_EQ(b.store->CreatePlayer("Bo", "hash-bo", 2, bo), StoreStatus::Ok);
    Player found;
    ASSERT_EQ(b.store->FindPlayer("hash-ann", found), StoreStatus::Ok);
    EXPECT_EQ(found.name, "Ann");
}

TEST(ServerStore, ADailyRunWhoseCommitLostItsAnswerIsFoundAgainStillRanked) {
    Board b;
    Player ann;
    ASSERT_EQ(b.store->CreatePlayer("Ann", "hash-ann", 1, ann), StoreStatus::Ok);
    b.db->next = CommitFault::AnswerLost;
    ::Run run;
    ASSERT_EQ(b.store->CreateRun(ann.id, "daily", 77, "2027-01-02", 5000, run), StoreStatus::Ok);
    EXPECT_TRUE(run.ranked) << "the player's first daily run of the day is the ranked one";
    ::Run kept;
    ASSERT_EQ(b.store->FindRun(run.id, kept), StoreStatus::Ok);
    EXPECT_TRUE(kept.ranked);
    EXPECT_EQ(kept.seed, 77u);
    // Only one run was issued: the next one is the second.
    ::Run next;
    ASSERT_EQ(b.store->CreateRun(ann.id, "open", 78, "2027-01-02", 6000, next), StoreStatus::Ok);
    EXPECT_EQ(next.id, run.id + 1);
}

TEST(ServerStore, ABoardPageIsReadAsOneStateWhileGamesArrive) {
    Board b(2);
    const std::string day = "2027-01-02";
    auto play = [&](const std::string& name, int score, long long at) {
        Player p;
        ASSERT_EQ(b.store->CreatePlayer(name, "hash-" + name, at, p), StoreStatus::Ok);
        ::Run run;
        ASSERT_EQ(b.store->CreateRun(p.id, "daily", 77, day, at, run), StoreStatus::Ok);
        Submitted placed;
        ASSERT_EQ(b.store->Submit(run, "replay of " + name, score, at + 1, placed), StoreStatus::Ok);
    };
    play("Ann", 300, 10);
    play("Bo", 200, 20);
    // A better game lands on the other connection after the page's first read.
    b.db->between = "count_of";
    b.db->meanwhile = [&] { play("Cy", 900, 30); };
    BoardPage page;
    ASSERT_EQ(b.store->Board(Store::DailyKey(day), 10, 0, page), StoreStatus::Ok);
    EXPECT_FALSE(b.db->meanwhile) << "the other game did land during the read";
    ASSERT_EQ(page.entries.size(), size_t(page.of)) << "the count and the rows are of one state";
    for (size_t i = 0; i < page.entries.size(); ++i) EXPECT_EQ(page.entries[i].rank, static_cast<long long>(i + 1));
    // The next read sees it.
    ASSERT_EQ(b.store->Board(Store::DailyKey(day), 10, 0, page), StoreStatus::Ok);
    EXPECT_EQ(page.of, 3);
    ASSERT_EQ(page.entries.size(), 3u);
    EXPECT_EQ(page.entries[0].name, "Cy");
}

}  // namespace
