// SPDX-License-Identifier: Zlib
// FirstHint.cpp: the first-play hint. The demonstration is a loop: a pointer
// comes to the waiting ball and presses it, drags up and to the left while
// the aim curve grows from the ball to the cross at its top, holds, and lets
// go; a ghost ball then flies the lob. The drag it shows is one that scores
// from this spot, found by flying lone balls with the game's own steps, so
// that copying it works. The plate with the words sits at the foot of the
// screen, below every start spot, where neither a curve nor the hoop goes.
#include "app/screens/FirstHint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/screens/Attract.h"
#include "game/Aim.h"
#include "game/GameView.h"
#include "game/Layout.h"
#include "store/SettingsDb.h"

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Font;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

// The setting that says the player has made a shot of their own.
const char* const kDoneSwitch = "hintdone";

const wchar_t* const kLines[] = {
    L"Press the ball, drag up and to the left, let go",
    L"The cross marks the top of the ball's flight",
};
constexpr int kFontSize = 12;
constexpr double kPi = 3.14159265358979323846;
constexpr int kPadding = 3;
constexpr int kLineHeight = 12;
constexpr int kPlateHeight = 2 * kLineHeight + 2 * kPadding;
// Every start spot's ball ends above y = 200 (the lowest spot is at 190 and
// a ball is 20 pixels high).
constexpr int kPlateTop = SCREEN_HEIGHT - 2 - kPlateHeight;
constexpr int kPlateWidth = 300;

// The phases of one loop, in frames from its start.
constexpr int kArriveEnd = 12;
constexpr int kPressEnd = 20;
constexpr int kDragEnd = 60;
constexpr int kHoldEnd = 76;

const Color kPlate(0, 0, 0, 0xB0);
const Color kInk(0xFF, 0xE0, 0x40);
const Color kGhost(0xFF, 0xE0, 0x40, 0xC0);
const Color kGhostBall(0xF0, 0x80, 0x30, 0x80);
const Color kPointer(0xFF, 0xFF, 0xFF, 0xD0);
const Color kPointerEdge(0, 0, 0, 0xC0);

// The search grid of drag ends, relative to the ball: up and to the left,
// from a short pull to a long one, every kStep pixels.
constexpr int kStep = 5;
constexpr int kNearest = 15;
constexpr int kFarthest = 170;
// A drag counts the scoring drags within this many grid steps of it: a hand
// copying the pointer lands near it, not on it.
constexpr int kAround = 1;

void Disc(Canvas& canvas, int cx, int cy, int r, const Color& color) {
    for (int dy = -r; dy <= r; ++dy) {
        const int half = int(std::sqrt(double(r * r - dy * dy)));
        canvas.FillRectangle(color, Rectangle(cx - half, cy + dy, 2 * half + 1, 1));
    }
}

void Ring(Canvas& canvas, int cx, int cy, int r, const Color& color) {
    constexpr int kSides = 16;
    canvas.SetForegroundColor(color);
    canvas.SetLineWidth(1);
    for (int i = 0; i < kSides; ++i) {
        const double a0 = 2 * kPi * i / kSides, a1 = 2 * kPi * (i + 1) / kSides;
        canvas.DrawLine(Point(cx + int(std::lround(r * std::cos(a0))), cy + int(std::lround(r * std::sin(a0)))),
                        Point(cx + int(std::lround(r * std::cos(a1))), cy + int(std::lround(r * std::sin(a1)))));
    }
}

void Pointer(Canvas& canvas, int x, int y, bool pressed) {
    // A fingertip: larger while it hovers, pressed flat on the glass.
    Disc(canvas, x, y, pressed ? 6 : 8, kPointerEdge);
    Disc(canvas, x, y, pressed ? 4 : 6, kPointer);
}

}  // namespace

void DrawGhostCurve(Canvas& canvas, const TarvikGame& game, int ballX, int ballY, int dragX, int dragY,
                    const Color& color) {
    const float bx = float(ballX), by = float(ballY);
    const AimSolution aim = ComputeAim(bx, by, dragX, dragY);
    if (!aim.hasApex) return;
    canvas.SetForegroundColor(color);
    canvas.SetLineWidth(2);
    // The same samples as the game's own curve: one a frame up to the top.
    float qx = bx, qy = by;
    for (float t = 1.0f; t <= aim.s; t += 1.0f) {
        const float px = aim.vx * t + bx;
        const float py = float(double(aim.vy * t + by) + (0.5 * double(GRAVITY) * t) * t);
        canvas.DrawLine(Point(int(qx), int(qy)), Point(int(px), int(py)));
        qx = px;
        qy = py;
    }
    if (const Osp::Graphics::Bitmap* cross = GameView(game).TargetImage())
        canvas.DrawBitmap(Point(int(qx) - cross->GetWidth() / 2, int(qy) - cross->GetHeight() / 2), *cross);
}

void FirstHint::OnShot(const GameShot&) {
    if (m_attract && m_attract->BotPlaying()) return;
    // Kept at once: a player who has shot once knows the gesture, whether
    // or not that game is played to its end.
    if (m_armed) SettingsDb::StoreSwitch(kDoneSwitch, true);
    PlayerShot();
}

bool FirstHint::Wanted() {
    bool done = false;
    return !SettingsDb::GetSwitch(kDoneSwitch, done) || !done;
}

Rectangle FirstHint::PlateBox() {
    return Rectangle((SCREEN_WIDTH - kPlateWidth) / 2, kPlateTop, kPlateWidth, kPlateHeight);
}

const FirstHint::Gesture& FirstHint::GestureFor(const TarvikGame& game) {
    const GameBall waiting = GameView(game).Waiting();
    const int bx = int(waiting.x), by = int(waiting.y);
    if (m_gestureKnown && m_gesture.ballX == bx && m_gesture.ballY == by) return m_gesture;
    constexpr int kCells = (kFarthest - kNearest) / kStep + 1;
    bool scores[kCells][kCells] = {};
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const int dragX = bx - kNearest - i * kStep, dragY = by - kNearest - j * kStep;
            scores[i][j] = dragY >= 0 && m_search.Fly(game, dragX, dragY).scores;
        }
    // The scoring cell with the most scoring neighbours; a tie goes to the
    // shorter drag, the one a newcomer is likelier to make.
    int best = -1, bestI = 0, bestJ = 0;
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            if (!scores[i][j]) continue;
            int around = 0;
            for (int di = -kAround; di <= kAround; ++di)
                for (int dj = -kAround; dj <= kAround; ++dj) {
                    const int a = i + di, b = j + dj;
                    around += a >= 0 && a < kCells && b >= 0 && b < kCells && scores[a][b];
                }
            if (around > best || (around == best && i * i + j * j < bestI * bestI + bestJ * bestJ)) {
                best = around;
                bestI = i;
                bestJ = j;
            }
        }
    m_gesture.ballX = bx;
    m_gesture.ballY = by;
    m_gesture.scores = best >= 0;
    // Without a scoring drag (no spot has none today), a plain one up and left.
    m_gesture.dragX = best >= 0 ? bx - kNearest - bestI * kStep : bx - 50;
    m_gesture.dragY = best >= 0 ? by - kNearest - bestJ * kStep : std::max(0, by - 50);
    m_path.clear();
    m_search.Fly(game, m_gesture.dragX, m_gesture.dragY, &m_path);
    m_gestureKnown = true;
    m_frame = 0;  // a new spot starts the loop over
    return m_gesture;
}

void FirstHint::Draw(Canvas& canvas, const TarvikGame& game, bool aiming) {
    const Color before = canvas.GetForegroundColor();
    const Gesture& g = GestureFor(game);
    const int f = m_frame % kLoopFrames;
    ++m_frame;

    if (!aiming) {
        const int bx = g.ballX, by = g.ballY;
        if (f < kArriveEnd) {
            const int k = kArriveEnd - f;  // comes in from below and to the right
            Pointer(canvas, bx + 2 * k, by + 2 * k, false);
        } else if (f < kPressEnd) {
            Ring(canvas, bx, by, 13, kGhost);
            Pointer(canvas, bx, by, true);
        } else if (f < kHoldEnd) {
            const double t = f < kDragEnd ? double(f - kPressEnd) / (kDragEnd - kPressEnd) : 1.0;
            const double eased = t * t * (3 - 2 * t);
            const int x = bx + int(std::lround((g.dragX - bx) * eased));
            const int y = by + int(std::lround((g.dragY - by) * eased));
            DrawGhostCurve(canvas, game, bx, by, x, y, kGhost);
            Pointer(canvas, x, y, true);
        } else {
            // Let go: the lob flies, one move a frame, as the real ball will.
            const std::size_t move = std::size_t(f - kHoldEnd);
            if (move < m_path.size()) {
                Disc(canvas, int(m_path[move].x), int(m_path[move].y), 9, kGhostBall);
                Ring(canvas, int(m_path[move].x), int(m_path[move].y), 9, kGhost);
            }
            Pointer(canvas, g.dragX, g.dragY, false);
        }
    }

    Font font;
    if (font.Construct(Osp::Graphics::FONT_STYLE_BOLD, kFontSize) == Osp::Base::E_SUCCESS && font.GetFace()) {
        canvas.SetFont(font);
        const Rectangle plate = PlateBox();
        canvas.FillRectangle(kPlate, plate);
        canvas.SetForegroundColor(kInk);
        int y = plate.y + kPadding;
        for (const wchar_t* line : kLines) {
            const Osp::Base::String text(line);
            canvas.DrawText(Point(plate.x + (plate.width - canvas.GetTextWidth(text)) / 2, y), text);
            y += kLineHeight;
        }
    }
    canvas.SetForegroundColor(before);
}
