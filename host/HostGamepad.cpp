// SPDX-License-Identifier: Zlib
// HostGamepad.cpp: gamepad events to pointer moves, touches, volume steps and
// the pause menu.
#include "host/HostGamepad.h"

#include <algorithm>
#include <cmath>

#include "host/HostOverlay.h"
#include "host/HostPicture.h"
#include "platform/OspLog.h"

namespace Osp {
namespace Host {
namespace {

// Turns SDL controller events into HostInput actions and keeps the pointer they steer. Read
// records buttons, d-pad and stick as events arrive, Tick moves the pointer by the time passed,
// and WaitMs tells the host how long it can sleep before Tick has work. Both the d-pad's first
// step and the continuous motion go through MoveBy, which limits the position and reports it while
// a touch is held. All opened pads share one pointer, one stick state and one touch. The times
// passed in must come from one millisecond clock.
constexpr float kMaxX = float(kPictureWidth - 1);
constexpr float kMaxY = float(kPictureHeight - 1);
// The travel left outside the dead zone, 32767 - 8000 = 24767. Dividing by it lets the tilt grow
// from 0 at the zone's edge instead of jumping.
constexpr float kStickRange = 32767.0f - float(Gamepad::kStickDeadZone);

// How far the stick is from rest beyond the dead zone, -1 .. 1.
float Tilt(int value) {
    if (std::abs(value) <= Gamepad::kStickDeadZone) return 0.0f;
    const float beyond = float(std::abs(value) - Gamepad::kStickDeadZone) / kStickRange;
    // A value of 20000 gives 12000 / 24767, about 0.48. The limit matters at -32768, where the
    // quotient comes out just above 1.
    return std::min(beyond, 1.0f) * (value < 0 ? -1.0f : 1.0f);
}

}  // namespace

// The pointer starts in the middle of the picture and stays hidden until the first input.
Gamepad::Gamepad() : m_x(kPictureWidth / 2), m_y(kPictureHeight / 2) {}

Gamepad::~Gamepad() { Close(); }

bool Gamepad::Open() {
    // A repeated call must not start the subsystem again, because Close quits it only once.
    if (m_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Osp::Log::Say("host", "no gamepad support (%s); the mouse and the keys still play", SDL_GetError());
        return false;
    }
    m_open = true;
    // Pads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events too.
    return true;
}

void Gamepad::Close() {
    if (!m_open) return;
    // The pads are closed while the subsystem that opened them is still running.
    for (auto& pad : m_pads) SDL_GameControllerClose(pad.second);
    m_pads.clear();
    m_touchPad = -1;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    m_open = false;
}

// An added event carries a device index, while the later events of the same pad carry its instance
// id. The pads are therefore keyed by the id. Joysticks that SDL has no controller mapping for are
// passed over.
void Gamepad::Opened(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (m_pads.count(id)) {
        SDL_GameControllerClose(pad);  // SDL counts opens; ours is already held
        return;
    }
    m_pads[id] = pad;
}

void Gamepad::Removed(SDL_JoystickID id, std::vector<HostInput>& actions) {
    auto it = m_pads.find(id);
    if (it == m_pads.end()) return;
    SDL_GameControllerClose(it->second);
    m_pads.erase(it);
    // A pad unplugged with A held lets go where the pointer is, as a lifted finger.
    if (m_touchPad == id) {
        m_touchPad = -1;
        actions.push_back({InputAction::Touch, InputKind::Release, PointerAt()});
    }
    // With no pad left, no event could bring the stick or d-pad back to rest, and Tick would go on
    // moving the pointer.
    if (m_pads.empty()) m_stickX = m_stickY = m_dpadX = m_dpadY = 0;
}

void Gamepad::Used(long long nowMs) {
    m_lastInputMs = nowMs;
    m_hidden = false;
}

// The position keeps its fractions, so slow motion adds up over several calls. Steps of 0.48 from
// 200 give 200.48, 200.96 and 201.44, and only the third changes the whole pixel and sends a Move.
void Gamepad::MoveBy(float dx, float dy, std::vector<HostInput>& actions) {
    const Osp::Graphics::Point before = PointerAt();
    m_x = std::clamp(m_x + dx, 0.0f, kMaxX);
    m_y = std::clamp(m_y + dy, 0.0f, kMaxY);
    const Osp::Graphics::Point after = PointerAt();
    if (m_touchPad >= 0 && (after.x != before.x || after.y != before.y))
        actions.push_back({InputAction::Touch, InputKind::Move, after});
}

void Gamepad::Button(SDL_GameControllerButton button, bool down, long long nowMs, std::vector<HostInput>& actions) {
    int* axis = nullptr;
    int dir = 0;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: axis = &m_dpadX, dir = -1; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: axis = &m_dpadX, dir = 1; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: axis = &m_dpadY, dir = -1; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: axis = &m_dpadY, dir = 1; break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START:
            if (down) actions.push_back({InputAction::Menu, InputKind::Press, {}});
            return;
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_Y:
            if (down) actions.push_back({InputAction::SideKey, InputKind::KeyOk, {}});
            return;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            if (down) actions.push_back({InputAction::SideKey, InputKind::KeyDown, {}});
            return;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            if (down) actions.push_back({InputAction::SideKey, InputKind::KeyUp, {}});
            return;
        default: return;
    }
    if (!down) {
        // Only the direction still in force is cleared. If left is pressed, then right, and left
        // is let go, the pointer keeps going right.
        if (*axis == dir) *axis = 0;
        return;
    }
    *axis = dir;
    m_dpadSinceMs = nowMs;
    // Restarts the time base, so the next Tick does not count time from before this press.
    m_lastTickMs = nowMs;
    const float step = float(kDpadStepPx * dir);
    MoveBy(axis == &m_dpadX ? step : 0.0f, axis == &m_dpadY ? step : 0.0f, actions);
}

// True means the event was of a kind handled here, even if its pad is not open or its axis is
// unused.
bool Gamepad::Read(const SDL_Event& event, long long nowMs, std::vector<HostInput>& actions) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: Opened(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: Removed(event.cdevice.which, actions); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!m_pads.count(event.cbutton.which)) return true;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            Used(nowMs);
            const auto button = SDL_GameControllerButton(event.cbutton.button);
            if (button == SDL_CONTROLLER_BUTTON_A) {
                // The first pad to press A owns the touch. Another pad's A does nothing until the
                // owner lets go.
                if (down && m_touchPad < 0) {
                    m_touchPad = event.cbutton.which;
                    actions.push_back({InputAction::Touch, InputKind::Press, PointerAt()});
                } else if (!down && m_touchPad == event.cbutton.which) {
                    m_touchPad = -1;
                    actions.push_back({InputAction::Touch, InputKind::Release, PointerAt()});
                }
                return true;
            }
            Button(button, down, nowMs, actions);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (!m_pads.count(event.caxis.which)) return true;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) m_stickX = event.caxis.value;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) m_stickY = event.caxis.value;
            else return true;
            // Movement inside the dead zone does not count as use, so a slightly drifting stick
            // cannot keep the pointer on screen.
            if (Tilt(m_stickX) != 0.0f || Tilt(m_stickY) != 0.0f) {
                Used(nowMs);
                if (m_lastTickMs < 0) m_lastTickMs = nowMs;
            }
            return true;
        default: return false;
    }
}

bool Gamepad::Moving(long long nowMs) const {
    // A held d-pad counts as motion only after the repeat delay; Button has already made its first
    // step.
    const bool dpadRepeats = (m_dpadX || m_dpadY) && nowMs - m_dpadSinceMs >= kRepeatDelayMs;
    return dpadRepeats || Tilt(m_stickX) != 0.0f || Tilt(m_stickY) != 0.0f;
}

bool Gamepad::Tick(long long nowMs, std::vector<HostInput>& actions) {
    const bool shownBefore = !m_hidden;
    if (!m_hidden && m_lastInputMs >= 0 && nowMs - m_lastInputMs >= kPointerHideMs && !Moving(nowMs))
        m_hidden = true;
    // The first call has no earlier time to measure from, so it moves nothing.
    const long long last = m_lastTickMs < 0 ? nowMs : m_lastTickMs;
    m_lastTickMs = nowMs;
    bool moved = false;
    if (Moving(nowMs) && nowMs > last) {
        const float seconds = float(nowMs - last) / 1000.0f;
        // At full tilt a 16 ms tick moves the pointer 240 * 0.016 = 3.84 pixels.
        float vx = Tilt(m_stickX) * kStickSpeed, vy = Tilt(m_stickY) * kStickSpeed;
        // Tested again because the stick alone can make Moving true while the d-pad is still
        // within its delay. After the delay the two speeds add up.
        if (nowMs - m_dpadSinceMs >= kRepeatDelayMs) {
            vx += float(m_dpadX) * kDpadSpeed;
            vy += float(m_dpadY) * kDpadSpeed;
        }
        const Osp::Graphics::Point before = PointerAt();
        MoveBy(vx * seconds, vy * seconds, actions);
        const Osp::Graphics::Point after = PointerAt();
        moved = after.x != before.x || after.y != before.y;
        Used(nowMs);
    }
    return moved || shownBefore != !m_hidden;
}

int Gamepad::WaitMs(long long nowMs) const {
    // About one step of a display's refresh while the pointer moves.
    if (Moving(nowMs)) return 16;
    // Moving was false, so a held d-pad is still within its delay. Pressed at 1000 and asked at
    // 1100, it gives 200. This comes before the hide time because the repeat falls due sooner.
    if ((m_dpadX || m_dpadY)) return int(std::max(0LL, m_dpadSinceMs + kRepeatDelayMs - nowMs));
    if (!m_hidden && m_lastInputMs >= 0) return int(std::max(0LL, m_lastInputMs + kPointerHideMs - nowMs));
    return -1;
}

bool Gamepad::PointerShown(long long) const { return !m_hidden; }

Osp::Graphics::Point Gamepad::PointerAt() const { return Osp::Graphics::Point(int(m_x), int(m_y)); }

// A ring with a dot: visible on light and dark courts alike. Filled while A holds the touch.
void Gamepad::DrawPointer(std::uint32_t* picture, long long nowMs) const {
    if (!PointerShown(nowMs)) return;
    const int cx = int(m_x), cy = int(m_y);
    constexpr int kOuter = 7, kInner = 5;
    for (int dy = -kOuter; dy <= kOuter; ++dy)
        for (int dx = -kOuter; dx <= kOuter; ++dx) {
            // Squared distances sort the pixels without a square root: up to 49 is the disc, above
            // 25 the ring, up to 2 the dot.
            const int d2 = dx * dx + dy * dy;
            if (d2 > kOuter * kOuter) continue;
            const bool ring = d2 > kInner * kInner;
            const bool dot = d2 <= 2;
            if (ring) BlendRect(picture, cx + dx, cy + dy, 1, 1, 0xFF101010u);
            else if (dot || m_touchPad >= 0) BlendRect(picture, cx + dx, cy + dy, 1, 1, 0xC0FFFFFFu);
            // Painted over the dark ring up to 36, which leaves a white ring with a dark edge
            // outside it.
            if (ring && d2 <= (kOuter - 1) * (kOuter - 1)) BlendRect(picture, cx + dx, cy + dy, 1, 1, 0xFFFFFFFFu);
        }
}

}  // namespace Host
}  // namespace Osp
