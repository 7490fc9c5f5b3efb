// SPDX-License-Identifier: Zlib
// DailyGame.cpp: the daily challenge's day, its start and its label.
#include "DailyGame.h"

#include <ctime>
#include <string>

#include "GameView.h"
#include "HistoryRecorder.h"
#include "Stats.h"

using Osp::Base::String;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;

namespace DailyGame {

namespace {

int g_runDay = 0;
int g_expected = 0;  // the day of the next game to start, 0: an ordinary one
int g_inPlay = 0;

// Between the X3 badge and the countdown's panel, clear of both.
constexpr int kLabelLeft = 172;
constexpr int kLabelTop = 3;
constexpr int kLabelFontStyle = 3;  // plain | bold, as the game's own texts
constexpr int kLabelFontSize = 11;
constexpr int kLineHeight = 12;

class Follower : public GameEvents {
public:
    void OnGameStarted(unsigned, int) override {
        g_inPlay = g_expected;
        g_expected = 0;
    }
};

void Shadowed(Canvas& canvas, int x, int y, const String& text, const Color& color) {
    canvas.SetForegroundColor(Color::COLOR_BLACK);
    canvas.DrawText(Point(x + 1, y + 1), text);
    canvas.SetForegroundColor(color);
    canvas.DrawText(Point(x, y), text);
}

}  // namespace

void SetRunDay(int day) { g_runDay = day; }
int RunDay() { return g_runDay ? g_runDay : UtcDay(std::time(nullptr)); }

void ExpectDailyGame(int day) { g_expected = day; }

void StartDailyGame(TarvikGame& game) {
    const int day = RunDay();
    const unsigned seed = DailySeed(day);
    g_expected = day;
    // The same start as a run seeded with the day's seed.
    game.Reseed(seed);
    if (HistoryRecorder* recorder = HistoryRecorder::Active()) recorder->Restarted(seed, day);
}

int DayInPlay() { return g_inPlay; }

void DrawLabel(const TarvikGame& game, Canvas& canvas) {
    const GameView view(game);
    if (g_inPlay == 0 || view.State() == GAME_STATE_SETTINGS) return;
    Osp::Graphics::Font font;
    if (font.Construct(kLabelFontStyle, kLabelFontSize) != Osp::Base::E_SUCCESS) return;
    const Color kept = canvas.GetForegroundColor();
    canvas.SetFont(font);
    Shadowed(canvas, kLabelLeft, kLabelTop, String(L"DAILY"), Color(255, 200, 40));
    Shadowed(canvas, kLabelLeft, kLabelTop + kLineHeight, String(DayText(g_inPlay).c_str()), Color::COLOR_WHITE);
    canvas.SetForegroundColor(kept);
}

GameEvents& Listener() {
    static Follower follower;
    return follower;
}

}  // namespace DailyGame
