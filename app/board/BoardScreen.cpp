// SPDX-License-Identifier: Zlib
// BoardScreen.cpp: the board's two columns, the name keyboard, their clicks.
#include "app/board/BoardScreen.h"

#include "app/board/BoardPlay.h"
#include "app/board/BoardProtocol.h"
#include "game/GameView.h"

using Osp::Base::String;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace BoardScreen {

namespace {

// This state belongs to the one screen there can be. Key, Touch, Draw and Typed all work on it,
// and none of it is locked, so they must run on the same thread.
bool g_open = false;
// Neither Open nor Close clears this, so a half-typed name is still there when the screen comes
// back. Act keeps it to 16 characters.
std::string g_typed;
int g_pressed = -1;  // the item under the press, -1: none
// Set when the name screen opens and again when a name is sent; Draw clears it once a name exists.
// A refused name leaves it set, so the next accepted one still brings the boards.
bool g_fetchOnName = false;  // the boards are fetched once the name is taken

// The board's columns: today's daily board on the left, the week's on the right.
constexpr int kColumnX[2] = {8, 204};
// The left column spans 8 to 196 and the right one 204 to 392, which leaves an 8 pixel margin on a
// 400 pixel screen.
constexpr int kColumnW = 188;
// Fifteen rows end at 42 + 15 * 11 = 207, just above the switch at 210. More rows would run into
// it.
constexpr int kRowsTop = 42, kRowH = 11, kMostRows = 15;

// The name keyboard: three rows of keys and a row of SPACE, DEL and OK.
const char* const kKeyRows[] = {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "0123456789.-_"};
// Keys are 28 pixels apart and rows 26, so the thirteenth key ends at 31 + 12 * 28 + 26 = 393.
// ItemAt and DrawNaming repeat this sum and must agree.
constexpr int kKeyW = 26, kKeyH = 22, kKeysLeft = 31, kKeysTop = 98;
constexpr int kWideKeysTop = kKeysTop + 3 * (kKeyH + 4);
struct WideKey {
    const char* label;
    int x, w;
};
// The order matters: ItemAt returns kItemSpace plus the index here, and DrawNaming takes index 2
// for OK.
const WideKey kWideKeys[] = {{"SPACE", 31, 130}, {"DEL", 171, 80}, {"OK", 261, 108}};
// A character key's item is its own character code, so the special items start well above those. A
// board row is 2000 + column * 100 + row: 2103 is the fourth row of the right column.
constexpr int kItemSpace = 1000, kItemDel = 1001, kItemOk = 1002, kItemOff = 1003, kItemRowBase = 2000;
// The switch that turns the board off, at the foot of the boards.
constexpr int kOffX = 316, kOffY = 210, kOffW = 76, kOffH = 14;

const Color kPanel(16, 20, 28);
const Color kText(235, 235, 235);
const Color kDim(150, 160, 175);
const Color kGold(255, 210, 60);
const Color kKey(52, 62, 80);

void Fill(Canvas& c, int x, int y, int w, int h, const Color& color) { c.FillRectangle(color, Rectangle(x, y, w, h)); }

// Returns the width drawn, or 0 with nothing drawn when the font can't be made. The canvas keeps
// the font and colour set here.
int Text(Canvas& c, int x, int y, const std::string& text, const Color& color, int size = 11) {
    Osp::Graphics::Font font;
    if (font.Construct(3, size) != Osp::Base::E_SUCCESS) return 0;
    c.SetFont(font);
    c.SetForegroundColor(color);
    const String s(text.c_str());
    c.DrawText(Point(x, y), s);
    return c.GetTextWidth(s);
}

// Must use the same font style as Text, or right-aligned and centred words would be off. It also
// changes the canvas's font.
int Width(Canvas& c, const std::string& text, int size) {
    Osp::Graphics::Font font;
    if (font.Construct(3, size) != Osp::Base::E_SUCCESS) return 0;
    c.SetFont(font);
    return c.GetTextWidth(String(text.c_str()));
}

// The right and bottom edges are outside, so a point on the border of two touching rows belongs to
// the lower one only.
bool Inside(int x, int y, int left, int top, int w, int h) {
    return x >= left && x < left + w && y >= top && y < top + h;
}

// Asked afresh at each use, so the screen changes from keyboard to boards by itself once BoardPlay
// has a name.
bool Naming() { return !BoardPlay::HasName(); }

// Which item (a key, or a board row) lies at (x, y); -1 for none.
int ItemAt(int x, int y) {
    if (Naming()) {
        for (int r = 0; r < 3; ++r)
            for (int k = 0; kKeyRows[r][k]; ++k)
                if (Inside(x, y, kKeysLeft + k * (kKeyW + 2), kKeysTop + r * (kKeyH + 4), kKeyW, kKeyH))
                    return kKeyRows[r][k];
        for (int i = 0; i < 3; ++i)
            if (Inside(x, y, kWideKeys[i].x, kWideKeysTop, kWideKeys[i].w, kKeyH)) return kItemSpace + i;
        return -1;
    }
    // Tested before the boards are known to be ready, so the switch works while they are still
    // being fetched.
    if (Inside(x, y, kOffX, kOffY, kOffW, kOffH)) return kItemOff;
    const BoardPlay::Boards& boards = BoardPlay::LastBoards();
    if (!boards.ready) return -1;
    for (int column = 0; column < 2; ++column) {
        const Board::Page& page = column == 0 ? boards.daily : boards.open;
        // The same limit as in DrawColumn, so only rows that are drawn can be clicked.
        for (int i = 0; i < int(page.entries.size()) && i < kMostRows; ++i)
            if (Inside(x, y, kColumnX[column], kRowsTop + i * kRowH, kColumnW, kRowH))
                return kItemRowBase + column * 100 + i;
    }
    return -1;
}

// Carries out one item, for Touch and for Typed alike, so the rules on length and spaces hold for
// both ways of typing.
void Act(int item) {
    if (item < 0) return;
    if (item >= kItemRowBase) {
        const int column = (item - kItemRowBase) / 100, row = (item - kItemRowBase) % 100;
        const BoardPlay::Boards& boards = BoardPlay::LastBoards();
        const Board::Page& page = column == 0 ? boards.daily : boards.open;
        // Checks the row against the page as it is now; an item without an entry does nothing.
        if (row < int(page.entries.size())) BoardPlay::WatchReplay(page.entries[row].replay, page.entries[row].name);
        return;
    }
    if (item == kItemOff) {
        BoardPlay::TurnOff();
        g_open = false;
        return;
    }
    if (item == kItemDel) {
        // pop_back on an empty string is undefined behaviour, hence the check.
        if (!g_typed.empty()) g_typed.pop_back();
    } else if (item == kItemOk) {
        if (Board::IsValidName(g_typed)) BoardPlay::ChooseName(g_typed);
    } else if (item == kItemSpace) {
        // A space is not taken as the first character, so a name can't begin with one.
        if (!g_typed.empty() && g_typed.size() < 16) g_typed += ' ';
    } else if (g_typed.size() < 16) {
        g_typed += char(item);
    }
}

void DrawColumn(Canvas& c, int column, const Board::Page& page, const std::string& title) {
    const int x = kColumnX[column];
    Text(c, x, 26, title + " (" + Board::Grouped(page.of) + ")", kGold, 12);
    if (page.entries.empty()) Text(c, x, kRowsTop, "no games yet", kDim);
    // 0 means no row has been drawn yet, which keeps the gap line off the first row. After rank
    // 10, rank 48 gets a line because 48 > 11, while rank 11 gets none.
    int previous = 0;
    for (int i = 0; i < int(page.entries.size()) && i < kMostRows; ++i) {
        const Board::Entry& e = page.entries[i];
        const int y = kRowsTop + i * kRowH;
        const bool mine = e.name == BoardPlay::Name();
        if (mine) Fill(c, x - 2, y, kColumnW, kRowH, Color(70, 60, 20));
        // The rows around the player follow the top ten with a gap.
        if (previous && e.rank > previous + 1) Fill(c, x, y, kColumnW - 4, 1, kDim);
        previous = e.rank;
        const Color& color = mine ? kGold : kText;
        Text(c, x, y, Board::Grouped(e.rank), kDim);
        Text(c, x + 36, y, e.name, color);
        const std::string score = Board::Grouped(e.score);
        // Right-aligned: in the left column each score ends at 8 + 188 - 8 = 188, whatever its
        // width.
        Text(c, x + kColumnW - 8 - Width(c, score, 11), y, score, color);
    }
}

void DrawBoards(Canvas& c) {
    Text(c, 8, 4, "ONLINE BOARD", kGold, 16);
    const std::string back = "B, Esc or a click: back";
    Text(c, 392 - Width(c, back, 11), 8, back, kDim);
    const BoardPlay::Boards& boards = BoardPlay::LastBoards();
    if (!boards.ready) {
        Text(c, 8, 60, boards.words.empty() ? "fetching the boards..." : boards.words, kText, 12);
    } else {
        DrawColumn(c, 0, boards.daily, "TODAY'S DAILY");
        DrawColumn(c, 1, boards.open, "THIS WEEK");
    }
    Fill(c, kOffX, kOffY, kOffW, kOffH, g_pressed == kItemOff ? Color(58, 120, 216) : kKey);
    Text(c, kOffX + 6, kOffY + 1, "TURN OFF", kText, 10);
    const std::string replay = BoardPlay::ReplayWords();
    Text(c, 8, 214, replay.empty() ? "Click an entry to watch its replay." : replay, kText);
    Text(c, 8, 226, "You are " + BoardPlay::Name() + ". Sent: your name and the replay of each game, nothing else.",
         kDim, 10);
}

void DrawNaming(Canvas& c) {
    Text(c, 8, 4, "A NAME FOR THE BOARD", kGold, 16);
    const std::string back = "B, Esc: back";
    Text(c, 392 - Width(c, back, 11), 8, back, kDim);
    Text(c, 8, 28, "Sent to the board: this name and the replay of each game, nothing else.", kDim, 10);
    Fill(c, 31, 48, 338, 30, Color(36, 44, 58));
    Text(c, 40, 52, g_typed + "_", kText, 18);
    const std::string words = BoardPlay::NameWords();
    // One line serves both the hint and the reason a name was refused, told apart by colour.
    Text(c, 31, 82, words.empty() ? "1 to 16 letters, digits, spaces, '.', '-', '_'" : words,
         words.empty() ? kDim : Color(255, 120, 100), 10);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; kKeyRows[r][k]; ++k) {
            const int x = kKeysLeft + k * (kKeyW + 2), y = kKeysTop + r * (kKeyH + 4);
            Fill(c, x, y, kKeyW, kKeyH, g_pressed == kKeyRows[r][k] ? Color(58, 120, 216) : kKey);
            const std::string label(1, kKeyRows[r][k]);
            Text(c, x + (kKeyW - Width(c, label, 13)) / 2, y + 3, label, kText, 13);
        }
    for (int i = 0; i < 3; ++i) {
        const WideKey& k = kWideKeys[i];
        // OK turns green under the same test that Act applies before sending the name.
        const bool ok = i == 2 && Board::IsValidName(g_typed);
        Fill(c, k.x, kWideKeysTop, k.w, kKeyH,
             g_pressed == kItemSpace + i ? Color(58, 120, 216) : ok ? Color(40, 110, 50) : kKey);
        Text(c, k.x + (k.w - Width(c, k.label, 13)) / 2, kWideKeysTop + 3, k.label, kText, 13);
    }
}

}  // namespace

bool IsOpen() { return g_open; }

bool Open(const TarvikGame& game) {
    if (!BoardPlay::IsOn() && !BoardPlay::TurnOn()) return false;
    // The game waits underneath only before its first shot or after its time.
    const GameView view(game);
    const bool waiting = (view.InPlay() && view.ShotCount() == 0 && !view.Aiming()) || view.State() == GAME_STATE_TIME_UP;
    if (!waiting) return false;
    g_open = true;
    g_pressed = -1;
    // Without a name the fetch is put off until Draw sees one. With a name, each opening fetches
    // again.
    if (Naming())
        g_fetchOnName = true;
    else
        BoardPlay::FetchBoards();
    return true;
}

// Forgets the press, so a release arriving later can't act on an item from before.
void Close() {
    g_open = false;
    g_pressed = -1;
}

bool Key(TarvikGame& game, Osp::Ui::KeyCode key) {
    // CLEAR counts as handled even when Open refuses, so the caller never sees it.
    if (key == Osp::Ui::KEY_CLEAR) {
        if (g_open)
            Close();
        else
            Open(game);
        return true;
    }
    // The OK key (Esc too, while a screen is open) closes it.
    if (g_open && key == Osp::Ui::KEY_OK) {
        Close();
        return true;
    }
    return false;
}

// An item acts on release, and only if the press began on it; sliding off cancels it. While the
// screen is open every touch is claimed, so none reaches the game.
bool Touch(TarvikGame&, Osp::Ui::TouchStatus status, int x, int y) {
    if (!g_open) return false;
    const int item = ItemAt(x, y);
    if (status == Osp::Ui::TOUCH_PRESSED) g_pressed = item;
    if (status != Osp::Ui::TOUCH_RELEASED) return true;
    const bool same = item == g_pressed;
    // Cleared before Act, which may close the screen. The comparison above has already used it.
    g_pressed = -1;
    if (same && item >= 0) {
        if (Naming() && item == kItemOk) g_fetchOnName = true;
        Act(item);
    } else if (item < 0 && !Naming()) {
        // A click beside the entries goes back.
        Close();
    }
    return true;
}

void Draw(Canvas& canvas) {
    if (!g_open) return;
    // A name just taken: the boards come next.
    if (g_fetchOnName && !Naming()) {
        // Cleared before the call so that one accepted name starts one fetch, not one per drawing.
        g_fetchOnName = false;
        BoardPlay::FetchBoards();
    }
    // Only the foreground colour is put back afterwards; the font stays as the last Text or Width
    // left it.
    const Color kept = canvas.GetForegroundColor();
    Fill(canvas, 0, 0, 400, 240, kPanel);
    if (Naming())
        DrawNaming(canvas);
    else
        DrawBoards(canvas);
    canvas.SetForegroundColor(kept);
}

bool WantsText() { return g_open && Naming(); }

// Each character is turned into the item of the matching on-screen key, so Act applies the same
// limits to it.
void Typed(const std::string& text) {
    if (!WantsText()) return;
    for (const char c : text) {
        if (c == '\b') {
            Act(kItemDel);
        } else if (c == '\n') {
            g_fetchOnName = true;
            Act(kItemOk);
        } else if (c == ' ') {
            // Goes through the space item rather than the branch below, so that a leading space is
            // dropped.
            Act(kItemSpace);
        } else if (Board::IsValidName(std::string(1, c))) {
            // Testing the character as a one-letter name filters out whatever a name can't hold,
            // including bytes outside ASCII.
            Act(c);
        }
    }
}

const std::string& TypedName() { return g_typed; }

}  // namespace BoardScreen
