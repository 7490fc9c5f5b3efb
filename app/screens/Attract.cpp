// SPDX-License-Identifier: Zlib
// Attract.cpp: the idle count, the demo's start and end, and its marks.
#include "app/screens/Attract.h"

#include <vector>

#include "app/records/DailyGame.h"
#include "game/GameView.h"
#include "platform/OspGraphics.h"
#include "store/ScoreDbManager.h"

using Osp::Base::String;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;

namespace {

// The first bot game of a run always plays the same way from the same spots.
constexpr std::uint32_t kDemoPace = 1;
// "Click to play" shows for the first part of every blink period.
constexpr int kBlinkPeriodFrames = 30;
constexpr int kBlinkOnFrames = 20;
constexpr int kMarkFontStyle = 3;  // plain | bold, as the game's own texts
constexpr int kDemoFontSize = 16;
constexpr int kClickFontSize = 14;
// In the top bar, between the badges and the panels, on every screen: below
// it the banners of the courts and the time-up banner would lie under it.
constexpr int kDemoMarkY = 6;
constexpr int kClickMarkY = 212;

void DrawCentred(Canvas& canvas, const String& text, int size, int y) {
    Osp::Graphics::Font font;
    if (font.Construct(kMarkFontStyle, size) != Osp::Base::E_SUCCESS) return;
    canvas.SetFont(font);
    const int x = (canvas.GetWidth() - canvas.GetTextWidth(text)) / 2;
    // A dark copy under the text keeps it readable on every court.
    canvas.SetForegroundColor(Color::COLOR_BLACK);
    canvas.DrawText(Point(x + 1, y + 1), text);
    canvas.SetForegroundColor(Color::COLOR_WHITE);
    canvas.DrawText(Point(x, y), text);
}

}  // namespace

Attract::~Attract() { StopBot(); }

void Attract::StartBot() {
    // Each bot game of a run plays at a pace of its own, the same in every run.
    m_bot = std::make_unique<bot::BotPlayer>(kDemoPace + static_cast<std::uint32_t>(m_botGames++));
    m_timeUpFrames = 0;
    ScoreDbManager::HoldBestScore(true);
}

void Attract::StopBot() {
    if (!m_bot) return;
    m_bot.reset();
    ScoreDbManager::HoldBestScore(false);
}

void Attract::BeforeFrame(TarvikGame& game) {
    const GameView view(game);
    if (!m_bot) {
        const bool idle = view.InPlay() && view.ShotCount() == 0;
        m_idleFrames = idle ? m_idleFrames + 1 : 0;
        if (!m_autoplay && m_idleFrames < kIdleFrames) return;
        // The challenge waits for its player on its own spots.
        if (!m_autoplay && DailyGame::DayInPlay() != 0) return;
        StartBot();
        m_demoFrames = 0;
    }
    if (InDemo()) ++m_demoFrames;
    if (view.State() == GAME_STATE_TIME_UP) {
        if (++m_timeUpFrames >= kTimeUpFrames) {
            game.GoToGameMain();
            StartBot();
        }
    } else {
        m_timeUpFrames = 0;
    }
    std::vector<bot::Touch> touches;
    m_bot->BeforeFrame(game, touches);
    for (const bot::Touch& t : touches) {
        if (t.kind == bot::Touch::kPress) game.TouchPressed(t.x, t.y);
        else if (t.kind == bot::Touch::kMove) game.TouchMoved(t.x, t.y);
        else game.TouchReleased(t.x, t.y);
    }
}

bool Attract::EndDemo(TarvikGame& game) {
    m_idleFrames = 0;
    if (!InDemo()) return false;
    StopBot();
    game.GoToGameMain();
    return true;
}

bool Attract::SwallowTouch(TarvikGame& game, bool released) {
    if (m_swallowing) {
        m_swallowing = !released;
        return true;
    }
    if (!EndDemo(game)) return false;
    // The rest of this gesture would aim, and its release launch, in the new game.
    m_swallowing = !released;
    return true;
}

bool Attract::SwallowKey(TarvikGame& game) { return EndDemo(game); }

void Attract::DrawMarks(Canvas& canvas) {
    if (!InDemo()) return;
    DrawCentred(canvas, String(L"DEMO"), kDemoFontSize, kDemoMarkY);
    if (m_demoFrames % kBlinkPeriodFrames < kBlinkOnFrames)
        DrawCentred(canvas, String(L"Click to play"), kClickFontSize, kClickMarkY);
}
