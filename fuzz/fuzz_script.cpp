// SPDX-License-Identifier: Zlib
// fuzz_script: the input-script reader on libFuzzer's inputs. A script is
// refused with a reason, or every event it gives keeps the rules the
// headless host relies on: frames in range and never decreasing, points on
// the picture, background and foreground alternating.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "host/HostScript.h"

using Osp::Host::InputKind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Osp::Host::Script script;
    std::string error;
    if (!Osp::Host::ParseScript(in, script, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    int frame = 1;
    bool background = false;
    for (const Osp::Host::InputEvent& e : script.events) {
        if (e.frame < frame || e.frame > Osp::Host::kMaxScriptFrame) std::abort();
        frame = e.frame;
        const bool touch = e.kind == InputKind::Press || e.kind == InputKind::Move || e.kind == InputKind::Release;
        if (touch && (e.x < 0 || e.x > 399 || e.y < 0 || e.y > 239)) std::abort();
        if (e.kind == InputKind::Background || e.kind == InputKind::Foreground) {
            if ((e.kind == InputKind::Background) == background) std::abort();
            background = !background;
        }
    }
    return 0;
}
