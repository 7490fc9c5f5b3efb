// SPDX-License-Identifier: Zlib
// HostInputMap.cpp: the key table and the route from a host's input to the
// runner, with the pause state it keeps.
#include "host/HostInputMap.h"

#include <iterator>

#include "host/HostRunner.h"
#include "platform/OspHost.h"

namespace Osp {
namespace Host {
namespace {

using K = HostKey;
using A = InputAction;

// Names and texts as --help and the manual show them.
const KeyBinding kKeys[] = {
    {"Up, +, =", {K::Up, K::Plus, K::Equals, K::KeypadPlus, K::VolumeUp}, A::SideKey, InputKind::KeyUp,
     "sound volume up (also the keypad's + and the volume-up key); a bar shows the volume for 1.5 s"},
    {"Down, -", {K::Down, K::Minus, K::KeypadMinus, K::VolumeDown}, A::SideKey, InputKind::KeyDown,
     "sound volume down (also the keypad's - and the volume-down key)"},
    {"M", {K::M}, A::Silent, InputKind::Press, "silent switch on / off; a crossed-out speaker shows while it is on"},
    {"P, space", {K::P, K::Space}, A::Pause, InputKind::Press, "pause / resume (a click resumes too)"},
    {"Tab", {K::Tab}, A::SideKey, InputKind::KeyOk,
     "the phone's OK key: opens the statistics screen before the first shot (Tab, Esc or a click closes it; "
     "its DAILY GAME button starts the challenge)"},
    {"B", {K::B}, A::SideKey, InputKind::KeyClear,
     "the phone's CLEAR key: opens the online board's screen when the board is on (B, Esc or a click closes "
     "it)"},
    {"F11, Alt+Enter", {K::F11, K::AltEnter}, A::Fullscreen, InputKind::Press, "fullscreen on / off"},
    {"F10", {K::F10}, A::Scale, InputKind::Press, "scaling: integer or fill (also --scale)"},
    {"Esc", {K::Escape}, A::Escape, InputKind::Press,
     "pause menu: Resume / How to play / Statistics / Online board / Quit (Up / Down and Enter, or the mouse; "
     "Esc again resumes, Q quits); closes the statistics screen; goes back from the settings screen; ends a replay"},
};

}  // namespace

const KeyBinding* KeyTable(std::size_t& count) {
    count = std::size(kKeys);
    return kKeys;
}

const KeyBinding* FindKeyBinding(HostKey key) {
    if (key == HostKey::None) return nullptr;
    for (const KeyBinding& b : kKeys)
        for (HostKey k : b.keys)
            if (k == key) return &b;
    return nullptr;
}

HostInput KeyInput(HostKey key) {
    HostInput in;
    if (const KeyBinding* b = FindKeyBinding(key)) {
        in.action = b->action;
        in.input = b->input;
    }
    return in;
}

InputRoute::InputRoute(bool replaying, Overlay& overlay, IRouteShell& shell, std::function<int()> soundVolume)
    : m_replaying(replaying), m_overlay(overlay), m_shell(shell), m_soundVolume(std::move(soundVolume)) {}

bool InputRoute::TakeDroppedTouch() {
    const bool dropped = m_droppedTouch;
    m_droppedTouch = false;
    return dropped;
}

void InputRoute::ActInReplay(const HostInput& in) {
    switch (in.action) {
        case A::Fullscreen: m_shell.ToggleFullscreen(); return;
        case A::Pause: m_shell.ToggleReplayPause(); return;
        case A::Scale: m_shell.SwitchScale(); return;
        default: return;
    }
}

void InputRoute::Touched(Runner& runner, const HostInput& in) {
    if (m_overlay.Menu().IsOpen()) {
        Choose(runner, m_overlay.Menu().Pointer(in.input, in.at));
        return;
    }
    // A click ends a pause by key, and the rest of that click (its moves and
    // its release, which would shoot) goes nowhere.
    if (m_background && m_pausedByKey && in.input == InputKind::Press && AcceptsTouch()) {
        m_pausedByKey = false;
        m_swallowClick = true;
        UpdateBackground(runner);
        return;
    }
    if (m_swallowClick) {
        if (in.input == InputKind::Release) m_swallowClick = false;
        return;
    }
    if (TouchedButton(runner, in)) return;
    // A new touch starts only in the foreground; one that is held goes on
    // to its release (the runner drops it while in the background).
    if (m_background && in.input == InputKind::Press) return;
    if (in.input == InputKind::Move && in.at.x == m_lastTouch.x && in.at.y == m_lastTouch.y) return;
    m_lastTouch = in.at;
    InputEvent e;
    e.kind = in.input;
    e.x = in.at.x;
    e.y = in.at.y;
    runner.Deliver(e);
}

void InputRoute::Act(Runner& runner, const HostInput& in, long long nowMs) {
    if (m_replaying) {
        if (in.action == A::Quit || in.action == A::Escape) runner.RequestQuit();
        else ActInReplay(in);
        return;
    }
    InputEvent e;
    e.kind = in.input;
    switch (in.action) {
        case A::None: return;
        case A::Touch: Touched(runner, in); return;
        case A::SideKey:
            if (!m_background) runner.Deliver(e);
            if (in.input == InputKind::KeyUp || in.input == InputKind::KeyDown) ShowVolume(nowMs);
            return;
        case A::Quit: runner.RequestQuit(); return;
        case A::Fullscreen: m_shell.ToggleFullscreen(); return;
        case A::Scale: m_shell.SwitchScale(); return;
        case A::Silent:
            ToggleSilent(runner);
            ShowVolume(nowMs);
            return;
        case A::Pause:
            m_pausedByKey = !m_pausedByKey;
            UpdateBackground(runner);
            return;
        case A::Menu:
            if (m_overlay.Menu().IsOpen()) {
                Choose(runner, MenuChoice::Resume);
                return;
            }
            break;
        case A::Escape:
            if (!m_background && EscapeIsOkKey()) {
                e.kind = InputKind::KeyOk;
                runner.Deliver(e);
                return;
            }
            break;
    }
    OpenMenu(runner);
}

void InputRoute::OpenMenu(Runner& runner) {
    m_overlay.Menu().Open();
    UpdateBackground(runner);
    m_shell.Redraw();
}

void InputRoute::ToggleSilent(Runner& runner) {
    InputEvent e;
    e.kind = GetSilentMode() ? InputKind::SilentOff : InputKind::SilentOn;
    runner.Deliver(e);
}

bool InputRoute::TouchedButton(Runner& runner, const HostInput& in) {
    if (in.input == InputKind::Press) {
        m_buttonPressed = m_overlay.ButtonsShown() ? ScreenButtonAt(in.at) : ScreenButton::None;
        return m_buttonPressed != ScreenButton::None;
    }
    if (m_buttonPressed == ScreenButton::None) return false;
    if (in.input != InputKind::Release) return true;
    const ScreenButton pressed = m_buttonPressed;
    m_buttonPressed = ScreenButton::None;
    if (ScreenButtonAt(in.at) != pressed) return true;
    if (pressed == ScreenButton::Pause) {
        OpenMenu(runner);
    } else {
        ToggleSilent(runner);
        m_shell.Redraw();
    }
    return true;
}

void InputRoute::Choose(Runner& runner, MenuChoice choice) {
    m_overlay.Menu().SetNote(nullptr);
    if (choice == MenuChoice::Quit) {
        runner.RequestQuit();
    } else if (choice == MenuChoice::Resume) {
        m_overlay.Menu().Close();
        UpdateBackground(runner);
    } else if (choice == MenuChoice::HowToPlay) {
        m_overlay.Menu().ShowHowTo(true);
    } else if (choice == MenuChoice::Statistics) {
        if (!StatisticsReady()) {
            m_overlay.Menu().SetNote(L"Statistics open between games");
        } else {
            // Through the OK key, as the keyboard opens them, so that a
            // record replays the same.
            m_overlay.Menu().Close();
            UpdateBackground(runner);
            InputEvent e;
            e.kind = InputKind::KeyOk;
            runner.Deliver(e);
        }
    } else if (choice == MenuChoice::OnlineBoard) {
        const BoardState board = BoardStateNow();
        if (board == BoardState::None) {
            m_overlay.Menu().SetNote(L"Start once with --server URL");
        } else if (board == BoardState::NotNow) {
            m_overlay.Menu().SetNote(L"The board opens between games");
        } else {
            // Through the CLEAR key, as B opens it, so that a record replays the same.
            m_overlay.Menu().Close();
            UpdateBackground(runner);
            InputEvent e;
            e.kind = InputKind::KeyClear;
            runner.Deliver(e);
        }
    }
    m_shell.Redraw();
}

void InputRoute::SetAway(Runner& runner, bool minimized, bool unfocused) {
    m_minimized = minimized;
    m_unfocused = unfocused;
    UpdateBackground(runner);
}

void InputRoute::HoldPause(Runner& runner) {
    if (m_replaying || m_pausedByKey) return;
    m_pausedByKey = true;
    UpdateBackground(runner);
}

void InputRoute::UpdateBackground(Runner& runner) {
    // A replay is paused only by its own key: leaving the window would add
    // a background the game did not have.
    if (m_replaying) return;
    const bool away = m_pausedByKey || m_minimized || m_unfocused || m_overlay.Menu().IsOpen();
    if (away == m_background) return;
    m_background = away;
    InputEvent e;
    e.kind = away ? InputKind::Background : InputKind::Foreground;
    runner.Deliver(e);
    if (away) {
        // A touch held across the pause ends without a release: a release
        // on return would shoot where the player no longer is.
        m_droppedTouch = true;
    } else {
        // The frame timer starts again with its long first period; the
        // headless host spends one frame number on that wait, and so do we.
        runner.SkipFrame();
    }
    m_shell.BackgroundChanged(away, m_pausedByKey ? PauseCause::Key : PauseCause::Focus);
}

void InputRoute::ShowVolume(long long nowMs) {
    if (m_soundVolume) m_overlay.ShowVolume(m_soundVolume(), nowMs);
    m_shell.Redraw();
}

}  // namespace Host
}  // namespace Osp
