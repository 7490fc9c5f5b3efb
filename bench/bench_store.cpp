// SPDX-License-Identifier: Zlib
// bench_store.cpp: reading the best score from the real SQLite file, which
// the time-up screen does on every frame, against the frame period.
//
// Timed is the read itself: a connection opened on the file, the query run
// and its row read, the connection closed, as ScoreDbManager does on every
// read it cannot answer from what it kept. A kept answer would measure the
// cache, not the read, so the benchmark does not go through it.
#include "Bench.h"
#include "BenchHome.h"
#include "OspIo.h"
#include "ScoreDbManager.h"
#include "ScoreSql.h"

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

}  // namespace

void RegisterStoreBenchmarks(RatioTable& table) {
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
