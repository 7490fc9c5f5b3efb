// SPDX-License-Identifier: Zlib
// AimCue.cpp: the no-launch cue. The words sit above the ball, or below it
// when the ball is near the top, and are kept on the screen.
#include "AimCue.h"

#include <algorithm>

#include "Aim.h"
#include "Layout.h"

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
    return !ComputeAim(game.m_ballStart.x, game.m_ballStart.y, game.m_ballStart.userInt[BALL_DRAG_X],
                       game.m_ballStart.userInt[BALL_DRAG_Y])
                .hasApex;
}

Rectangle NoLaunchCueBox(Canvas& canvas, int ballX, int ballY) {
    SetCueFont(canvas);
    const int w = canvas.GetTextWidth(Osp::Base::String(kCueText)) + 2 * kPadding;
    const int h = 12 + 2 * kPadding;
    const int x = std::clamp(ballX - w / 2, 0, SCREEN_WIDTH - w);
    const int y = ballY - kGap - h >= 0 ? ballY - kGap - h : ballY + kGap;
    return Rectangle(x, y, w, h);
}

bool DrawNoLaunchCue(Canvas& canvas, const TarvikGame& game) {
    if (game.m_nGameState != GAME_STATE_PLAY || !game.m_bAiming || !AimLaunchesNothing(game)) return false;
    const Color before = canvas.GetForegroundColor();
    const int bx = int(game.m_ballStart.x), by = int(game.m_ballStart.y);
    canvas.SetForegroundColor(kGrey);
    canvas.SetLineWidth(2);
    canvas.DrawLine(Point(bx, by), Point(game.m_ballStart.userInt[BALL_DRAG_X], game.m_ballStart.userInt[BALL_DRAG_Y]));
    if (SetCueFont(canvas)) {
        const Rectangle box = NoLaunchCueBox(canvas, bx, by);
        canvas.FillRectangle(kPlate, box);
        canvas.SetForegroundColor(kInk);
        canvas.DrawText(Point(box.x + kPadding, box.y + kPadding), Osp::Base::String(kCueText));
    }
    canvas.SetForegroundColor(before);
    return true;
}
