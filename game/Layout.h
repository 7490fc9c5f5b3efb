// SPDX-License-Identifier: Zlib
// Layout.h: where the screens' pieces sit, for the drawing (Frame.cpp) and the
// touch handlers (Input.cpp) alike: a button is as large as the image drawn at
// its corner, so drawing and touching agree as long as both read these.
// Screen pixels, origin top left.
#pragma once

#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"

// The phone's screen: every frame is drawn on this and every touch lands on it.
constexpr int SCREEN_WIDTH = Osp::Graphics::SCREEN_WIDTH;
constexpr int SCREEN_HEIGHT = Osp::Graphics::SCREEN_HEIGHT;

struct LayoutCorner {
    int x, y;
};

// The buttons: the gear of the play screen, "play again" on the time-up
// screen, the back arrow of the settings screen.
constexpr LayoutCorner SETTINGS_BUTTON = {16, 3};
constexpr LayoutCorner PLAY_AGAIN_BUTTON = {219, 155};
constexpr LayoutCorner BACK_BUTTON = {15, 214};

// The courts, one row each: the image's file and field, its check box's
// pressed flag, and where the settings screen puts its thumbnail and its
// check box (as large as "check_mark.png"). The check boxes are where the
// touches land; the thumbnails stand in an even grid of two columns, each
// above its check box with the same gap, clear of the title and BACK. The
// third check box sits at x 124, not under the 94 of the first, and still
// under its column. Everything that counts courts (the loading, the stored
// index, the settings screen, the replay files) reads COURT_COUNT; a court
// is added here and with its field in TarvikGame.h.
struct CourtSlot {
    const wchar_t* file;  // in "/Res/"
    Osp::Graphics::Bitmap* TarvikGame::*bitmap;
    bool TarvikGame::*pressed;  // its check box was pressed and not yet released
    LayoutCorner thumbnail;
    LayoutCorner checkBox;
};
constexpr int COURT_THUMB_WIDTH = 144;
constexpr int COURT_THUMB_HEIGHT = 72;
// The settings screen's title runs from the top down to this line.
constexpr int SETTINGS_TITLE_BOTTOM = 18;
inline constexpr CourtSlot COURT_SLOTS[] = {
    {L"background1.png", &TarvikGame::m_pBackground1Bitmap, &TarvikGame::m_bBackground1Pressed, {36, 22}, {94, 102}},
    {L"background2.png", &TarvikGame::m_pBackground2Bitmap, &TarvikGame::m_bBackground2Pressed, {220, 22}, {290, 102}},
    {L"background3.png", &TarvikGame::m_pBackground3Bitmap, &TarvikGame::m_bBackground3Pressed, {36, 140}, {124, 220}},
    {L"background4.png", &TarvikGame::m_pBackground4Bitmap, &TarvikGame::m_bBackground4Pressed, {220, 140}, {290, 220}},
};
constexpr int COURT_COUNT = int(sizeof COURT_SLOTS / sizeof COURT_SLOTS[0]);

// The settings screen's title as drawn on `canvas` (its font is left set there).
Osp::Graphics::Rectangle SettingsTitleBox(Osp::Graphics::Canvas& canvas);
