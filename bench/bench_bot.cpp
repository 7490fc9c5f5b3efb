// SPDX-License-Identifier: Zlib
// bench_bot.cpp: the demo bot over 20 seeded games, each played from the
// first frame through the touch handlers to its time-up and a little beyond
// (for the last shots to land), on the committed art with a virtual clock,
// as a headless run plays it. What it reports, each against its goal:
//   - every game reaches the time-up within 200 s of game time;
//   - shots scored (55-75 %) and scored clean (5-15 %);
//   - misses that look near (out off the rim or board, or a lob just short),
//     judged on each ball's real flight;
//   - balls in flight at once (at most 2) and the interval from one shot to
//     the next (1.2-2.5 s);
//   - the largest CPU time the bot spent in one frame (on the thread's CPU
//     clock), against the 34 ms period (0.5 ms);
//   - the search's own strength: a clean basket found when one is wanted.
//
// Shots, baskets, contacts and the time-up are counted from the game's own
// events; a shot counts as scored when its ball makes a basket, on the play
// screen or after the time ran out, and as clean when that first basket is.
// The balls' paths (for the near misses) are read through the game's view.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/BenchHome.h"
#include "bot/BotPlayer.h"
#include "bot/ShotSearch.h"
#include "game/GameEvents.h"
#include "game/GameView.h"
#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "platform/OspSystem.h"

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
// The longest a game may take to its time-up, and the frames played before
// giving up on one that does not get there.
constexpr double kLongestGameSeconds = 200.0;
constexpr int kMaxFrames = static_cast<int>(kLongestGameSeconds * 1000.0 / kFramePeriodMs) + 1;
// Each game is played this many times; each frame's bot time is the least.
constexpr int kPlays = 3;
// Frames played on after the time-up, for the last shots to land.
constexpr int kFramesAfterTimeUp = 150;
// Goals.
constexpr double kFewestScoredPct = 55.0, kMostScoredPct = 75.0;
constexpr double kFewestCleanPct = 5.0, kMostCleanPct = 15.0;
constexpr double kFewestNearMissPct = 80.0;
constexpr double kShortestInterval = 1.2, kLongestInterval = 2.5;
constexpr int kMostInFlight = 2;
constexpr double kMostFrameSeconds = 0.0005;
// Of the searches that want a clean basket, the share that finds one: the
// share of clean baskets the bot had to reach when it wanted one every shot.
constexpr double kFewestCleanFoundPct = 15.0;
// The middle of the hoop and the rim tip, as the search judges misses.
constexpr float kHoopX = 57.0f, kHoopY = 93.0f, kRimTipX = 68.0f;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One ball's real flight, watched frame by frame, judged as the search
// judges a lone flight.
struct Watched {
    Watched() { flight.missDistance = 1e9f; }
    bot::LoneFlight flight;
    bool seen = false;
    float lastY = 0.0f;
    bool fellThrough = false;
    int spot = 0;
};

struct Tally {
    int games = 0;
    int shots = 0;
    int scored = 0;
    int clean = 0;
    int misses = 0;
    int nearMisses = 0;
    int gamesEnded = 0;       // reached the time-up within the limit
    double longestGame = 0;   // seconds of game time to the time-up, the longest
    double shortestGame = 1e9;
    int mostInFlight = 0;
    double inFlightFrames = 0, playFrames = 0;  // for the mean balls in flight
    std::vector<double> intervals;              // seconds from one shot to the next
    double longestFrame = 0;                    // CPU seconds the bot spent in one frame
    std::vector<double> frames;                 // CPU seconds the bot spent in each frame that it thought in
    double botSeconds = 0;
    int botFrames = 0;
    int cleanWanted = 0, cleanFound = 0;  // in play: shots meant clean, and found so by the search
    std::set<int> spotsScored;
    std::string error;
};

// The game's events for one game: what each shot did, by its serial.
class Ledger : public GameEvents {
public:
    std::map<int, Watched> shots;
    int timeUps = 0;

    void OnShot(const GameShot& shot) override { shots[shot.serial].spot = shot.spot; }
    void OnContact(int serial, GameContact what, int) override {
        Watched& w = shots[serial];
        if ((what == GameContact::kRim || what == GameContact::kBoard) && !w.flight.scores) w.flight.touched = true;
    }
    void OnBasket(const GameBasket& basket) override {
        Watched& w = shots[basket.serial];
        if (w.flight.scores) return;
        w.flight.scores = true;
        w.flight.clean = basket.clean;
    }
    void OnTimeUp(int) override { ++timeUps; }

    // After each frame: where each ball flying now passed, for the misses.
    void Watch(const GameView& view) {
        for (int i = 0; i < view.BallCount(); ++i) {
            const GameBall b = view.BallAt(i);
            Watched& w = shots[b.serial];
            if (b.vy > 0.0f && !w.flight.scores) {
                const float dx = b.x - kHoopX, dy = b.y - kHoopY;
                w.flight.missDistance = std::min(w.flight.missDistance, std::sqrt(dx * dx + dy * dy));
            }
            if (!w.fellThrough && w.seen && w.lastY < kHoopY && b.y >= kHoopY) {
                w.fellThrough = true;
                w.flight.shortBy = b.x - kRimTipX;
            }
            w.lastY = b.y;
            w.seen = true;
        }
    }
};

// times: the bot's CPU time in each frame of this game, the least of every
// play of it so far (the game and the bot play the same frames every time).
void PlayGame(unsigned int seed, Tally& tally, std::vector<double>& times) {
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
    Ledger ledger;
    game->SetEvents(&ledger);
    const GameView view(*game);
    bot::BotPlayer player(seed);
    int timeUpFrame = -1, lastShotFrame = -1, frame = 0;
    for (; frame < kMaxFrames && (timeUpFrame < 0 || frame < timeUpFrame + kFramesAfterTimeUp); ++frame) {
        const int shots = view.ShotCount();
        std::vector<bot::Touch> touches;
        const double before = ThreadCpuSeconds();
        player.BeforeFrame(*game, touches);
        const double spent = ThreadCpuSeconds() - before;
        if (static_cast<std::size_t>(frame) < times.size())
            times[static_cast<std::size_t>(frame)] = std::min(times[static_cast<std::size_t>(frame)], spent);
        else
            times.push_back(spent);
        for (const bot::Touch& t : touches) {
            if (t.kind == bot::Touch::kPress) game->TouchPressed(t.x, t.y);
            else if (t.kind == bot::Touch::kMove) game->TouchMoved(t.x, t.y);
            else game->TouchReleased(t.x, t.y);
        }
        if (view.ShotCount() > shots) {
            if (lastShotFrame >= 0 && timeUpFrame < 0)
                tally.intervals.push_back(static_cast<double>((frame - lastShotFrame) * kFramePeriodMs) / 1000.0);
            lastShotFrame = frame;
            if (player.LastIntent() == bot::Intent::kClean) {
                ++tally.cleanWanted;
                tally.cleanFound += player.LastChoice().flight.scores && player.LastChoice().flight.clean;
            }
        }

        Osp::Host::AdvanceVirtualClock(kFramePeriodMs);
        pDestCanvas = &canvas;
        game->Game_Main();
        ledger.Watch(view);
        const int inFlight = view.BallCount();
        tally.mostInFlight = std::max(tally.mostInFlight, inFlight);
        if (timeUpFrame < 0) {
            tally.inFlightFrames += inFlight;
            tally.playFrames += 1;
        }
        if (timeUpFrame < 0 && ledger.timeUps > 0) timeUpFrame = frame + 1;
    }
    game->SetEvents(nullptr);
    ++tally.games;
    for (const auto& entry : ledger.shots) {
        const bot::LoneFlight& f = entry.second.flight;
        ++tally.shots;
        if (f.scores) {
            tally.spotsScored.insert(entry.second.spot);
            ++tally.scored;
            tally.clean += f.clean;
        } else {
            ++tally.misses;
            tally.nearMisses += bot::IsNearMiss(f);
        }
    }
    if (timeUpFrame >= 0) {
        const double seconds = static_cast<double>(timeUpFrame * kFramePeriodMs) / 1000.0;
        tally.gamesEnded += seconds <= kLongestGameSeconds;
        tally.longestGame = std::max(tally.longestGame, seconds);
        tally.shortestGame = std::min(tally.shortestGame, seconds);
    } else {
        tally.longestGame = std::max(tally.longestGame, static_cast<double>(frame * kFramePeriodMs) / 1000.0);
    }
    game.reset();
    pDestCanvas = nullptr;
    Osp::Host::UseRealClock();
}

void BM_BotDemoGames(benchmark::State& state) {
    Tally tally;
    for (auto _ : state) {
        // The figures from the first play; each frame's time from the least
        // of three, so that a moment the machine took elsewhere (an
        // interrupt, a page fault counted on the thread) is not taken for
        // the bot's own cost.
        std::vector<std::vector<double>> times(static_cast<std::size_t>(Games()));
        for (int play = 0; play < kPlays && tally.error.empty(); ++play) {
            Tally scratch;
            for (int g = 0; g < Games() && tally.error.empty(); ++g)
                PlayGame(static_cast<unsigned int>(g + 1), play == 0 ? tally : scratch, times[static_cast<std::size_t>(g)]);
            if (play > 0 && scratch.shots != tally.shots) tally.error = "the games played differently the second time";
            if (!scratch.error.empty()) tally.error = scratch.error;
        }
        for (const std::vector<double>& game : times)
            for (double spent : game) {
                tally.longestFrame = std::max(tally.longestFrame, spent);
                if (spent > 2e-6) tally.frames.push_back(spent);
                tally.botSeconds += spent;
                ++tally.botFrames;
            }
        state.SetIterationTime(tally.longestFrame);
    }
    if (!tally.error.empty()) {
        state.SkipWithError(tally.error.c_str());
        return;
    }
    std::vector<double> intervals = tally.intervals;
    std::sort(intervals.begin(), intervals.end());
    int inside = 0;
    for (double s : intervals) inside += s >= kShortestInterval - 1e-9 && s <= kLongestInterval + 1e-9;
    const double shots = tally.shots;
    state.counters["games"] = tally.games;
    state.counters["games_ended"] = tally.gamesEnded;
    state.counters["longest_game_s"] = tally.longestGame;
    state.counters["shortest_game_s"] = tally.shortestGame;
    state.counters["shots"] = shots;
    state.counters["scored_pct"] = shots ? 100.0 * tally.scored / shots : 0.0;
    state.counters["clean_pct"] = shots ? 100.0 * tally.clean / shots : 0.0;
    state.counters["near_miss_pct"] = tally.misses ? 100.0 * tally.nearMisses / tally.misses : 0.0;
    state.counters["most_in_flight"] = tally.mostInFlight;
    state.counters["mean_in_flight"] = tally.playFrames ? tally.inFlightFrames / tally.playFrames : 0.0;
    if (!intervals.empty()) {
        state.counters["interval_min_s"] = intervals.front();
        state.counters["interval_p50_s"] = intervals[intervals.size() / 2];
        state.counters["interval_max_s"] = intervals.back();
        state.counters["interval_inside_pct"] = 100.0 * inside / static_cast<double>(intervals.size());
    }
    state.counters["frame_max_us"] = tally.longestFrame * 1e6;
    std::vector<double> frames = tally.frames;
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["frame_p99_us"] = frames[frames.size() * 99 / 100] * 1e6;
        state.counters["frame_p999_us"] = frames[frames.size() * 999 / 1000] * 1e6;
    }
    state.counters["frame_mean_us"] = tally.botFrames ? tally.botSeconds / tally.botFrames * 1e6 : 0.0;
    state.counters["spots_scored"] = static_cast<double>(tally.spotsScored.size());
    state.counters["clean_wanted"] = tally.cleanWanted;
    state.counters["clean_found"] = tally.cleanFound;
}

// The search alone, asked for a clean basket from each of the 19 spots with
// the whole budget at once: the strength it draws on when a shot is meant clean.
void BM_BotSearchStrength(benchmark::State& state) {
    BenchFolders folders;
    Osp::Graphics::Canvas canvas;
    auto game = std::make_unique<TarvikGame>();
    if (!folders.Ok() || canvas.Construct(Osp::Graphics::Rectangle(0, 0, kScreenWidth, kScreenHeight)) !=
                             Osp::Base::E_SUCCESS || !game->Game_Init(1u)) {
        state.SkipWithError("no game");
        return;
    }
    std::vector<std::pair<int, int>> spots;
    for (const auto& p : BallPoses3) spots.push_back({p[0], p[1]});
    for (const auto& p : BallPoses2) spots.push_back({p[0], p[1]});
    bot::ShotSearch search;
    int found = 0, flown = 0;
    for (auto _ : state) {
        found = flown = 0;
        for (const auto& spot : spots) {
            game->m_ballStart.x = static_cast<float>(spot.first);
            game->m_ballStart.y = static_cast<float>(spot.second);
            const bot::ShotChoice choice = search.Choose(*game, bot::BotPlayer::kLongestDrag, bot::Intent::kClean);
            found += choice.found && choice.flight.scores && choice.flight.clean;
            flown += choice.flown;
        }
    }
    state.counters["spots"] = static_cast<double>(spots.size());
    state.counters["clean_found"] = found;
    state.counters["flights_mean"] = static_cast<double>(flown) / static_cast<double>(spots.size());
}

const char* Met(bool met) { return met ? "met" : kNotMet; }

}  // namespace

void RegisterBotBenchmarks(RatioTable& table) {
    // Twenty whole games take seconds and give the same figures every time
    // but the CPU times: one pass is enough.
    benchmark::RegisterBenchmark("BM_BotDemoGames", BM_BotDemoGames)
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_BotSearchStrength", BM_BotSearchStrength)->Iterations(1)->Repetitions(1);

    Ratio r;
    r.what = "bot, largest CPU time in one frame over the games played (0.5 ms)";
    r.figure = "BM_BotDemoGames";
    r.fixedYardstick = kFramePeriodSeconds;
    r.yardstickText = "frame period";
    char goal[32];
    std::snprintf(goal, sizeof goal, "<= %.4f", kMostFrameSeconds / kFramePeriodSeconds);
    r.goalText = goal;
    r.met = RatioAtMost(kMostFrameSeconds / kFramePeriodSeconds);
    table.Add(r);

    table.AddNote([](const Results& results) {
        const std::string b = "BM_BotDemoGames";
        const double games = results.Counter(b, "games");
        if (games <= 0) return std::string();
        auto c = [&](const char* name) { return results.Counter(b, name); };
        const double scored = c("scored_pct"), clean = c("clean_pct"), nearMiss = c("near_miss_pct");
        char text[1400];
        std::snprintf(
            text, sizeof text,
            "Demo bot over %.0f games, %.0f shots:\n"
            "  games at the time-up within %.0f s of game time: %.0f of %.0f, %.1f to %.1f s (goal all: %s)\n"
            "  scored %.1f %% (goal %.0f-%.0f: %s), clean %.1f %% (goal %.0f-%.0f: %s), "
            "near misses %.1f %% of the misses (goal >= %.0f: %s)\n"
            "  scored from %.0f of the 19 spots (goal all: %s)\n"
            "  balls in flight at most %.0f, %.2f on average (goal <= %d: %s)\n"
            "  shot interval %.2f / %.2f / %.2f s min / median / max, %.1f %% within %.1f-%.1f s (goal all: %s)\n"
            "  bot time a frame: largest %.0f us, %.3f %% of the 34 ms period; of the frames it thought in, "
            "99th percentile %.0f us, 99.9th %.0f us; mean over all frames %.1f us\n"
            "  shots meant clean: %.0f, found clean by the search: %.0f",
            games, c("shots"), kLongestGameSeconds, c("games_ended"), games, c("shortest_game_s"),
            c("longest_game_s"), Met(c("games_ended") >= games), scored, kFewestScoredPct, kMostScoredPct,
            Met(scored >= kFewestScoredPct && scored <= kMostScoredPct), clean, kFewestCleanPct, kMostCleanPct,
            Met(clean >= kFewestCleanPct && clean <= kMostCleanPct), nearMiss, kFewestNearMissPct,
            Met(nearMiss >= kFewestNearMissPct), c("spots_scored"), Met(c("spots_scored") >= 19.0), c("most_in_flight"), c("mean_in_flight"), kMostInFlight,
            Met(c("most_in_flight") <= kMostInFlight), c("interval_min_s"), c("interval_p50_s"), c("interval_max_s"),
            c("interval_inside_pct"), kShortestInterval, kLongestInterval, Met(c("interval_inside_pct") >= 100.0),
            c("frame_max_us"), 100.0 * c("frame_max_us") * 1e-6 / kFramePeriodSeconds, c("frame_p99_us"),
            c("frame_p999_us"), c("frame_mean_us"),
            c("clean_wanted"), c("clean_found"));
        return std::string(text);
    });
    table.AddNote([](const Results& results) {
        const double wanted = results.Counter("BM_BotDemoGames", "clean_wanted");
        const double spots = results.Counter("BM_BotSearchStrength", "spots");
        std::string text;
        char line[300];
        if (wanted > 0) {
            const double found = results.Counter("BM_BotDemoGames", "clean_found");
            const double pct = 100.0 * found / wanted;
            std::snprintf(line, sizeof line,
                          "Bot search, a clean basket wanted: found in play for %.0f of %.0f shots, %.1f %% "
                          "(goal >= %.0f: %s).",
                          found, wanted, pct, kFewestCleanFoundPct, Met(pct >= kFewestCleanFoundPct));
            text += line;
        }
        if (spots > 0) {
            std::snprintf(line, sizeof line, "%sFrom each spot alone on an empty court: %.0f of %.0f, %.0f flights on average.",
                          text.empty() ? "" : " ", results.Counter("BM_BotSearchStrength", "clean_found"), spots,
                          results.Counter("BM_BotSearchStrength", "flights_mean"));
            text += line;
        }
        return text;
    });
}

}  // namespace tarvik_bench
