// SPDX-License-Identifier: Zlib
// HostKey.h: the keys the hosts know, named for what is printed on them.
// Each host maps its own key codes (SDL's, the page's) to these, and the key
// table (HostInputMap.h) and the pause menu read only these.
#pragma once

namespace Osp {
namespace Host {

enum class HostKey {
    None, Escape, Tab, F10, F11, AltEnter, M, P, Q, Space, Enter, Up, Down, Plus, Equals, KeypadPlus, Minus,
    KeypadMinus, VolumeUp, VolumeDown, B,
};

}  // namespace Host
}  // namespace Osp
