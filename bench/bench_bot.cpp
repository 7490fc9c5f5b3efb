// SPDX-License-Identifier: Zlib
// bench_bot.cpp: the demo bot over 20 seeded games, each played from the
// first frame through the touch handlers (to the time-up screen, or for 3000
// frames when clean baskets keep the clock going), on the
// committed art with a virtual clock, as a headless run plays it. What it
// reports: the share of its shots that scored, the share that scored clean,
// the spots it scored from, and the CPU time of its decisions (each one
// timed alone, on the thread's CPU clock) against the frame period.
//
// A shot counts as scored when its ball makes a basket, on the play screen
// or after the time ran out. The game does not say which ball scored, so a
// frame in which a basket sound starts is matched to the balls whose box
// holds the lower gate point with their gates just cleared.
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Bench.h"
#include "BenchHome.h"
#include "BotPlayer.h"
#include "OspGraphics.h"
#include "OspMedia.h"
#include "OspSystem.h"
#include "TarvikGame.h"

namespace tarvik_bench {
namespace {

// Twenty games by default; the test suite's one brief pass over every
// benchmark asks for fewer through TARVIK_BENCH_BOT_GAMES, since it checks
// only that the benchmark runs.
int Games() {
    static const int games = [] {
        const char* text = std::getenv("TARVIK_BENCH_BOT_GAMES");
        const int n = text ? std::atoi(text) : 0;
        return n > 0 ? n : 20;
    }();
    return games;
}
constexpr long long kFramePeriodMs = 34;
// A game's first 102 s at most: every clean basket gives 8 s back, and the
// bot scores clean often enough to keep a game going for ever.
constexpr int kMaxFrames = 3000;
// Frames played on after the time-up, for the last shots to land.
constexpr int kFramesAfterTimeUp = 150;

struct Heard {
    int baskets = 0;
    int cleans = 0;
};
Heard g_heard;
void CountBaskets(const std::string& path) {
    if (path == "/Res/GoBasket.mp3") ++g_heard.baskets;
    if (path == "/Res/clean.wav") ++g_heard.cleans;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Tally {
    int shots = 0;
    int scored = 0;
    int clean = 0;
    std::set<std::pair<int, int>> spotsScored;
    std::vector<double> decisions;  // CPU seconds each
    std::string error;
};

// The balls whose box holds the lower gate point with both gates clear:
// the ones that may just have scored.
std::vector<BOB*> AtLowerGate(TarvikGame& game) {
    std::vector<BOB*> found;
    for (int i = 0; i < game.m_ballList.GetCount(); ++i) {
        BOB* b = static_cast<BOB*>(game.m_ballList.GetAt(i));
        const int left = static_cast<int>(b->x - static_cast<float>(b->width / 2));
        const int top = static_cast<int>(b->y - static_cast<float>(b->height / 2));
        if (PtInRect(57, 101, left, top, b->width, b->height) && !b->userInt[BALL_UPPER_GATE] &&
            !b->userInt[BALL_LOWER_GATE])
            found.push_back(b);
    }
    return found;
}

void PlayGame(unsigned int seed, Tally& tally) {
    BenchFolders folders;
    Osp::Host::UseVirtualClock(1000);
    Osp::Graphics::Canvas canvas;
    if (!folders.Ok() || canvas.Construct(Osp::Graphics::Rectangle(0, 0, kScreenWidth, kScreenHeight)) !=
                             Osp::Base::E_SUCCESS) {
        tally.error = "no canvas or temporary folder";
        return;
    }
    pDestCanvas = &canvas;
    auto game = std::make_unique<TarvikGame>();
    if (!game->Game_Init(seed)) {
        tally.error = "Game_Init failed (is the art in " TARVIK_TEST_RES "?)";
        return;
    }
    bot::BotPlayer player(seed);
    std::vector<std::pair<int, int>> spotOf;  // by serial: the spot the shot left from
    std::set<int> scoredSerials;
    int afterTimeUp = 0;
    for (int frame = 0; frame < kMaxFrames && afterTimeUp < kFramesAfterTimeUp; ++frame) {
        const int searches = player.Searches();
        const std::pair<int, int> spot{static_cast<int>(game->m_ballStart.x), static_cast<int>(game->m_ballStart.y)};
        std::vector<bot::Touch> touches;
        const double before = ThreadCpuSeconds();
        player.BeforeFrame(*game, touches);
        const double spent = ThreadCpuSeconds() - before;
        if (player.Searches() != searches) tally.decisions.push_back(spent);
        for (const bot::Touch& t : touches) {
            if (t.kind == bot::Touch::kPress) game->TouchPressed(t.x, t.y);
            else if (t.kind == bot::Touch::kMove) game->TouchMoved(t.x, t.y);
            else game->TouchReleased(t.x, t.y);
        }
        while (static_cast<int>(spotOf.size()) < game->m_nShotCount) spotOf.push_back(spot);

        g_heard = Heard{};
        Osp::Host::AdvanceVirtualClock(kFramePeriodMs);
        pDestCanvas = &canvas;
        game->Game_Main();
        int baskets = g_heard.baskets + g_heard.cleans;
        for (BOB* b : AtLowerGate(*game)) {
            if (baskets == 0) break;
            const int serial = b->userInt[BALL_SERIAL];
            --baskets;
            if (!scoredSerials.insert(serial).second) continue;
            ++tally.scored;
            tally.clean += b->userInt[BALL_TOUCHED] == 0;
            if (serial < static_cast<int>(spotOf.size())) tally.spotsScored.insert(spotOf[static_cast<std::size_t>(serial)]);
        }
        if (game->m_nGameState != GAME_STATE_PLAY) ++afterTimeUp;
    }
    tally.shots += game->m_nShotCount;
    game.reset();
    pDestCanvas = nullptr;
    Osp::Host::UseRealClock();
}

void BM_BotGames(benchmark::State& state) {
    Osp::Host::SetPlayObserver(&CountBaskets);
    Tally tally;
    for (auto _ : state) {
        tally = Tally{};
        for (int g = 0; g < Games() && tally.error.empty(); ++g) PlayGame(static_cast<unsigned int>(g + 1), tally);
        std::vector<double> sorted = tally.decisions;
        std::sort(sorted.begin(), sorted.end());
        const double p99 = sorted.empty() ? 0.0 : sorted[(sorted.size() * 99) / 100];
        state.SetIterationTime(p99);
        if (!sorted.empty()) {
            state.counters["decision_p50_us"] = sorted[sorted.size() / 2] * 1e6;
            state.counters["decision_max_us"] = sorted.back() * 1e6;
        }
    }
    Osp::Host::SetPlayObserver(nullptr);
    if (!tally.error.empty()) {
        state.SkipWithError(tally.error.c_str());
        return;
    }
    state.counters["shots"] = tally.shots;
    state.counters["decisions"] = static_cast<double>(tally.decisions.size());
    state.counters["score_pct"] = tally.shots ? 100.0 * tally.scored / tally.shots : 0.0;
    state.counters["clean_pct"] = tally.shots ? 100.0 * tally.clean / tally.shots : 0.0;
    state.counters["spots"] = static_cast<double>(tally.spotsScored.size());
}

}  // namespace

void RegisterBotBenchmarks(RatioTable& table) {
    // Twenty whole games take seconds and give the same figures every time
    // but the CPU times: one pass is enough.
    benchmark::RegisterBenchmark("BM_BotGames", BM_BotGames)
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);

    Ratio r;
    r.what = "bot decision, 99th percentile over the games played (2 ms)";
    r.figure = "BM_BotGames";
    r.fixedYardstick = kFramePeriodSeconds;
    r.yardstickText = "frame period";
    r.goalText = "<= 0.0588";
    r.met = RatioAtMost(0.002 / kFramePeriodSeconds);
    table.Add(r);

    table.AddNote([](const Results& results) {
        const double shots = results.Counter("BM_BotGames", "shots");
        if (shots <= 0) return std::string();
        const double score = results.Counter("BM_BotGames", "score_pct");
        const double clean = results.Counter("BM_BotGames", "clean_pct");
        const double spots = results.Counter("BM_BotGames", "spots");
        char text[400];
        std::snprintf(text, sizeof text,
                      "Bot over %d games, %.0f shots: %.1f %% scored (goal >= 70: %s), %.1f %% clean (goal >= 15: %s), "
                      "scored from %.0f of 19 spots (goal 19: %s); decisions p50 %.0f us, max %.0f us.",
                      Games(), shots, score, score >= 70.0 ? "met" : "NOT MET", clean, clean >= 15.0 ? "met" : "NOT MET",
                      spots, spots >= 19.0 ? "met" : "NOT MET", results.Counter("BM_BotGames", "decision_p50_us"),
                      results.Counter("BM_BotGames", "decision_max_us"));
        return std::string(text);
    });
}

}  // namespace tarvik_bench
