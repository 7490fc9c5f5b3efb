// SPDX-License-Identifier: Zlib
// HostOverlay.cpp: the pause menu's keys and pointer, and the drawing of the
// menu, the volume bar and the mute sign over a copy of the picture.
#include "host/HostOverlay.h"

#include <algorithm>
#include <string>

#include "host/HostPicture.h"

namespace Osp {
namespace Host {
namespace {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Font;
using Osp::Graphics::Point;

// Pixels, not bytes. Rows follow each other without padding, so loops and copies may run straight
// through the picture.
constexpr std::size_t kPixels = std::size_t(kPictureWidth) * kPictureHeight;

// The menu: a board in the middle of the picture, a title and one row per
// item, as tall as the rows need.
constexpr int kPanelX = 112, kPanelW = 176;
// The note under the rows has room for two lines of its small type.
constexpr int kTitleH = 34, kItemH = 24, kItemGap = 6, kPanelPad = 8, kNoteLineH = 12, kNoteH = 2 * kNoteLineH + 2;
constexpr int kItemX = 132, kItemW = 136;
constexpr int kPanelH = kTitleH + PauseMenu::kItemCount * (kItemH + kItemGap) - kItemGap + kPanelPad + kNoteH;
constexpr int kPanelY = (kPictureHeight - kPanelH) / 2;
constexpr int ItemY(int i) { return kPanelY + kTitleH + i * (kItemH + kItemGap); }

// The on-screen buttons: 24 x 24, in the top bar between the gear (x 16 to
// 44) and the X2 badge (from x 105).
constexpr int kButtonY = 5, kButtonSize = 24;
constexpr int kPauseButtonX = 50, kSoundButtonX = 78;

// The volume bar: a panel at the bottom middle, a bar one pixel per unit.
constexpr int kVolumePanelX = 130, kVolumePanelY = 198, kVolumePanelW = 140, kVolumePanelH = 34;
constexpr int kBarX = 136, kBarY = 220, kBarW = 100, kBarH = 6;

// The mute sign's corner, bottom right, clear of the game's buttons.
constexpr int kMuteX = 370, kMuteY = 212;

constexpr std::uint32_t kPanel = 0xD0202830u;
// The menu and the buttons take the scoreboards' look: a near-black plate
// with a light rim, and the ball's orange for what is selected.
constexpr std::uint32_t kBoard = 0xF0141820u;
constexpr std::uint32_t kRim = 0xFFB8BEC8u;
constexpr std::uint32_t kSelected = 0xFFE8782Au;
constexpr std::uint32_t kUnselected = 0xFF2C323Eu;
constexpr std::uint32_t kButtonFace = 0xC0141820u;
constexpr std::uint32_t kBarEmpty = 0xFF505866u;
constexpr std::uint32_t kBarFull = 0xFFFFFFFFu;
constexpr std::uint32_t kBarMuted = 0xFF8890A0u;
constexpr std::uint32_t kCross = 0xFFE03030u;

// Weighted mean per channel, with 127 added to round to nearest: 0x20 at alpha 208 over 255 gives
// (6656 + 11985 + 127) / 255 = 73. Alpha 255 gives exactly `over`, alpha 0 exactly the colour
// under it, and the result is opaque either way.
std::uint32_t Blend(std::uint32_t under, std::uint32_t over) {
    const std::uint32_t a = over >> 24;
    auto mix = [&](int shift) {
        const std::uint32_t u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        return ((o * a + u * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

bool Inside(Point p, int x, int y, int w, int h) { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }

// Text centred in a box, in white; skipped when no font can be had.
void DrawCentred(std::uint32_t* picture, const wchar_t* text, int x, int y, int w, int h, int size) {
    Canvas canvas;
    if (canvas.Construct(picture, kPictureWidth, kPictureHeight, kPictureWidth) != Osp::Base::E_SUCCESS) return;
    Font font;
    if (font.Construct(Osp::Graphics::FONT_STYLE_BOLD, size) != Osp::Base::E_SUCCESS || !font.GetFace()) return;
    canvas.SetFont(font);
    canvas.SetForegroundColor(Color::COLOR_WHITE);
    const Osp::Base::String s(text);
    // Half the spare room goes before the text; text larger than the box makes the offset negative
    // and sticks out on both sides.
    canvas.DrawText(Point(x + (w - canvas.GetTextWidth(s)) / 2, y + (h - font.GetFace()->GetLineHeight()) / 2), s);
}

// A plate with a one-pixel light rim and cut corners, as the scoreboards.
void DrawPlate(std::uint32_t* picture, int x, int y, int w, int h, std::uint32_t face) {
    BlendRect(picture, x + 1, y, w - 2, 1, kRim);
    BlendRect(picture, x + 1, y + h - 1, w - 2, 1, kRim);
    BlendRect(picture, x, y + 1, 1, h - 2, kRim);
    BlendRect(picture, x + w - 1, y + 1, 1, h - 2, kRim);
    BlendRect(picture, x + 1, y + 1, w - 2, h - 2, face);
}

void Dim(std::uint32_t* picture) {
    for (std::size_t i = 0; i < kPixels; ++i) picture[i] = 0xFF000000u | ((picture[i] >> 1) & 0x007F7F7Fu);
}

// Text in a colour at a point, skipped when no font can be had.
void DrawLine(std::uint32_t* picture, const wchar_t* text, int x, int y, int size, Color color) {
    Canvas canvas;
    if (canvas.Construct(picture, kPictureWidth, kPictureHeight, kPictureWidth) != Osp::Base::E_SUCCESS) return;
    Font font;
    if (font.Construct(Osp::Graphics::FONT_STYLE_BOLD, size) != Osp::Base::E_SUCCESS || !font.GetFace()) return;
    canvas.SetFont(font);
    canvas.SetForegroundColor(color);
    canvas.DrawText(Point(x, y), Osp::Base::String(text));
}

// One page: how a shot goes, what a clean basket and the badges give, and
// the clock.
const wchar_t* const kHowTo[][2] = {
    {L"Shoot", L"Press the ball, drag up and to the left, let go."},
    {L"", L"The cross marks the top of the ball's flight."},
    {L"Clean", L"A basket touching neither rim nor board: +8 s."},
    {L"x2, x3", L"Score with two shots in a row: x2 points;"},
    {L"", L"score again with the next shot: x3. A later"},
    {L"", L"ball leaving play without a basket ends them."},
    {L"Clock", L"90 s from your first shot; a clean basket adds 8 s."},
};

void DrawHowTo(std::uint32_t* picture) {
    constexpr int x = 14, y = 18, w = kPictureWidth - 28, h = kPictureHeight - 36;
    DrawPlate(picture, x, y, w, h, kBoard);
    DrawCentred(picture, L"How to play", x, y + 4, w, 24, 18);
    int line = y + 34;
    const Color accent(0xE8, 0x78, 0x2A), ink(0xF0, 0xF0, 0xF0);
    for (const auto& row : kHowTo) {
        DrawLine(picture, row[0], x + 10, line, 12, accent);
        DrawLine(picture, row[1], x + 62, line, 12, ink);
        line += 18;
    }
    DrawCentred(picture, L"Any key or a click: back", x, y + h - 22, w, 18, 11);
}

void DrawMenu(std::uint32_t* picture, const PauseMenu& menu) {
    Dim(picture);
    if (menu.ShowingHowTo()) {
        DrawHowTo(picture);
        return;
    }
    DrawPlate(picture, kPanelX, kPanelY, kPanelW, kPanelH, kBoard);
    DrawCentred(picture, L"PAUSED", kPanelX, kPanelY + 4, kPanelW, kTitleH - 6, 20);
    for (int i = 0; i < PauseMenu::kItemCount; ++i) {
        DrawPlate(picture, kItemX, ItemY(i), kItemW, kItemH, i == menu.SelectedIndex() ? kSelected : kUnselected);
        DrawCentred(picture, kMenuRows[i].text, kItemX, ItemY(i), kItemW, kItemH, 14);
    }
    const PauseMenu::NoteLines note = menu.Shown();
    const int noteY = kPanelY + kPanelH - kNoteH - 2;
    if (note.first && note.second) {
        DrawCentred(picture, note.first, kPanelX, noteY, kPanelW, kNoteLineH, 10);
        DrawCentred(picture, note.second, kPanelX, noteY + kNoteLineH, kPanelW, kNoteLineH, 10);
    } else if (note.first) {
        DrawCentred(picture, note.first, kPanelX, noteY, kPanelW, kNoteH, 10);
    }
}

// A loudspeaker: a box and a cone widening to the right, 16 x 16 at (x, y).
void DrawSpeaker(std::uint32_t* picture, int x, int y) {
    BlendRect(picture, x, y + 5, 4, 6, kBarFull);
    // Each column starts one pixel higher and is two taller than the last, from 6 pixels at y + 5
    // to 16 at y.
    for (int i = 0; i < 6; ++i) BlendRect(picture, x + 4 + i, y + 5 - i, 1, 6 + 2 * i, kBarFull);
}

// The red cross of a muted speaker, beside the speaker drawn at (x, y).
void DrawCross(std::uint32_t* picture, int x, int y) {
    for (int i = 0; i < 7; ++i) {
        BlendRect(picture, x + 13 + i, y + 4 + i, 2, 2, kCross);
        BlendRect(picture, x + 19 - i, y + 4 + i, 2, 2, kCross);
    }
}

// While muted the bar still shows the volume that will sound once the switch
// is off, dimmed, and the speaker is crossed: turning the volume up does not
// end the silence.
void DrawVolume(std::uint32_t* picture, int volume, bool muted) {
    BlendRect(picture, kVolumePanelX, kVolumePanelY, kVolumePanelW, kVolumePanelH, kPanel);
    DrawSpeaker(picture, kBarX, kVolumePanelY + 2);
    if (muted) DrawCross(picture, kBarX, kVolumePanelY + 2);
    const int filled = std::clamp(volume, 0, kBarW);
    BlendRect(picture, kBarX, kBarY, kBarW, kBarH, kBarEmpty);
    BlendRect(picture, kBarX, kBarY, filled, kBarH, muted ? kBarMuted : kBarFull);
    const std::wstring number = std::to_wstring(volume);
    DrawCentred(picture, number.c_str(), kBarX + kBarW, kVolumePanelY, kVolumePanelX + kVolumePanelW - kBarX - kBarW,
                kVolumePanelH, 14);
    if (muted) DrawCentred(picture, L"silent", kBarX + 22, kVolumePanelY, kBarW - 22, 18, 11);
}

// The speaker with a red cross beside it.
void DrawMute(std::uint32_t* picture) {
    BlendRect(picture, kMuteX - 3, kMuteY - 3, 28, 22, kPanel);
    DrawSpeaker(picture, kMuteX, kMuteY);
    DrawCross(picture, kMuteX, kMuteY);
}

// The pause sign (two bars) and the speaker on their plates; the speaker
// crossed while the silent switch is on.
void DrawButtons(std::uint32_t* picture, bool muted) {
    DrawPlate(picture, kPauseButtonX, kButtonY, kButtonSize, kButtonSize, kButtonFace);
    BlendRect(picture, kPauseButtonX + 7, kButtonY + 6, 4, 12, kBarFull);
    BlendRect(picture, kPauseButtonX + 13, kButtonY + 6, 4, 12, kBarFull);
    DrawPlate(picture, kSoundButtonX, kButtonY, kButtonSize, kButtonSize, kButtonFace);
    DrawSpeaker(picture, kSoundButtonX + 2, kButtonY + 4);
    if (muted) {
        DrawCross(picture, kSoundButtonX + 1, kButtonY + 3);
    } else {
        // Two sound waves.
        BlendRect(picture, kSoundButtonX + 15, kButtonY + 9, 1, 6, kBarFull);
        BlendRect(picture, kSoundButtonX + 18, kButtonY + 7, 1, 10, kBarFull);
    }
}

}  // namespace

void Overlay::DrawButtonsOver(std::uint32_t* picture, bool muted) const { DrawButtons(picture, muted); }
int Overlay::ButtonsTop() { return kButtonY; }
int Overlay::ButtonsBottom() { return kButtonY + kButtonSize; }

Osp::Graphics::Rectangle ScreenButtonBox(ScreenButton button) {
    if (button == ScreenButton::None) return Osp::Graphics::Rectangle(0, 0, 0, 0);
    return Osp::Graphics::Rectangle(button == ScreenButton::Pause ? kPauseButtonX : kSoundButtonX, kButtonY, kButtonSize,
                                    kButtonSize);
}

ScreenButton ScreenButtonAt(Point p) {
    for (ScreenButton b : {ScreenButton::Pause, ScreenButton::Sound}) {
        const Osp::Graphics::Rectangle r = ScreenButtonBox(b);
        if (Inside(p, r.x, r.y, r.width, r.height)) return b;
    }
    return ScreenButton::None;
}

Osp::Graphics::Rectangle PauseMenu::ItemBox(int item) { return Osp::Graphics::Rectangle(kItemX, ItemY(item), kItemW, kItemH); }

// Clipping comes first, so a rectangle partly or wholly outside is fine: x = -3 with width 10
// fills columns 0 to 6. A width or height of zero or less draws nothing.
void BlendRect(std::uint32_t* picture, int x, int y, int width, int height, std::uint32_t argb) {
    const int x0 = std::max(x, 0), x1 = std::min(x + width, kPictureWidth);
    const int y0 = std::max(y, 0), y1 = std::min(y + height, kPictureHeight);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            std::uint32_t& p = picture[std::size_t(py) * kPictureWidth + px];
            p = Blend(p, argb);
        }
}

void PauseMenu::Open() {
    m_open = true;
    m_howTo = false;
    m_note = nullptr;
    m_selected = 0;
    m_pressed = -1;
}

void PauseMenu::Close() {
    m_open = false;
    m_pressed = -1;
}

// The remainder of a negative number is negative in C++, hence the second step: from item 0 by -1,
// -1 % 2 = -1, then (-1 + 2) % 2 = 1, the last item.
void PauseMenu::Step(int delta) { m_selected = ((m_selected + delta) % kItemCount + kItemCount) % kItemCount; }

MenuChoice PauseMenu::Selected() const { return kMenuRows[m_selected].choice; }

PauseMenu::NoteLines PauseMenu::Shown() const {
    if (m_note) return {m_note, nullptr};
    return {kMenuRows[m_selected].explained[0], kMenuRows[m_selected].explained[1]};
}

int PauseMenu::ItemAt(Point p) {
    for (int i = 0; i < kItemCount; ++i)
        if (Inside(p, kItemX, ItemY(i), kItemW, kItemH)) return i;
    return -1;
}

MenuChoice PauseMenu::Key(HostKey key) {
    if (m_howTo) {
        if (key != HostKey::None) m_howTo = false;
        return MenuChoice::None;
    }
    switch (key) {
        case HostKey::Escape: return MenuChoice::Resume;
        case HostKey::Q: return MenuChoice::Quit;
        case HostKey::Up: Step(-1); return MenuChoice::None;
        case HostKey::Down:
        case HostKey::Tab: Step(1); return MenuChoice::None;
        case HostKey::Enter:
        case HostKey::Space: return Selected();
        default: return MenuChoice::None;
    }
}

MenuChoice PauseMenu::Pointer(InputKind kind, Point p) {
    if (m_howTo) {
        if (kind == InputKind::Release) m_howTo = false;
        return MenuChoice::None;
    }
    const int item = ItemAt(p);
    if (item >= 0) m_selected = item;
    if (kind == InputKind::Press) m_pressed = item;
    if (kind != InputKind::Release) return MenuChoice::None;
    const bool chosen = item >= 0 && item == m_pressed;
    m_pressed = -1;
    return chosen ? kMenuRows[item].choice : MenuChoice::None;
}

// A further call while the bar is up restarts its full time; a negative volume leaves a bar
// already showing as it is.
void Overlay::ShowVolume(int volume, long long nowMs) {
    if (volume < 0) return;
    m_volume = volume;
    m_volumeUntilMs = nowMs + kVolumeShownMs;
}

// The end is exclusive: shown at 1000, the bar lasts through 2499 and is gone at 2500, the very
// time NextChange reports, so a redraw then finds it gone.
bool Overlay::VolumeShown(long long nowMs) const { return m_volume >= 0 && nowMs < m_volumeUntilMs; }

std::uint32_t* Overlay::Compose(const std::uint32_t* frame, const std::uint32_t* shown, bool muted, long long nowMs) {
    m_picture.assign(m_menu.IsOpen() ? frame : shown, (m_menu.IsOpen() ? frame : shown) + kPixels);
    if (m_menu.IsOpen()) DrawMenu(m_picture.data(), m_menu);
    if (m_buttons && !m_menu.IsOpen()) DrawButtons(m_picture.data(), muted);
    if (VolumeShown(nowMs)) DrawVolume(m_picture.data(), m_volume, muted);
    // The sound button says it already where it shows.
    if (muted && !(m_buttons && !m_menu.IsOpen())) DrawMute(m_picture.data());
    return m_picture.data();
}

bool Overlay::NextChange(long long nowMs, long long& atMs) const {
    if (!VolumeShown(nowMs)) return false;
    atMs = m_volumeUntilMs;
    return true;
}

}  // namespace Host
}  // namespace Osp
