// SPDX-License-Identifier: Zlib
// ScreenDress.cpp: the time-up screen without its waiting ball, and the
// settings screen with a title and thumbnails clear of every button.
#include "ScreenDress.h"

#include "GameView.h"
#include "Layout.h"
#include "StatsScreen.h"
#include "spritelib.h"

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace ScreenDress {
namespace {

bool g_hidWaitingBall = false;
bool g_settingsShown = false;

constexpr int kThumbWidth = 160, kThumbHeight = 80;
// Each thumbnail sits above its check box, centred on it where the row
// allows; the rows end above the check boxes (y 102 and 220) and BACK (214).
constexpr int kRowTop[2] = {20, 126};
constexpr int kThumbLeft[COURT_COUNT] = {24, 216, 50, 216};
constexpr int kTitleFontSize = 16;
const Color kScreen(14, 16, 28);
const Color kTitle(0xFF, 0xE0, 0x40);
const Color kFrame(0x60, 0x60, 0x78);

bool SetTitleFont(Canvas& canvas) {
    Osp::Graphics::Font font;
    if (font.Construct(3, kTitleFontSize) != Osp::Base::E_SUCCESS || !font.GetFace()) return false;
    canvas.SetFont(font);
    return true;
}

const wchar_t* const kTitleText = L"CHOOSE A COURT";

}  // namespace

Rectangle SettingsThumbnail(int court) {
    return Rectangle(kThumbLeft[court], kRowTop[court / 2], kThumbWidth, kThumbHeight);
}

Rectangle SettingsTitleBox(Canvas& canvas) {
    if (!SetTitleFont(canvas)) return Rectangle(0, 0, 0, 0);
    const int w = canvas.GetTextWidth(Osp::Base::String(kTitleText));
    return Rectangle((SCREEN_WIDTH - w) / 2, 2, w, kRowTop[0] - 4);
}

bool Key(TarvikGame& game, Osp::Ui::KeyCode key) {
    const GameView view(game);
    const Osp::Graphics::Bitmap* back = view.BackImage();
    if (key != Osp::Ui::KEY_OK || view.State() < GAME_STATE_SETTINGS || !back) return false;
    const int x = BACK_BUTTON.x + back->GetWidth() / 2;
    const int y = BACK_BUTTON.y + back->GetHeight() / 2;
    game.TouchPressed(x, y);
    game.TouchReleased(x, y);
    g_settingsShown = false;
    return true;
}

bool EscapeIsOk() { return StatsScreen::IsOpen() || g_settingsShown; }

// The one place above the game that writes a field of it. The time-up frame
// draws the waiting ball among its own pieces, and no method of the game
// leaves it out; painting over it afterwards would need the court and the
// labels under it again. So the flag is cleared for the frame and set back
// right after it, before anything (the trace, the bot) reads the game:
// nothing the game decides or reports depends on it.
void Before(TarvikGame& game) {
    const GameView view(game);
    g_hidWaitingBall = view.State() == GAME_STATE_TIME_UP && view.WaitingShown();
    if (g_hidWaitingBall) game.m_ballStart.flags &= ~BOB_FLAG_VISIBLE;
}

void After(TarvikGame& game, Canvas& canvas) {
    if (g_hidWaitingBall) game.m_ballStart.flags |= BOB_FLAG_VISIBLE;
    g_hidWaitingBall = false;
    const GameView view(game);
    g_settingsShown = view.State() >= GAME_STATE_SETTINGS;
    if (!g_settingsShown) return;

    const Color before = canvas.GetForegroundColor();
    canvas.FillRectangle(kScreen, Rectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    if (SetTitleFont(canvas)) {
        const Rectangle title = SettingsTitleBox(canvas);
        canvas.SetForegroundColor(kTitle);
        canvas.DrawText(Point(title.x, title.y), Osp::Base::String(kTitleText));
    }
    for (int i = 0; i < COURT_COUNT; ++i) {
        const CourtSlot& slot = COURT_SLOTS[i];
        const Rectangle thumb = SettingsThumbnail(i);
        canvas.FillRectangle(kFrame, Rectangle(thumb.x - 1, thumb.y - 1, thumb.width + 2, thumb.height + 2));
        const Osp::Graphics::Bitmap* court = view.CourtImageAt(i);
        if (court) canvas.DrawBitmap(thumb, *court);
        if (const Osp::Graphics::Bitmap* box = view.CheckBoxImage(view.CourtImage() == court))
            canvas.DrawBitmap(Point(slot.checkBox.x, slot.checkBox.y), *box);
    }
    if (const Osp::Graphics::Bitmap* back = view.BackImage()) canvas.DrawBitmap(Point(BACK_BUTTON.x, BACK_BUTTON.y), *back);
    canvas.SetForegroundColor(before);
}

}  // namespace ScreenDress
