// SPDX-License-Identifier: Zlib
// bench_frame.cpp: whole frames of the game, and its motion pass alone,
// against the 34 ms frame period.
//
// The game runs on the committed art with a virtual clock, in a form on a
// frame, drawn the way the runner draws a frame: Control::Draw (the surface's
// clear, then OnDraw: a canvas over the surface, Game_Main) and
// Control::Show, which hands the picture to the display. Headless there is no
// display: the surface is kept where the screenshot and the trace read it,
// which costs nothing more. A window's present plugs in through
// Osp::Host::SetDisplay (the FrameFixture's display hook). A shot has started
// the clock and the player is aiming again, so a frame draws everything a
// play frame can: the court, the panels with the countdown and the score, the
// balls, the hoop and the aim curve. Before every frame (outside the timing)
// the balls are put back where they were, so that each frame moves the same
// n balls in flight.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/BenchHome.h"
#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "platform/OspUi.h"
#include "spritelib/spritelib.h"

namespace tarvik_bench {
namespace {

constexpr long long kFramePeriodMs = 34;
constexpr unsigned int kSeed = 12345;
constexpr int kBallCounts[] = {0, 10, 50, 200};
constexpr int kMotionBallCounts[] = {50, 200};

struct BallState {
    float x, y, vx, vy;
};

// Balls spread over the field with velocities of a lob in mid-flight; none
// leaves play in one step. A fixed generator, so every run sees the same.
std::vector<BallState> BallsInFlight(int n) {
    std::vector<BallState> balls;
    std::uint32_t r = 2463534242u;
    auto next = [&r](float low, float high) {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return low + (high - low) * static_cast<float>(r % 10000) / 10000.0f;
    };
    for (int i = 0; i < n; ++i) {
        const float x = next(70.0f, 380.0f), y = next(20.0f, 185.0f);
        const float vx = next(-5.0f, 3.0f), vy = next(-7.0f, 3.0f);
        balls.push_back({x, y, vx, vy});
    }
    return balls;
}

// The application's form, as Form1 draws: a canvas over the surface, the
// game's frame on it, the canvas deleted.
class GameForm : public Osp::Ui::Controls::Form {
public:
    explicit GameForm(TarvikGame& game) : m_game(game) {}
    Osp::Base::result OnDraw() override {
        Osp::Graphics::Canvas* canvas = GetCanvasN();
        if (!canvas) return Osp::Base::E_FAILURE;
        pDestCanvas = canvas;
        m_game.Game_Main();
        delete canvas;
        pDestCanvas = nullptr;
        return Osp::Base::E_SUCCESS;
    }

private:
    TarvikGame& m_game;
};

class FrameFixture {
public:
    explicit FrameFixture(int balls) : m_start(BallsInFlight(balls)) {
        if (!m_folders.Ok()) {
            m_error = "no temporary folder";
            return;
        }
        Osp::Host::UseVirtualClock(1000);
        m_game = std::make_unique<TarvikGame>();
        // The frame owns the form from here on.
        m_form = new GameForm(*m_game);
        if (m_form->Construct(Osp::Base::String(L"IDF_FORM1")) != Osp::Base::E_SUCCESS ||
            m_frame.AddControl(*m_form) != Osp::Base::E_SUCCESS ||
            m_frame.SetCurrentForm(*m_form) != Osp::Base::E_SUCCESS) {
            m_error = "the form";
            return;
        }
        // Set-up and the touches before the timing find a canvas in
        // pDestCanvas, as they did before the form drew the frames.
        m_canvas.reset(m_form->GetCanvasN());
        pDestCanvas = m_canvas.get();
        if (!m_game->Game_Init(kSeed)) {
            m_error = "Game_Init failed (is the art in " TARVIK_TEST_RES "?)";
            return;
        }
        // A first shot starts the clock; then the player takes aim again and
        // holds it, so every frame draws the aim curve too.
        const int bx = static_cast<int>(m_game->m_ballStart.x), by = static_cast<int>(m_game->m_ballStart.y);
        m_game->TouchPressed(bx, by);
        m_game->TouchMoved(bx - 60, by - 40);
        m_game->TouchReleased(bx - 60, by - 40);
        m_game->TouchPressed(bx, by);
        m_game->TouchMoved(bx - 50, by - 50);
        if (!m_game->m_bClockRunning || !m_game->m_bAiming) {
            m_error = "the game did not start its clock or aim";
            return;
        }
        Restore();
    }

    ~FrameFixture() {
        Osp::Host::SetDisplay(nullptr);
        pDestCanvas = nullptr;
        m_canvas.reset();
        m_frame.RemoveControl(*m_form);
        m_game.reset();
        Osp::Host::UseRealClock();
    }

    const std::string& Error() const { return m_error; }
    TarvikGame& Game() { return *m_game; }

    // The balls back to their start; the clock back to the start of the game,
    // so that no run reaches the time-up screen.
    void Restore() {
        ArrayListOfBalls& list = m_game->m_ballList;
        if (list.GetCount() != static_cast<int>(m_start.size())) {
            while (list.GetCount() > 0) list.RemoveAt(0, true);
            for (std::size_t i = 0; i < m_start.size(); ++i) AddBall(static_cast<int>(i));
        }
        for (std::size_t i = 0; i < m_start.size(); ++i) {
            BOB* ball = static_cast<BOB*>(list.GetAt(static_cast<int>(i)));
            ball->x = m_start[i].x;
            ball->y = m_start[i].y;
            ball->vx = m_start[i].vx;
            ball->vy = m_start[i].vy;
            for (int& c : ball->counter) c = 0;
            ball->userInt[BALL_UPPER_GATE] = 0;
            ball->userInt[BALL_LOWER_GATE] = 0;
            ball->userInt[BALL_TOUCHED] = 0;
        }
        m_game->m_llElapsed = 0;
    }

    // One frame as the runner serves it: the clock moves by one timer period
    // (not timed), then the form's Draw (clear and game) and Show (present).
    void AdvanceClock() { Osp::Host::AdvanceVirtualClock(kFramePeriodMs); }
    void Frame() {
        m_form->Draw();
        m_form->Show();
    }
    // The display hook: headless (null) keeps the picture in the surface; a
    // window host's display would present it here, inside the timing.
    void UseDisplay(Osp::Host::IDisplay* display) { Osp::Host::SetDisplay(display); }

private:
    using ArrayListOfBalls = Osp::Base::Collection::ArrayList;

    void AddBall(int serial) {
        // As a launch makes it: the 20 x 20 ball image, mass 10.
        BOB* ball = new BOB();
        Create_BOB(ball, 0, 0, m_game->m_pBallBitmap->GetWidth(), m_game->m_pBallBitmap->GetHeight(), 1,
                   BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE | BOB_FLAG_BOUNCE, 0, 0, 8);
        Load_Frame_BOB(ball, m_game->m_pBallBitmap, 0);
        ball->userFloat[BALL_MASS] = 10.0f;
        ball->userInt[BALL_SERIAL] = serial;
        ball->userInt[BALL_POINTS] = 50;
        m_game->m_ballList.Add(*ball);
    }

    BenchFolders m_folders;
    std::vector<BallState> m_start;
    std::unique_ptr<TarvikGame> m_game;
    Osp::Ui::Controls::Frame m_frame;
    GameForm* m_form = nullptr;  // owned by m_frame
    std::unique_ptr<Osp::Graphics::Canvas> m_canvas;
    std::string m_error;
};

// Runs `step` on the fixture once per iteration, each time from the same
// balls and one timer period later (neither timed).
template <typename Step>
void RepeatFromStart(benchmark::State& state, Step step) {
    FrameFixture fixture(static_cast<int>(state.range(0)));
    if (!fixture.Error().empty()) {
        state.SkipWithError(fixture.Error().c_str());
        return;
    }
    const int balls = static_cast<int>(state.range(0));
    long long left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Restore();
        fixture.AdvanceClock();
        state.ResumeTiming();
        step(fixture);
        left += balls - fixture.Game().m_ballList.GetCount();
    }
    // Balls that left play in the step: a check that the step really moved
    // n balls in flight (expected near 0).
    state.counters["left_per_step"] = benchmark::Counter(static_cast<double>(left), benchmark::Counter::kAvgIterations);
}

void BM_Frame(benchmark::State& state) {
    RepeatFromStart(state, [](FrameFixture& fixture) { fixture.Frame(); });
}

void BM_MotionPass(benchmark::State& state) {
    RepeatFromStart(state, [](FrameFixture& fixture) {
        int count = fixture.Game().m_ballList.GetCount();
        fixture.Game().MotionPass(count);
    });
}

// One pair test of the motion pass on two balls apart: what every one of the
// n(n-1)/2 pairs costs at the least.
void BM_BallPairApart(benchmark::State& state) {
    FrameFixture fixture(2);
    if (!fixture.Error().empty()) {
        state.SkipWithError(fixture.Error().c_str());
        return;
    }
    TarvikGame& game = fixture.Game();
    BOB* a = static_cast<BOB*>(game.m_ballList.GetAt(0));
    BOB* b = static_cast<BOB*>(game.m_ballList.GetAt(1));
    a->x = 100.0f, a->y = 100.0f, b->x = 300.0f, b->y = 150.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game.Compute_Collisions(a, b));
        benchmark::ClobberMemory();
    }
}

// The floor of a headless frame: clearing a 400 x 240 x 4 picture and
// copying it whole, what a frame that drew nothing would still write.
void BM_ClearAndCopy(benchmark::State& state) {
    constexpr std::size_t kWidth = 400, kHeight = 240, kRowBytes = kWidth * sizeof(std::uint32_t);
    std::vector<std::uint32_t> picture(kWidth * kHeight), copy(kWidth * kHeight), black(kWidth, 0xFF000000u);
    // Row by row from a black row, by the C library's memcpy: a 32-bit
    // fill loop compiled at -O2 stores one pixel at a time and would make
    // the floor four times slower than the memory.
    for (auto _ : state) {
        for (std::size_t y = 0; y < kHeight; ++y) std::memcpy(picture.data() + y * kWidth, black.data(), kRowBytes);
        std::memcpy(copy.data(), picture.data(), kHeight * kRowBytes);
        benchmark::ClobberMemory();
    }
}

// A 400 x 240 rectangle filled the way the statistics screen filled its
// panels, one Canvas::DrawLine a row, in an opaque and a translucent colour.
void BM_CanvasFillByLines(benchmark::State& state) {
    Osp::Graphics::Canvas canvas;
    if (canvas.Construct(Osp::Graphics::Rectangle(0, 0, 400, 240)) != Osp::Base::E_SUCCESS) {
        state.SkipWithError("no canvas");
        return;
    }
    canvas.SetForegroundColor(state.range(0) ? Osp::Graphics::Color(40, 80, 120, 128)
                                             : Osp::Graphics::Color(40, 80, 120));
    for (auto _ : state) {
        for (int y = 0; y < 240; ++y) canvas.DrawLine(Osp::Graphics::Point(0, y), Osp::Graphics::Point(399, y));
        benchmark::ClobberMemory();
    }
}

std::string FrameName(const char* base, int balls) { return std::string(base) + "/" + std::to_string(balls); }

double Pairs(int n) { return n * (n - 1) / 2.0; }

}  // namespace

void RegisterFrameBenchmarks(RatioTable& table) {
    auto* frame = benchmark::RegisterBenchmark("BM_Frame", BM_Frame);
    for (int n : kBallCounts) frame->Arg(n);
    frame->Unit(benchmark::kMicrosecond);
    auto* motion = benchmark::RegisterBenchmark("BM_MotionPass", BM_MotionPass);
    for (int n : kMotionBallCounts) motion->Arg(n);
    motion->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_BallPairApart", BM_BallPairApart);
    benchmark::RegisterBenchmark("BM_ClearAndCopy", BM_ClearAndCopy)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CanvasFillByLines", BM_CanvasFillByLines)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond);
    for (int translucent : {0, 1}) {
        Ratio r;
        r.what = std::string("Canvas::DrawLine, 240 rows of 400 pixels, ") + (translucent ? "half-transparent" : "opaque");
        r.figure = "BM_CanvasFillByLines/" + std::to_string(translucent);
        r.yardstick = "BM_ClearAndCopy";
        r.yardstickText = "clear and copy of a 400 x 240 x 4 picture";
        table.Add(r);
    }

    for (int n : kBallCounts) {
        Ratio r;
        r.what = "whole headless frame (clear, Game_Main, present), " + std::to_string(n) + " balls in flight";
        r.figure = FrameName("BM_Frame", n);
        r.fixedYardstick = kFramePeriodSeconds;
        r.yardstickText = "frame period";
        if (n == 50) {
            r.goalText = "<= 0.03";
            r.met = RatioAtMost(0.03);
        }
        table.Add(r);
        Ratio floor = r;
        floor.fixedYardstick = 0.0;
        floor.yardstick = "BM_ClearAndCopy";
        floor.yardstickText = "clear and copy of a 400 x 240 x 4 picture";
        floor.goalText = n == 50 ? "<= 3" : "";
        floor.met = n == 50 ? RatioAtMost(3.0) : nullptr;
        table.Add(floor);
    }
    for (int n : kMotionBallCounts) {
        Ratio r;
        r.what = "motion pass alone, " + std::to_string(n) + " balls (" + std::to_string(n * (n - 1) / 2) + " pairs)";
        r.figure = FrameName("BM_MotionPass", n);
        r.fixedYardstick = kFramePeriodSeconds;
        r.yardstickText = "frame period";
        table.Add(r);
    }

    table.AddNote([](const Results& results) {
        const double t0 = results.Seconds("BM_Frame/0"), t10 = results.Seconds("BM_Frame/10");
        const double t50 = results.Seconds("BM_Frame/50"), t200 = results.Seconds("BM_Frame/200");
        if (t0 <= 0 || t10 <= 0 || t50 <= 0 || t200 <= 0) return std::string();
        return "Frame cost per ball in flight: " + FormatSeconds((t10 - t0) / 10) + " from 0 to 10 balls, " +
               FormatSeconds((t50 - t10) / 40) + " from 10 to 50, " + FormatSeconds((t200 - t50) / 150) +
               " from 50 to 200 (the pair tests make it grow with n).";
    });
    table.AddNote([](const Results& results) {
        const double m50 = results.Seconds("BM_MotionPass/50"), m200 = results.Seconds("BM_MotionPass/200");
        const double pair = results.Seconds("BM_BallPairApart");
        if (m50 <= 0 || m200 <= 0) return std::string();
        std::string text = "Motion pass: " + FormatSeconds(m50 / 50) + " per ball at 50, " +
                           FormatSeconds(m200 / 200) + " per ball at 200; " +
                           FormatSeconds((m200 - m50) / (Pairs(200) - Pairs(50))) +
                           " per added ball pair between 50 and 200 balls";
        if (pair > 0) text += "; one pair test of two balls apart alone: " + FormatSeconds(pair);
        return text + ".";
    });
}

}  // namespace tarvik_bench
