// SPDX-License-Identifier: Zlib
// bench_screens.cpp: the statistics screen against the play frame it is
// drawn over, in the same run.
//
// The screen opens only on a game waiting for its first shot, so the
// yardstick is that very frame: Game_Main of the waiting game on a 400 x 240
// canvas. The figure is the same frame with the open screen drawn over it,
// as the form draws it. Opening (reading a history of kHistoryGames games and
// drawing the screen's picture once) is timed on its own and set against
// the frame period.
#include <memory>
#include <string>
#include <vector>

#include "app/screens/StatsScreen.h"
#include "bench/Bench.h"
#include "bench/BenchHome.h"
#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "platform/OspHost.h"
#include "spritelib/spritelib.h"
#include "store/HistoryDb.h"

namespace tarvik_bench {
namespace {

constexpr unsigned int kSeed = 12345;
constexpr int kHistoryGames = 300;

class ScreenFixture {
public:
    ScreenFixture() {
        if (!m_folders.Ok()) {
            m_error = "no temporary folder";
            return;
        }
        Osp::Host::UseVirtualClock(1000);
        if (!FillHistory()) {
            m_error = "could not fill the history";
            return;
        }
        m_canvas.Construct(Osp::Graphics::Rectangle(0, 0, 400, 240));
        pDestCanvas = &m_canvas;
        m_game = std::make_unique<TarvikGame>();
        if (!m_game->Game_Init(kSeed)) {
            m_error = "Game_Init failed (is the art in " TARVIK_TEST_RES "?)";
            return;
        }
        if (m_game->m_nShotCount != 0 || m_game->m_nGameState != GAME_STATE_PLAY) m_error = "the game is not waiting";
    }
    ~ScreenFixture() {
        m_screen.Close();
        m_game.reset();
        pDestCanvas = nullptr;
        Osp::Host::UseRealClock();
    }
    const std::string& Error() const { return m_error; }
    TarvikGame& Game() { return *m_game; }
    StatsScreen& Screen() { return m_screen; }

    void PlayFrame() {
        Osp::Host::AdvanceVirtualClock(34);
        m_game->Game_Main();
    }
    void ScreenFrame() {
        PlayFrame();
        m_screen.Draw(*m_game, m_canvas);
    }
    const Osp::Graphics::Canvas& Canvas() const { return m_canvas; }

private:
    static bool FillHistory() {
        for (int i = 0; i < kHistoryGames; ++i) {
            HistoryGame game;
            game.dayUtc = 20261201 + i % 28;
            game.timeUtc = 120000;
            game.seed = unsigned(i);
            game.score = 50 * (i % 37);
            game.shots = 30 + i % 11;
            game.baskets = 10 + i % 7;
            game.cleans = i % 4;
            game.longestRun = 1 + i % 5;
            game.frames = 2700;
            const std::vector<HistorySpot> spots = {{i % kStartSpotCount, 3, 1}, {(i + 5) % kStartSpotCount, 2, 2}};
            if (!HistoryDb::AddGame(game, spots, {})) return false;
        }
        return true;
    }

    BenchFolders m_folders;
    Osp::Graphics::Canvas m_canvas;
    std::unique_ptr<TarvikGame> m_game;
    StatsScreen m_screen;
    std::string m_error;
};

void BM_WaitingPlayFrame(benchmark::State& state) {
    ScreenFixture fixture;
    if (!fixture.Error().empty()) {
        state.SkipWithError(fixture.Error().c_str());
        return;
    }
    for (auto _ : state) {
        fixture.PlayFrame();
        benchmark::DoNotOptimize(fixture.Canvas().GetPixels());
    }
}

void BM_StatsScreenFrame(benchmark::State& state) {
    ScreenFixture fixture;
    if (!fixture.Error().empty()) {
        state.SkipWithError(fixture.Error().c_str());
        return;
    }
    fixture.Screen().Open(fixture.Game());
    if (!fixture.Screen().IsOpen()) {
        state.SkipWithError("the statistics screen did not open");
        return;
    }
    fixture.ScreenFrame();  // the first frame draws the screen's picture
    for (auto _ : state) {
        fixture.ScreenFrame();
        benchmark::DoNotOptimize(fixture.Canvas().GetPixels());
    }
}

// Opening: the history read, then the first frame, which draws the picture.
void BM_StatsScreenOpen(benchmark::State& state) {
    ScreenFixture fixture;
    if (!fixture.Error().empty()) {
        state.SkipWithError(fixture.Error().c_str());
        return;
    }
    for (auto _ : state) {
        fixture.Screen().Open(fixture.Game());
        fixture.ScreenFrame();
        state.PauseTiming();
        fixture.Screen().Close();
        state.ResumeTiming();
    }
}

}  // namespace

void RegisterScreenBenchmarks(RatioTable& table) {
    benchmark::RegisterBenchmark("BM_WaitingPlayFrame", BM_WaitingPlayFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_StatsScreenFrame", BM_StatsScreenFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_StatsScreenOpen", BM_StatsScreenOpen)->Unit(benchmark::kMicrosecond);

    Ratio frame;
    frame.what = "statistics screen frame (the waiting game's frame with the open screen over it)";
    frame.figure = "BM_StatsScreenFrame";
    frame.yardstick = "BM_WaitingPlayFrame";
    frame.yardstickText = "the same play frame without the screen";
    frame.goalText = "<= 2";
    frame.met = RatioAtMost(2.0);
    table.Add(frame);

    Ratio aiming = frame;
    aiming.yardstick = "BM_Frame/0";
    aiming.yardstickText = "a play frame with the clock running and the aim curve";
    aiming.goalText = "<= 2";
    table.Add(aiming);

    Ratio open;
    open.what = "opening the statistics screen (" + std::to_string(kHistoryGames) +
                " games read, the picture drawn, one frame)";
    open.figure = "BM_StatsScreenOpen";
    open.fixedYardstick = kFramePeriodSeconds;
    open.yardstickText = "frame period";
    table.Add(open);
}

}  // namespace tarvik_bench
