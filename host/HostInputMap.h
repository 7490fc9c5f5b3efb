// SPDX-License-Identifier: Zlib
// HostInputMap.h: the one route from a host's input to the runner, shared by
// every host. A device reader (SDL's mouse, fingers, keys and gamepads on the
// desktop; the page's events in a browser) says what happened as a HostInput
// with a picture point; the route turns it into the phone's touches and side
// keys, the desktop's own actions (pause, menu, silent switch, fullscreen,
// scaling) and the background the pause stands for. The key table is the one
// list of key bindings: the readers look keys up in it and --help prints it.
// Includes no SDL header: a host that has no SDL shares it as it is.
#pragma once

#include <cstddef>
#include <functional>

#include "host/HostKey.h"
#include "host/HostOverlay.h"
#include "host/HostPicture.h"
#include "host/HostScript.h"
#include "platform/OspGraphics.h"

namespace Osp {
namespace Host {

class Runner;

enum class InputAction {
    None,
    Touch,       // input: Press, Move or Release at `at`
    SideKey,     // input: KeyUp, KeyDown or KeyOk
    Quit,
    Escape,      // opens the pause menu, or is the OK key (SetEscapeAsOkKey)
    Fullscreen,  // toggle
    Silent,      // toggle the silent switch
    Pause,       // toggle the pause
    Menu,        // the pause menu: opens it, or resumes when it is open (the gamepad's B or Start)
    Scale,       // the next scaling mode
};

// One input, whatever device it came from. `at` is a picture point once the
// reader's host has placed it (the SDL reader gives window points, which the
// window host maps before routing).
struct HostInput {
    InputAction action = InputAction::None;
    InputKind input = InputKind::Press;
    Osp::Graphics::Point at;
};

// One row per binding: the name --help shows, the keys, what they do, and
// the help text.
struct KeyBinding {
    const char* name;
    HostKey keys[6];  // HostKey::None ends a shorter list
    InputAction action;
    InputKind input;  // SideKey only
    const char* help;
};
// The whole table, in the order --help lists it.
const KeyBinding* KeyTable(std::size_t& count);
// The binding of a key outside the pause menu; null for a key that does nothing.
const KeyBinding* FindKeyBinding(HostKey key);
// What a key press means to the game: the binding's action, or None.
HostInput KeyInput(HostKey key);

// What only the host around the route can do.
class IRouteShell {
public:
    virtual ~IRouteShell() = default;
    virtual void ToggleFullscreen() = 0;
    virtual void SwitchScale() = 0;
    virtual void ToggleReplayPause() = 0;
    // The shown picture changed (the menu, the pause, the volume bar).
    virtual void Redraw() = 0;
    // The application went to the background (away) or came back; a pause
    // picture is made from the last frame by `cause`.
    virtual void BackgroundChanged(bool away, PauseCause cause) = 0;
};

// The route and the pause state it keeps: the application is in the
// background while the pause key holds, the host is away (minimised, out of
// focus, a hidden page) or the pause menu is open, and it hears of a change
// only once. In a replay the only input is the replay's own: the player may
// only watch, pause, go fullscreen, switch the scaling and leave.
class InputRoute {
public:
    // soundVolume: the volume to show after a volume key (0..100, negative:
    // none); may be null. The overlay and shell must outlive the route.
    InputRoute(bool replaying, Overlay& overlay, IRouteShell& shell, std::function<int()> soundVolume);

    void Act(Runner& runner, const HostInput& in, long long nowMs);
    // A menu choice made by a reader that reads the open menu itself.
    void Choose(Runner& runner, MenuChoice choice);
    // The host is away (minimised, unfocused) or back.
    void SetAway(Runner& runner, bool minimized, bool unfocused);
    // A pause that only the pause key or a click ends, as the pause key's
    // own: a hidden page takes it, so that showing the page again waits for
    // the player, as the paused picture says.
    void HoldPause(Runner& runner);

    bool InBackground() const { return m_background; }
    bool MenuOpen() const { return m_overlay.Menu().IsOpen(); }
    // A new touch may start: the application is in the foreground, or the
    // pause is the pause key's alone, which a click ends.
    bool AcceptsTouch() const {
        return !m_background || (m_pausedByKey && !m_minimized && !m_unfocused && !m_overlay.Menu().IsOpen());
    }
    // Set when a held touch was let go without a release; the reader must
    // drop its own hold. Cleared by the call.
    bool TakeDroppedTouch();

private:
    void ActInReplay(const HostInput& in);
    void Touched(Runner& runner, const HostInput& in);
    void UpdateBackground(Runner& runner);
    void ShowVolume(long long nowMs);
    void OpenMenu(Runner& runner);
    void ToggleSilent(Runner& runner);
    // A touch on an on-screen button: taken from its press to its release,
    // which acts when it is on the same button. True when taken.
    bool TouchedButton(Runner& runner, const HostInput& in);

    bool m_replaying;
    Overlay& m_overlay;
    IRouteShell& m_shell;
    std::function<int()> m_soundVolume;
    bool m_background = false;
    bool m_pausedByKey = false;
    bool m_swallowClick = false;  // the click that ended a pause by key is still down
    bool m_minimized = false;
    bool m_unfocused = false;
    bool m_droppedTouch = false;
    ScreenButton m_buttonPressed = ScreenButton::None;  // a touch went down on it
    Osp::Graphics::Point m_lastTouch{-1, -1};
};

}  // namespace Host
}  // namespace Osp
