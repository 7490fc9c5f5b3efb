// SPDX-License-Identifier: Zlib
// HostGamepad.h: gamepads through SDL's GameController API, plugged in
// before the start or at any time later. A gamepad plays as a finger would:
// the left stick or the d-pad moves a pointer over the picture, A holds the
// touch at the pointer (press, moves, release), B or Start asks for the pause
// menu, the shoulder buttons step the volume. The pointer shows while the
// gamepad is in use and hides 3 s after its last input, or at once when the
// mouse or a finger is used. What it does comes as HostInput with picture
// points, routed like the mouse's (HostInputMap.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "host/HostInputMap.h"
#include "platform/OspGraphics.h"

namespace Osp {
namespace Host {

class Gamepad {
public:
    static constexpr long long kPointerHideMs = 3000;
    // One d-pad press moves the pointer this far at once; held longer than
    // kRepeatDelayMs it goes on at kDpadSpeed. The stick's full tilt moves
    // it at kStickSpeed. Picture pixels, and pixels per second.
    static constexpr int kDpadStepPx = 4;
    static constexpr long long kRepeatDelayMs = 300;
    static constexpr float kDpadSpeed = 120.0f;
    static constexpr float kStickSpeed = 240.0f;
    // Stick values inside this (of 32767) count as the stick at rest.
    static constexpr int kStickDeadZone = 8000;

    Gamepad();
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Starts SDL's game controller support (false, with one line on stderr,
    // when it cannot: the game then plays without gamepads). Close lets go of
    // every gamepad.
    bool Open();
    void Close();

    // Reads one event: true when it was a gamepad's, with what it means
    // added to actions.
    bool Read(const SDL_Event& event, long long nowMs, std::vector<HostInput>& actions);
    // Moves the pointer by the stick and the held d-pad for the time since
    // the last call; true when the pointer moved, showed or hid.
    bool Tick(long long nowMs, std::vector<HostInput>& actions);
    // How long the host may wait before the next Tick matters (the pointer
    // moves or hides); -1 when nothing is due.
    int WaitMs(long long nowMs) const;

    bool PointerShown(long long nowMs) const;
    Osp::Graphics::Point PointerAt() const;
    // The mouse or a finger took over: the pointer hides until the next
    // gamepad input. A touch held with A stays held.
    void HidePointer() { m_hidden = true; }
    // Draws the pointer on a 400 x 240 picture (pitch 400) while it shows.
    void DrawPointer(std::uint32_t* picture, long long nowMs) const;

private:
    void Opened(int deviceIndex);
    void Removed(SDL_JoystickID id, std::vector<HostInput>& actions);
    void Button(SDL_GameControllerButton button, bool down, long long nowMs, std::vector<HostInput>& actions);
    void MoveBy(float dx, float dy, std::vector<HostInput>& actions);
    void Used(long long nowMs);
    bool Moving(long long nowMs) const;

    bool m_open = false;
    std::map<SDL_JoystickID, SDL_GameController*> m_pads;
    SDL_JoystickID m_touchPad = -1;  // the pad whose A holds the touch, or -1
    float m_x;
    float m_y;
    int m_stickX = 0;
    int m_stickY = 0;
    int m_dpadX = 0;  // -1, 0, 1 while held
    int m_dpadY = 0;
    long long m_dpadSinceMs = 0;
    long long m_lastTickMs = -1;
    long long m_lastInputMs = -1;
    bool m_hidden = true;
};

}  // namespace Host
}  // namespace Osp
