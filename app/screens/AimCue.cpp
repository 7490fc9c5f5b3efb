// SPDX-License-Identifier: Zlib
// AimCue.cpp: the no-launch cue. The words sit above the ball, or below it
// when the ball is near the top, and are kept on the screen.
#include "app/screens/AimCue.h"

#include <algorithm>
#include <cstdlib>

#include "game/Aim.h"
#include "game/GameView.h"
#include "game/Layout.h"

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

const wchar_t* const kCueText = L"drag up and left";
constexpr int kFontSize = 12;
constexpr int kPadding = 2;
// From the ball's centre to the near edge of the words: clear of the ball
// (radius 10) and of the cross the game draws at the finger.
constexpr int kGap = 14;
const Color kGrey(0xB0, 0xB0, 0xB0, 0xD0);
const Color kPlate(0, 0, 0, 0xA0);
const Color kInk(0xE8, 0xE8, 0xE8);

bool SetCueFont(Canvas& canvas) {
    Osp::Graphics::Font font;
    if (font.Construct(Osp::Graphics::FONT_STYLE_BOLD, kFontSize) != Osp::Base::E_SUCCESS || !font.GetFace())
        return false;
    canvas.SetFont(font);
    return true;
}

}  // namespace

bool AimLaunchesNothing(const TarvikGame& game) {
    const GameBall waiting = GameView(game).Waiting();
    return !ComputeAim(waiting.x, waiting.y, waiting.dragX, waiting.dragY).hasApex;
}

namespace {

bool Inside(const Rectangle& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

// Whether the line from the ball to the finger crosses the box (sampled
// every pixel along its longer axis, the line's own 2-pixel width included).
bool Crosses(const Rectangle& box, int x0, int y0, int x1, int y1) {
    const Rectangle wide(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (steps ? (x1 - x0) * i / steps : 0), y = y0 + (steps ? (y1 - y0) * i / steps : 0);
        if (Inside(wide, x, y)) return true;
    }
    return false;
}

}  // namespace

Rectangle NoLaunchCueBox(Canvas& canvas, int ballX, int ballY, int dragX, int dragY) {
    SetCueFont(canvas);
    const int w = canvas.GetTextWidth(Osp::Base::String(kCueText)) + 2 * kPadding;
    const int h = 12 + 2 * kPadding;
    const auto onScreen = [&](int x, int y) {
        return Rectangle(std::clamp(x, 0, SCREEN_WIDTH - w), std::clamp(y, 0, SCREEN_HEIGHT - h), w, h);
    };
    // Above, below, to the left, to the right: the first that the line does
    // not cross (the ball itself stays clear in each).
    const Rectangle places[] = {
        onScreen(ballX - w / 2, ballY - kGap - h),
        onScreen(ballX - w / 2, ballY + kGap),
        onScreen(ballX - kGap - w, ballY - h / 2),
        onScreen(ballX + kGap, ballY - h / 2),
    };
    for (const Rectangle& r : places)
        if (!Crosses(r, ballX, ballY, dragX, dragY) && !Inside(Rectangle(r.x - 10, r.y - 10, r.width + 20, r.height + 20), ballX, ballY))
            return r;
    return places[0];
}

bool DrawNoLaunchCue(Canvas& canvas, const TarvikGame& game) {
    const GameView view(game);
    if (!view.InPlay() || !view.Aiming() || !AimLaunchesNothing(game)) return false;
    const Color before = canvas.GetForegroundColor();
    const GameBall waiting = view.Waiting();
    const int bx = int(waiting.x), by = int(waiting.y);
    canvas.SetForegroundColor(kGrey);
    canvas.SetLineWidth(2);
    canvas.DrawLine(Point(bx, by), Point(waiting.dragX, waiting.dragY));
    if (SetCueFont(canvas)) {
        const Rectangle box = NoLaunchCueBox(canvas, bx, by, waiting.dragX, waiting.dragY);
        canvas.FillRectangle(kPlate, box);
        canvas.SetForegroundColor(kInk);
        canvas.DrawText(Point(box.x + kPadding, box.y + kPadding), Osp::Base::String(kCueText));
    }
    canvas.SetForegroundColor(before);
    return true;
}
