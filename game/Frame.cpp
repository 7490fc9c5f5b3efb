// SPDX-License-Identifier: Zlib
// Frame.cpp: one frame of the game, picked by the screen it is on. The play
// and time-up screens advance the game by a step and draw the field; the
// settings screen is a still picture. Everything is drawn on pDestCanvas,
// which is valid only during the frame.
#include "game/Layout.h"
#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "store/ScoreDbManager.h"
#include "store/StoreRetry.h"

using Osp::Base::String;
using Osp::Graphics::Bitmap;
using Osp::Graphics::Canvas;
using Osp::Graphics::Font;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

// The time-up texts: the font, and each number's offset from its label's
// right edge (label corners at (109, 103) and (55, 130)).
constexpr int kTimeUpFontStyle = 3;
constexpr int kTimeUpFontSize = 16;
constexpr int kScoreTextOffsetX = 114;
constexpr int kScoreTextY = 111;
constexpr int kBestTextOffsetX = 60;
constexpr int kBestTextY = 138;

// A failed or impossible draw leaves the element out; the frame goes on.
void DrawAt(const Bitmap* bitmap, int x, int y) {
    if (bitmap) pDestCanvas->DrawBitmap(Point(x, y), *bitmap);
}

void DrawAt(const Bitmap* bitmap, LayoutCorner corner) { DrawAt(bitmap, corner.x, corner.y); }

void DrawScaled(const Bitmap* bitmap, int x, int y, int width, int height) {
    if (bitmap) pDestCanvas->DrawBitmap(Rectangle(x, y, width, height), *bitmap);
}

// The settings screen's ground, title and thumbnail frames.
const wchar_t* const kSettingsTitleText = L"CHOOSE A COURT";
constexpr int kSettingsTitleSize = 16;
const Osp::Graphics::Color kSettingsGround(14, 16, 28);
const Osp::Graphics::Color kSettingsTitle(0xFF, 0xE0, 0x40);
const Osp::Graphics::Color kSettingsFrame(0x60, 0x60, 0x78);

int WidthOf(const Bitmap* bitmap) { return bitmap ? bitmap->GetWidth() : 0; }

void DrawNumber(int value, int x, int y) {
    String text;
    text.Append(value);
    pDestCanvas->DrawText(Point(x, y), text);
}

void DrawTimeUpOverlay(TarvikGame& game) {
    Font font;
    font.Construct(kTimeUpFontStyle, kTimeUpFontSize);
    pDestCanvas->SetFont(font);
    // No colour is set: the texts keep the white the score display left.
    DrawNumber(game.m_nScore, WidthOf(game.m_pScoreBitmap) + kScoreTextOffsetX, kScoreTextY);

    const bool bestWaits = StoreRetry::IsPending(StoreRetry::kBestScoreKey);
    if (!game.m_bTimeUpBestRead || (game.m_bTimeUpBestWaiting && !bestWaits)) {
        int best = 0;
        ScoreDbManager::GetHighestScore(best);
        game.m_nTimeUpBest = best;
        game.m_bTimeUpBestRead = true;
        game.m_bTimeUpBestWaiting = bestWaits;
    }
    DrawNumber(game.m_nTimeUpBest, WidthOf(game.m_pHighScoreBitmap) + kBestTextOffsetX, kBestTextY);

    DrawAt(game.m_pTimeUpBitmap, 100, 35);
    DrawAt(game.m_pScoreBitmap, 109, 103);
    DrawAt(game.m_pHighScoreBitmap, 55, 130);
    DrawAt(game.m_pPlayAgainBitmap, PLAY_AGAIN_BUTTON);
}

// The settings screen, drawn whole: its own dark ground, the title, each
// court's thumbnail in a thin frame with its check box under it, and BACK.
void DrawSettingsScreen(TarvikGame& game) {
    pDestCanvas->FillRectangle(kSettingsGround, Rectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    Font font;
    if (font.Construct(kTimeUpFontStyle, kSettingsTitleSize) == Osp::Base::E_SUCCESS) {
        const Osp::Graphics::Color before = pDestCanvas->GetForegroundColor();
        pDestCanvas->SetFont(font);
        pDestCanvas->SetForegroundColor(kSettingsTitle);
        const Rectangle title = SettingsTitleBox(*pDestCanvas);
        pDestCanvas->DrawText(Point(title.x, title.y), String(kSettingsTitleText));
        pDestCanvas->SetForegroundColor(before);
    }
    for (const CourtSlot& court : COURT_SLOTS) {
        const LayoutCorner t = court.thumbnail;
        pDestCanvas->FillRectangle(kSettingsFrame, Rectangle(t.x - 1, t.y - 1, COURT_THUMB_WIDTH + 2, COURT_THUMB_HEIGHT + 2));
        DrawScaled(game.*court.bitmap, t.x, t.y, COURT_THUMB_WIDTH, COURT_THUMB_HEIGHT);
        const Bitmap* mark =
            (game.m_pBackgroundBitmap == game.*court.bitmap) ? game.m_pCheckMarkBitmap : game.m_pCheckUnmarkBitmap;
        DrawAt(mark, court.checkBox);
    }
    DrawAt(game.m_pBackBitmap, BACK_BUTTON);
}

}  // namespace

Rectangle SettingsTitleBox(Canvas& canvas) {
    Font font;
    if (font.Construct(kTimeUpFontStyle, kSettingsTitleSize) != Osp::Base::E_SUCCESS) return Rectangle(0, 0, 0, 0);
    canvas.SetFont(font);
    const int w = canvas.GetTextWidth(String(kSettingsTitleText));
    return Rectangle((SCREEN_WIDTH - w) / 2, 1, w, SETTINGS_TITLE_BOTTOM - 1);
}

bool TarvikGame::Game_Main() {
    // The screen is read once: a frame in which the time runs out finishes as
    // a play frame, and the time-up overlay first shows on the next one.
    const std::uint8_t state = m_nGameState;
    if (state != GAME_STATE_TIME_UP) m_bTimeUpBestRead = false;
    if (state == GAME_STATE_PLAY) {
        DrawGameMain();
    } else if (state == GAME_STATE_TIME_UP) {
        DrawGameMain();
        DrawTimeUpOverlay(*this);
    } else if (state > GAME_STATE_TIME_UP) {
        DrawSettingsScreen(*this);
    }
    return true;
}

void TarvikGame::DrawGameMain() {
    // Balls are added only between frames; the passes run from this count.
    int count = m_ballList.GetCount();

    DrawAt(m_pBackgroundBitmap, 0, 0);
    DrawAt(m_pBoardBitmap, 249, 3);  // behind the countdown
    DrawAt(m_pBoardBitmap, 325, 3);  // behind the score
    DrawAt(m_pSettingsBitmap, SETTINGS_BUTTON);

    DrawTime();  // may end the game: the rest of this frame still runs
    DrawScore();

    if (m_bX2Active) DrawAt(m_pX2Bitmap, 105, 6);
    if (m_bX3Active) DrawAt(m_pX3Bitmap, 137, 6);

    // Wow and yehaa share a place; yehaa, drawn later, lies on top.
    if (m_bShowWow) DrawShowLittleBp(27, 90, m_pWowBitmap, m_bShowWow, m_nWowTicks);
    if (m_bShowYehaa) DrawShowLittleBp(27, 90, m_pYehaaBitmap, m_bShowYehaa, m_nYehaaTicks);
    if (m_bShowClean) DrawShowLittleBp(27, 45, m_pCleanBitmap, m_bShowClean, m_nCleanTicks);

    MotionPass(count);
    DrawingPass(count);

    Draw_BOB2(&m_ballStart, nullptr);
    // After the balls, so that they pass behind the hoop.
    DrawAt(m_pBasketBitmap, 47, 93);
    // Over everything, and only on the play screen: a drag still held when
    // the time runs out leaves no curve on the time-up screen.
    if (m_bAiming && m_nGameState == GAME_STATE_PLAY) DrawCurve();
}
