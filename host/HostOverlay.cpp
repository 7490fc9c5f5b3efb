// SPDX-License-Identifier: Zlib
// HostOverlay.cpp: the pause menu's keys and pointer, and the drawing of the
// menu, the volume bar and the mute sign over a copy of the picture.
#include "HostOverlay.h"

#include <algorithm>
#include <string>

#include "HostPicture.h"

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

// The menu: a panel in the middle of the picture, a title and one row per item.
constexpr int kPanelX = 120, kPanelY = 52, kPanelW = 160, kPanelH = 128;
constexpr int kItemX = 136, kItemW = 128, kItemH = 30;
// Row tops. With kItemH the rows cover 94..123 and 134..163; in the gap between them ItemAt finds
// no item.
constexpr int kItemY[PauseMenu::kItemCount] = {94, 134};
// Text, choice and row top share one index, so the three arrays must keep the same order, and item
// 0 is what Open selects.
const wchar_t* const kItemText[PauseMenu::kItemCount] = {L"Resume", L"Quit"};
const MenuChoice kItemChoice[PauseMenu::kItemCount] = {MenuChoice::Resume, MenuChoice::Quit};

// The volume bar: a panel at the bottom middle, a bar one pixel per unit.
constexpr int kVolumePanelX = 130, kVolumePanelY = 198, kVolumePanelW = 140, kVolumePanelH = 34;
constexpr int kBarX = 136, kBarY = 220, kBarW = 100, kBarH = 6;

// The mute sign's corner, bottom right, clear of the game's buttons.
constexpr int kMuteX = 370, kMuteY = 212;

// Colours are 0xAARRGGBB. The panel's alpha 0xD0 lets some of the picture show through; the others
// are opaque.
constexpr std::uint32_t kPanel = 0xD0202830u;
constexpr std::uint32_t kSelected = 0xFF3A78D8u;
constexpr std::uint32_t kUnselected = 0xFF3A4250u;
constexpr std::uint32_t kBarEmpty = 0xFF505866u;
constexpr std::uint32_t kBarFull = 0xFFFFFFFFu;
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

void DrawMenu(std::uint32_t* picture, const PauseMenu& menu) {
    // Halves all three channels in one shift; the mask drops the bit each channel spills into its
    // neighbour: 0xFF804020 becomes 0xFF402010. This must come before the panel, which would
    // otherwise be dimmed too.
    for (std::size_t i = 0; i < kPixels; ++i) picture[i] = 0xFF000000u | ((picture[i] >> 1) & 0x007F7F7Fu);
    BlendRect(picture, kPanelX, kPanelY, kPanelW, kPanelH, kPanel);
    DrawCentred(picture, L"Paused", kPanelX, kPanelY + 6, kPanelW, 30, 20);
    for (int i = 0; i < PauseMenu::kItemCount; ++i) {
        BlendRect(picture, kItemX, kItemY[i], kItemW, kItemH, i == menu.SelectedIndex() ? kSelected : kUnselected);
        DrawCentred(picture, kItemText[i], kItemX, kItemY[i], kItemW, kItemH, 16);
    }
}

// A loudspeaker: a box and a cone widening to the right, 16 x 16 at (x, y).
void DrawSpeaker(std::uint32_t* picture, int x, int y) {
    BlendRect(picture, x, y + 5, 4, 6, kBarFull);
    // Each column starts one pixel higher and is two taller than the last, from 6 pixels at y + 5
    // to 16 at y.
    for (int i = 0; i < 6; ++i) BlendRect(picture, x + 4 + i, y + 5 - i, 1, 6 + 2 * i, kBarFull);
}

void DrawVolume(std::uint32_t* picture, int volume) {
    BlendRect(picture, kVolumePanelX, kVolumePanelY, kVolumePanelW, kVolumePanelH, kPanel);
    DrawSpeaker(picture, kBarX, kVolumePanelY + 2);
    // Only the bar is clamped, to stay within its 100 pixels; the number beside it prints the
    // volume as given.
    const int filled = std::clamp(volume, 0, kBarW);
    BlendRect(picture, kBarX, kBarY, kBarW, kBarH, kBarEmpty);
    BlendRect(picture, kBarX, kBarY, filled, kBarH, kBarFull);
    const std::wstring number = std::to_wstring(volume);
    // The number gets what the panel has left beyond the bar: 130 + 140 - 136 - 100 = 34 pixels.
    DrawCentred(picture, number.c_str(), kBarX + kBarW, kVolumePanelY, kVolumePanelX + kVolumePanelW - kBarX - kBarW,
                kVolumePanelH, 14);
}

// The speaker with a red cross beside it.
void DrawMute(std::uint32_t* picture) {
    BlendRect(picture, kMuteX - 3, kMuteY - 3, 28, 22, kPanel);
    DrawSpeaker(picture, kMuteX, kMuteY);
    // Two diagonals of 2 x 2 dots run down together and cross at i = 3, where both draw at kMuteX
    // + 16.
    for (int i = 0; i < 7; ++i) {
        BlendRect(picture, kMuteX + 13 + i, kMuteY + 4 + i, 2, 2, kCross);
        BlendRect(picture, kMuteX + 19 - i, kMuteY + 4 + i, 2, 2, kCross);
    }
}

}  // namespace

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
    m_selected = 0;
    // Forgets any earlier press, so releasing a pointer that was already down when the menu opened
    // chooses nothing.
    m_pressed = -1;
}

void PauseMenu::Close() {
    m_open = false;
    m_pressed = -1;
}

// The remainder of a negative number is negative in C++, hence the second step: from item 0 by -1,
// -1 % 2 = -1, then (-1 + 2) % 2 = 1, the last item.
void PauseMenu::Step(int delta) { m_selected = ((m_selected + delta) % kItemCount + kItemCount) % kItemCount; }

MenuChoice PauseMenu::Selected() const { return kItemChoice[m_selected]; }

int PauseMenu::ItemAt(Point p) {
    for (int i = 0; i < kItemCount; ++i)
        if (Inside(p, kItemX, kItemY[i], kItemW, kItemH)) return i;
    return -1;
}

// Only reports the choice: the menu stays open until Close is called. None can still mean a
// changed selection, after Up, Down or Tab.
MenuChoice PauseMenu::Key(HostKey key) {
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

// Every kind of input moves the selection first, so hovering and dragging highlight the item.
// Pressing Resume, sliding to Quit and releasing there chooses nothing but leaves Quit selected
// for the keys.
MenuChoice PauseMenu::Pointer(InputKind kind, Point p) {
    const int item = ItemAt(p);
    if (item >= 0) m_selected = item;
    if (kind == InputKind::Press) m_pressed = item;
    if (kind != InputKind::Release) return MenuChoice::None;
    // The test for an item is needed because a press and a release both outside would match as -1.
    // It must also read m_pressed before the next line clears it.
    const bool chosen = item >= 0 && item == m_pressed;
    m_pressed = -1;
    return chosen ? kItemChoice[item] : MenuChoice::None;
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
    // The open menu starts from `frame` because DrawMenu dims it itself; a paused picture, already
    // at half brightness, would be dimmed twice. Neither input may point into the buffer returned
    // by an earlier call, as it is overwritten here.
    m_picture.assign(m_menu.IsOpen() ? frame : shown, (m_menu.IsOpen() ? frame : shown) + kPixels);
    if (m_menu.IsOpen()) DrawMenu(m_picture.data(), m_menu);
    // The bar and the mute sign follow the menu so that its dimming does not reach them.
    if (VolumeShown(nowMs)) DrawVolume(m_picture.data(), m_volume);
    if (muted) DrawMute(m_picture.data());
    return m_picture.data();
}

bool Overlay::NextChange(long long nowMs, long long& atMs) const {
    if (!VolumeShown(nowMs)) return false;
    atMs = m_volumeUntilMs;
    return true;
}

}  // namespace Host
}  // namespace Osp
