// SPDX-License-Identifier: Zlib
// Badges.cpp: the multiplier badges earned by baskets of consecutive shots,
// and the pulsing popups. The flight code calls CheckX2 after each basket
// scored in play and CheckX3 when a ball leaves play; the frame calls
// DrawShowLittleBp for each popup that shows.
#include <cassert>
#include <cstdlib>

#include "game/TarvikGame.h"

using Osp::Graphics::Bitmap;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

// A popup pulses: 6 frames at full size, then 4 frames shrunk by kShrink on
// every side around the same centre, for 61 frames in all (ticks 0..60).
constexpr int kPulsePeriod = 10;
constexpr int kFullSizeTicks = 6;
constexpr int kShrink = 4;
constexpr int kLastTick = 60;

}  // namespace

namespace {

void TellBadges(TarvikGame& game, bool x2Before, bool x3Before) {
    if (game.m_pEvents && (x2Before != game.m_bX2Active || x3Before != game.m_bX3Active))
        game.m_pEvents->OnBadgeChanged(game.m_bX2Active, game.m_bX3Active);
}

}  // namespace

void TarvikGame::CheckX2(BOB* ball) {
    assert(ball);
    const bool x2 = m_bX2Active, x3 = m_bX3Active;
    const int serial = ball->userInt[BALL_SERIAL];
    if (!m_bX2Active) {
        // Consecutive shots in either order: both may be in the air at once.
        // The game starts with -2 so that shot 0's basket alone earns nothing.
        if (std::abs(serial - m_nLastScoredSerial) == 1) {
            m_bX2Active = true;
            m_nStreakSerial = m_nShotCount;  // the next ball launched must score
            m_bShowWow = true;
        }
        m_nLastScoredSerial = serial;
    } else if (serial == m_nStreakSerial) {
        m_bX3Active = true;
        m_bShowYehaa = true;
        m_bShowWow = false;  // its counter runs on from where it stopped
        m_nStreakSerial = m_nShotCount;
        m_audio.AudioPlayerPlay(m_audio.m_pPlayer4);
    }
    TellBadges(*this, x2, x3);
}

void TarvikGame::CheckX3(BOB* ball) {
    assert(ball);
    // The streak's own target leaving unscored keeps the badges; a later
    // ball leaving ends them.
    if (ball->userInt[BALL_SERIAL] - m_nStreakSerial > 0) {
        const bool x2 = m_bX2Active, x3 = m_bX3Active;
        m_bX2Active = false;
        m_bX3Active = false;
        TellBadges(*this, x2, x3);
    }
}

void TarvikGame::DrawShowLittleBp(int x, int y, Bitmap* bitmap, bool& show, int& ticks) {
    assert(bitmap);
    if (ticks % kPulsePeriod < kFullSizeTicks) {
        pDestCanvas->DrawBitmap(Point(x, y), *bitmap);
    } else {
        pDestCanvas->DrawBitmap(Rectangle(x + kShrink, y + kShrink, bitmap->GetWidth() - 2 * kShrink,
                                          bitmap->GetHeight() - 2 * kShrink),
                                *bitmap);
    }
    ++ticks;
    if (ticks > kLastTick) {
        show = false;
        ticks = 0;
    }
}
