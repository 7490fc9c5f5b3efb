// SPDX-License-Identifier: Zlib
// Clock.cpp: the 90-second countdown and the score, drawn over the two
// panels of the play and time-up screens. The clock runs on the platform's
// millisecond ticks, not on frames, from the first shot of a game; time
// spent in the background is dropped.
#include "game/ClockText.h"

#include <cassert>
#include <cstdio>

#include "game/TarvikGame.h"
#include "platform/OspSystem.h"
#include "store/ScoreDbManager.h"

using Osp::Base::String;
using Osp::Graphics::Color;
using Osp::Graphics::Font;
using Osp::Graphics::Point;

namespace {

// The text turns red, and the pips start, once less than this is left.
constexpr long long kWarningMs = 10000;
constexpr long long kPipIntervalMs = 1000;
constexpr int kFontStyle = 3;  // plain | bold
constexpr int kFontSize = 12;
// Texts are centred on these x for characters 6 pixels wide: 3 per character.
constexpr int kTimeCentreX = 284;
constexpr int kScoreCentreX = 360;
constexpr int kHalfCharWidth = 3;
constexpr int kTextY = 11;

void DrawCentred(const String& text, int centreX, const Color& color) {
    pDestCanvas->SetForegroundColor(color);
    pDestCanvas->DrawText(Point(centreX - kHalfCharWidth * text.GetLength(), kTextY), text);
}

}  // namespace

String FormatRemainingTime(long long remainingMs) {
    assert(remainingMs >= 1 && "time-up shows its own text");
    char text[32];
    std::snprintf(text, sizeof text, "%02lld.%02lld", remainingMs / 1000, (remainingMs % 1000) / 10);
    return String(text);
}

void TarvikGame::DrawTime() {
    // The score below is drawn in this font too; the canvas keeps it after
    // the Font object is gone.
    Font font;
    font.Construct(kFontStyle, kFontSize);
    pDestCanvas->SetFont(font);

    if (!m_bClockRunning) {
        DrawCentred(String(L"90.00"), kTimeCentreX, Color::COLOR_WHITE);
        return;
    }

    // Back from the background: measure from now, dropping the time away.
    if (m_bWasInBackground) {
        Osp::System::SystemTime::GetTicks(m_llLastTicks);
        m_bWasInBackground = false;
    }
    long long now = 0;
    Osp::System::SystemTime::GetTicks(now);
    m_llElapsed += now - m_llLastTicks;
    m_llLastTicks = now;

    const long long remaining = GAME_LENGTH_MS - m_llElapsed;
    if (remaining < 1) {
        // The state leaves play here, so this happens once per game; the
        // clock keeps running on the time-up screen, showing 0.00.
        if (m_nGameState == GAME_STATE_PLAY) {
            m_nGameState = GAME_STATE_TIME_UP;
            ScoreDbManager::UpdateHighestScore(m_nScore);
            m_audio.AudioPlayerPlay(m_audio.m_pPlayer5);
            if (m_pEvents) m_pEvents->OnTimeUp(m_nScore);
        }
        DrawCentred(String(L"0.00"), kTimeCentreX, Color::COLOR_RED);
        return;
    }

    if (remaining >= kWarningMs) {
        // Followed on every frame, so the first pip comes about a second
        // after the warning starts, and a bonus above 10 s restarts the cycle.
        m_llLastPipRemaining = remaining;
        DrawCentred(FormatRemainingTime(remaining), kTimeCentreX, Color::COLOR_WHITE);
        return;
    }
    if (m_llLastPipRemaining - remaining >= kPipIntervalMs) {
        m_llLastPipRemaining = remaining;
        m_audio.AudioPlayerPlay(m_audio.m_pPlayer6);
    }
    DrawCentred(FormatRemainingTime(remaining), kTimeCentreX, Color::COLOR_RED);
}

void TarvikGame::DrawScore() {
    // Leaves the colour white, which the aim curve draws with.
    String text;
    text.Append(static_cast<int>(m_nScore));
    DrawCentred(text, kScoreCentreX, Color::COLOR_WHITE);
}
