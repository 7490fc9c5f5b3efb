// SPDX-License-Identifier: Zlib
// DailyLabel.cpp: the daily challenge's label.
#include "app/screens/DailyLabel.h"

#include "core/DailySeed.h"
#include "game/GameView.h"

using Osp::Base::String;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;

namespace DailyLabel {
namespace {

// Between the X3 badge and the countdown's panel, clear of both.
constexpr int kLabelLeft = 172;
constexpr int kLabelTop = 3;
constexpr int kLabelFontStyle = 3;  // plain | bold, as the game's own texts
constexpr int kLabelFontSize = 11;
constexpr int kLineHeight = 12;

void Shadowed(Canvas& canvas, int x, int y, const String& text, const Color& color) {
    canvas.SetForegroundColor(Color::COLOR_BLACK);
    canvas.DrawText(Point(x + 1, y + 1), text);
    canvas.SetForegroundColor(color);
    canvas.DrawText(Point(x, y), text);
}

}  // namespace

void Draw(const TarvikGame& game, int dayInPlay, Canvas& canvas) {
    const GameView view(game);
    if (dayInPlay == 0 || view.State() == GAME_STATE_SETTINGS) return;
    Osp::Graphics::Font font;
    if (font.Construct(kLabelFontStyle, kLabelFontSize) != Osp::Base::E_SUCCESS) return;
    const Color kept = canvas.GetForegroundColor();
    canvas.SetFont(font);
    Shadowed(canvas, kLabelLeft, kLabelTop, String(L"DAILY"), Color(255, 200, 40));
    Shadowed(canvas, kLabelLeft, kLabelTop + kLineHeight, String(DayText(dayInPlay).c_str()), Color::COLOR_WHITE);
    canvas.SetForegroundColor(kept);
}

}  // namespace DailyLabel
