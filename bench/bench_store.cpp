// SPDX-License-Identifier: Zlib
// bench_store.cpp: reading the best score from the real SQLite file, which
// the time-up screen does on every frame, against the frame period.
//
// Timed is the read itself: a connection opened on the file, the query run
// and its row read, the connection closed, as ScoreDbManager does on every
// read it cannot answer from what it kept. A kept answer would measure the
// cache, not the read, so the benchmark does not go through it.
#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/records/Stats.h"
#include "bench/Bench.h"
#include "bench/BenchHome.h"
#include "platform/OspIo.h"
#include "store/HistoryDb.h"
#include "store/ScoreDbManager.h"
#include "store/ScoreSql.h"

namespace tarvik_bench {
namespace {

void BM_GetHighestScore(benchmark::State& state) {
    BenchFolders folders;
    if (!folders.Ok() || !ScoreDbManager::UpdateHighestScore(4321)) {
        state.SkipWithError("could not create the score database in a temporary folder");
        return;
    }
    int score = 0;
    if (!ScoreDbManager::GetHighestScore(score) || score != 4321) {
        state.SkipWithError("the stored score did not read back");
        return;
    }
    for (auto _ : state) {
        int best = 0;
        Osp::Io::Database db;
        if (Osp::Base::IsFailed(db.Construct(m_strDBName, false))) {
            state.SkipWithError("the score database did not open");
            return;
        }
        Osp::Io::DbEnumerator* rows = db.QueryN(select_HighestScore_sql);
        if (rows && !Osp::Base::IsFailed(rows->MoveNext())) rows->GetIntAt(2, best);
        delete rows;
        benchmark::DoNotOptimize(best);
    }
}

// --stats on a long history: a million games by default (a file another tool
// or an older version grew); the test suite's brief pass asks for fewer
// through TARVIK_BENCH_STATS_GAMES, since it checks only that it runs.
int HistoryGames() {
    static const int games = [] {
        const char* text = std::getenv("TARVIK_BENCH_STATS_GAMES");
        const int n = text ? std::atoi(text) : 0;
        return n > 0 ? n : 1000000;
    }();
    return games;
}

// The history, written once for both benchmarks that read it: one game
// through the store (which makes the tables, totals and indexes), the rest
// as rows with a spot each, in one transaction.
const BenchFolders* LongHistory() {
    static std::unique_ptr<BenchFolders> folders;
    static bool tried = false;
    if (tried) return folders && folders->Ok() ? folders.get() : nullptr;
    tried = true;
    folders = std::make_unique<BenchFolders>();
    HistoryGame first;
    first.score = 100;
    if (!folders->Ok() || !HistoryDb::AddGame(first, {{3, 9, 4}}, {})) return nullptr;
    Osp::Io::Database db;
    if (Osp::Base::IsFailed(db.Construct(m_strDBName, false)) || Osp::Base::IsFailed(db.BeginTransaction()))
        return nullptr;
    Osp::Io::DbStatement* game = db.CreateStatementN(
        L"INSERT INTO History(dayUtc, timeUtc, seed, court, score, shots, baskets, cleans, longestRun, "
        L"topMultiplier, version, daily, frames) VALUES (20250101, 120000, ?, 1, ?, 40, 20, 5, ?, 2, 10000, ?, 2700)");
    Osp::Io::DbStatement* spot =
        db.CreateStatementN(L"INSERT INTO HistorySpot(gameId, spot, shots, baskets) VALUES (last_insert_rowid(), ?, 40, 20)");
    bool ok = game && spot;
    for (int i = 1; ok && i < HistoryGames(); ++i) {
        game->BindInt(0, i);
        game->BindInt(1, (i * 7919) % 3000);
        game->BindInt(2, i % 13);
        game->BindInt(3, i % 50 == 0 ? 20250101 - i % 40 : 0);
        delete db.ExecuteStatementN(*game);
        spot->BindInt(0, i % kStartSpotCount);
        delete db.ExecuteStatementN(*spot);
        ok = !Osp::Base::IsFailed(db.GetLastResult());
    }
    delete game;
    delete spot;
    if (!ok || Osp::Base::IsFailed(db.CommitTransaction())) return nullptr;
    return folders.get();
}

// What --stats does: the figures of every kept game, from the store.
void BM_StatsLongHistory(benchmark::State& state) {
    if (!LongHistory()) {
        state.SkipWithError("could not write the long history");
        return;
    }
    for (auto _ : state) {
        Stats stats;
        if (!LoadStats(20250101, stats) || stats.games != HistoryGames()) {
            state.SkipWithError("the statistics did not read");
            return;
        }
        benchmark::DoNotOptimize(stats.best);
    }
}

// The yardstick: every game and spot read and summed, as --stats did before.
void BM_StatsEveryGameRead(benchmark::State& state) {
    if (!LongHistory()) {
        state.SkipWithError("could not write the long history");
        return;
    }
    for (auto _ : state) {
        std::vector<HistoryGame> games;
        std::vector<HistorySpot> spots;
        if (!HistoryDb::GetGames(games) || !HistoryDb::GetSpots(spots)) {
            state.SkipWithError("the history did not read");
            return;
        }
        const Stats stats = ComputeStats(games, spots, 20250101);
        benchmark::DoNotOptimize(stats.best);
    }
}

}  // namespace

void RegisterStoreBenchmarks(RatioTable& table) {
    benchmark::RegisterBenchmark("BM_StatsLongHistory", BM_StatsLongHistory)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StatsEveryGameRead", BM_StatsEveryGameRead)->Unit(benchmark::kMillisecond);
    {
        Ratio r;
        r.what = "--stats figures on a long history (1 000 000 games by default)";
        r.figure = "BM_StatsLongHistory";
        r.fixedYardstick = 0.2;
        r.yardstickText = "200 ms budget";
        r.goalText = "<= 1";
        r.met = RatioAtMost(1.0);
        table.Add(r);
    }
    {
        Ratio r;
        r.what = "  the same against reading and summing every game (before)";
        r.figure = "BM_StatsLongHistory";
        r.yardstick = "BM_StatsEveryGameRead";
        r.yardstickText = "every game read";
        table.Add(r);
    }
    benchmark::RegisterBenchmark("BM_GetHighestScore", BM_GetHighestScore)->Unit(benchmark::kMicrosecond);
    Ratio r;
    r.what = "best-score read (open, query, close), uncached, real SQLite file";
    r.figure = "BM_GetHighestScore";
    r.fixedYardstick = kFramePeriodSeconds;
    r.yardstickText = "frame period";
    r.goalText = "<= 0.01";
    r.met = RatioAtMost(0.01);
    table.Add(r);
}

}  // namespace tarvik_bench
