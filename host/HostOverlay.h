// SPDX-License-Identifier: Zlib
// HostOverlay.h: what the window host shows over the game's picture, as a
// phone's own system display would: the pause menu (Resume, Quit) over the
// dimmed frame, a volume bar for a moment after every volume change, and a
// mute sign while the silent switch is on. Everything is drawn on a copy of
// the presented 400 x 240 picture: the game's own frame, and with it any
// screenshot, stays the game's picture. Knows no game: the volume comes from
// whoever calls ShowVolume.
#pragma once

#include <cstdint>
#include <vector>

#include "host/HostKey.h"
#include "host/HostScript.h"
#include "platform/OspGraphics.h"

namespace Osp {
namespace Host {

enum class MenuChoice { None, Resume, HowToPlay, Statistics, OnlineBoard, Quit };

// The pause menu's rows, top to bottom: what each says and what it chooses,
// and, for a row whose choice wants a word first, the two lines the note
// under the rows shows while it is selected. A row is added here and its
// choice handled by the route.
struct MenuRow {
    const wchar_t* text;
    MenuChoice choice;
    const wchar_t* explained[2];
};
inline constexpr MenuRow kMenuRows[] = {
    {L"Resume", MenuChoice::Resume, {}},
    {L"How to play", MenuChoice::HowToPlay, {}},
    {L"Statistics", MenuChoice::Statistics, {}},
    // Nothing leaves the machine unless the player knows what.
    {L"Online board", MenuChoice::OnlineBoard, {L"Sends your chosen name and", L"each game's replay, nothing else"}},
    {L"Quit", MenuChoice::Quit, {}},
};

// The buttons the overlay puts on the picture for a pointer or a finger:
// pause (opens the pause menu) and sound (the silent switch). They sit in
// the top bar between the settings gear and the badges, off the court.
enum class ScreenButton { None, Pause, Sound };
Osp::Graphics::Rectangle ScreenButtonBox(ScreenButton button);
ScreenButton ScreenButtonAt(Osp::Graphics::Point p);

// The pause menu's state: open or closed, and which item is selected.
class PauseMenu {
public:
    static constexpr int kItemCount = int(sizeof kMenuRows / sizeof kMenuRows[0]);

    bool IsOpen() const { return m_open; }
    // The "How to play" page in place of the rows: any key or click goes
    // back to the rows.
    bool ShowingHowTo() const { return m_howTo; }
    void ShowHowTo(bool on) { m_howTo = on; }
    // A line under the rows (why a choice could not be made), until the next choice.
    void SetNote(const wchar_t* note) { m_note = note; }
    const wchar_t* Note() const { return m_note; }
    // What the note under the rows shows now, one or two lines (null: none):
    // the note set, else what the selected row explains of itself.
    struct NoteLines {
        const wchar_t* first = nullptr;
        const wchar_t* second = nullptr;
    };
    NoteLines Shown() const;
    // The item's box, for layout checks.
    static Osp::Graphics::Rectangle ItemBox(int item);
    // Opens with Resume selected.
    void Open();
    void Close();
    // Esc resumes, Q quits, Up and Down (and Tab) move the selection, Enter
    // and Space choose the selected item. Other keys do nothing.
    MenuChoice Key(HostKey key);
    // A pointer at picture point p: moving over an item selects it, a press
    // on an item and its release on the same item choose it.
    MenuChoice Pointer(InputKind kind, Osp::Graphics::Point p);
    // Moves the selection by delta items, wrapping round.
    void Step(int delta);
    MenuChoice Selected() const;
    int SelectedIndex() const { return m_selected; }
    // The item at picture point p, or -1.
    static int ItemAt(Osp::Graphics::Point p);

private:
    bool m_open = false;
    bool m_howTo = false;
    const wchar_t* m_note = nullptr;
    int m_selected = 0;
    int m_pressed = -1;
};

class Overlay {
public:
    // How long the volume bar stays after the last change.
    static constexpr long long kVolumeShownMs = 1500;

    PauseMenu& Menu() { return m_menu; }
    const PauseMenu& Menu() const { return m_menu; }

    // Shows the bar for volume (0..100) from nowMs on; a negative volume shows nothing.
    void ShowVolume(int volume, long long nowMs);
    bool VolumeShown(long long nowMs) const;

    // The picture to present: `shown` (the frame, or the paused picture),
    // or, while the menu is open, `frame` dimmed with the menu over it; then
    // the volume bar while it lasts and the mute sign when muted. Both inputs
    // are 400 x 240 0xAARRGGBB, pitch 400. The result is the overlay's own
    // buffer, valid until the next call; the caller may draw more on it.
    std::uint32_t* Compose(const std::uint32_t* frame, const std::uint32_t* shown, bool muted, long long nowMs);

    // Whether the on-screen buttons are drawn (and taken) now: the host
    // says so from what the application shows.
    void SetButtonsShown(bool shown) { m_buttons = shown; }
    // The buttons alone over a picture (as Compose draws them), in the rows
    // of ButtonRows() only: a host that draws them itself over what it
    // shows needs no copy of the whole picture.
    void DrawButtonsOver(std::uint32_t* picture, bool muted) const;
    static int ButtonsTop();
    static int ButtonsBottom();  // one past the last row
    bool ButtonsShown() const { return m_buttons; }

    // When the composed picture next changes by itself (the bar goes);
    // false when nothing is timed.
    bool NextChange(long long nowMs, long long& atMs) const;

private:
    PauseMenu m_menu;
    bool m_buttons = false;
    int m_volume = -1;
    long long m_volumeUntilMs = 0;
    std::vector<std::uint32_t> m_picture;
};

// Filled and blended rectangles on a 400 x 240 picture, clipped to it; shared
// by the overlay and the gamepad pointer.
void BlendRect(std::uint32_t* picture, int x, int y, int width, int height, std::uint32_t argb);

}  // namespace Host
}  // namespace Osp
