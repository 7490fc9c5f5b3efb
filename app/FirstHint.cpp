// SPDX-License-Identifier: Zlib
// FirstHint.cpp: the first-play hint. A translucent plate with the text sits
// above the waiting ball (below it when the ball is near the top), kept on
// the screen, with an arrow from the plate to the ball.
#include "FirstHint.h"

#include <algorithm>

#include "Layout.h"

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Font;
using Osp::Graphics::Point;

namespace {

const wchar_t* const kHintText = L"Drag from the ball, let go to shoot";
constexpr int kFontSize = 14;
constexpr int kPadding = 4;
// The arrow stops short of the ball's centre so that it points at the ball
// without covering it (the ball's radius is about 8 pixels).
constexpr int kArrowGap = 12;
constexpr int kArrowLength = 22;
constexpr int kArrowHead = 5;
const Color kPlate(0, 0, 0, 0xA0);
const Color kInk(0xFF, 0xE0, 0x40);

}  // namespace

void DrawFirstHint(Canvas& canvas, int ballX, int ballY) {
    const Color before = canvas.GetForegroundColor();
    Font font;
    if (font.Construct(Osp::Graphics::FONT_STYLE_BOLD, kFontSize) != Osp::Base::E_SUCCESS || !font.GetFace()) return;
    canvas.SetFont(font);
    const Osp::Base::String text(kHintText);
    const int textW = canvas.GetTextWidth(text);
    const int textH = font.GetFace()->GetLineHeight();
    const int plateW = textW + 2 * kPadding;
    const int plateH = textH + 2 * kPadding;

    const bool above = ballY - kArrowGap - kArrowLength - plateH >= 0;
    const int plateX = std::clamp(ballX - plateW / 2, 0, SCREEN_WIDTH - plateW);
    const int plateY = above ? ballY - kArrowGap - kArrowLength - plateH : ballY + kArrowGap + kArrowLength;

    // A filled rectangle is one line as wide as the plate is high.
    canvas.SetForegroundColor(kPlate);
    canvas.SetLineWidth(plateH);
    canvas.DrawLine(Point(plateX, plateY + plateH / 2), Point(plateX + plateW - 1, plateY + plateH / 2));

    canvas.SetForegroundColor(kInk);
    canvas.DrawText(Point(plateX + kPadding, plateY + kPadding), text);

    const int dir = above ? 1 : -1;
    const int tipY = ballY - dir * kArrowGap;
    const int tailY = tipY - dir * kArrowLength;
    canvas.SetLineWidth(2);
    canvas.DrawLine(Point(ballX, tailY), Point(ballX, tipY));
    canvas.DrawLine(Point(ballX - kArrowHead, tipY - dir * kArrowHead), Point(ballX, tipY));
    canvas.DrawLine(Point(ballX + kArrowHead, tipY - dir * kArrowHead), Point(ballX, tipY));

    canvas.SetForegroundColor(before);
}
