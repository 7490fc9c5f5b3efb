// SPDX-License-Identifier: Zlib
// bench_verify.cpp: a whole game's replay verified on the game's core, with
// and without its picture. What a board's server spends on every submitted
// game: the picture is no part of the rules, so the verifier leaves it out.
#include <algorithm>
#include <random>
#include <string>

#include "bench/Bench.h"
#include "core/Replay.h"
#include "core/Verify.h"
#include "game/TarvikGame.h"
#include "platform/OspHost.h"

namespace tarvik_bench {
namespace {

using Osp::Host::InputEvent;
using Osp::Host::InputKind;

// A player who throws from wherever a ball may wait, every second or so, for
// the whole game and past it.
std::vector<InputEvent> Thrower(unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<InputEvent> events;
    for (int frame = 10; frame < 3200; frame += pick(20, 40)) {
        const int spot = pick(0, BALL_POSES3_COUNT + BALL_POSES2_COUNT - 1);
        const int* pose = spot < BALL_POSES3_COUNT ? BallPoses3[spot] : BallPoses2[spot - BALL_POSES3_COUNT];
        InputEvent e;
        e.frame = frame;
        e.kind = InputKind::Press;
        e.x = pose[0];
        e.y = pose[1];
        events.push_back(e);
        e.frame = frame + 1;
        e.kind = InputKind::Move;
        e.x = std::max(0, pose[0] - pick(40, 160));
        e.y = std::max(0, pose[1] - pick(60, 140));
        events.push_back(e);
        e.frame = frame + 2;
        e.kind = InputKind::Release;
        events.push_back(e);
    }
    return events;
}

// The replay of the thrower's game, its claims as the core plays it; empty
// text when the game never ran out of time.
std::string& GameReplay() {
    static std::string text = [] {
        Osp::Host::SetResourceFolder(TARVIK_TEST_RES);
        Replay replay;
        if (!RecordReplay(90, 0, Thrower(90), 3300, "2026-01-02T03:04:05Z", replay)) return std::string();
        return FormatReplay(replay);
    }();
    return text;
}

void BM_Verify(benchmark::State& state, bool draw) {
    const std::string& text = GameReplay();
    if (text.empty()) {
        state.SkipWithError("the game of the benchmark never ran out of time");
        return;
    }
    VerifyOptions options;
    options.resFolder = TARVIK_TEST_RES;
    options.draw = draw;
    int frames = 0;
    for (auto _ : state) {
        const VerifyOutcome outcome = VerifyReplayText(text, options);
        if (outcome.kind != VerifyOutcome::Kind::Verified) {
            state.SkipWithError(("the game does not verify: " + outcome.message).c_str());
            return;
        }
        frames = outcome.timeUpFrame;
    }
    state.counters["game_seconds"] = frames * kFramePeriodSeconds;
}

}  // namespace

void RegisterVerifyBenchmarks(RatioTable& table) {
    benchmark::RegisterBenchmark("BM_VerifyGameBare", BM_Verify, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_VerifyGameDrawn", BM_Verify, true)->Unit(benchmark::kMillisecond);
    {
        Ratio r;
        r.what = "a 90-second game verified on the core, without its picture";
        r.figure = "BM_VerifyGameBare";
        r.fixedYardstick = 90.0;
        r.yardstickText = "90 s of play";
        table.Add(r);
    }
    {
        Ratio r;
        r.what = "  the same with every frame drawn";
        r.figure = "BM_VerifyGameDrawn";
        r.fixedYardstick = 90.0;
        r.yardstickText = "90 s of play";
        table.Add(r);
    }
    Ratio r;
    r.what = "  without the picture against with it";
    r.figure = "BM_VerifyGameBare";
    r.yardstick = "BM_VerifyGameDrawn";
    r.yardstickText = "verified drawn";
    table.Add(r);
}

}  // namespace tarvik_bench
