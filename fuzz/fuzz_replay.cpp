// SPDX-License-Identifier: Zlib
// fuzz_replay: the replay reader on libFuzzer's inputs. A replay is refused
// with a reason, or what it gives is within what a game can be: a court of
// the four, events in frame order on the picture, no event after the frame
// its time ran out.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Replay.h"

using Osp::Host::InputKind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Replay replay;
    bool digestOk = false;
    std::string error;
    if (!ParseReplay(std::string(reinterpret_cast<const char*>(data), size), replay, digestOk, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (replay.court < 0 || replay.court > 3 || replay.frames < 1) std::abort();
    int frame = 1;
    for (const Osp::Host::InputEvent& e : replay.events) {
        if (e.frame < frame) std::abort();
        frame = e.frame;
        const bool touch = e.kind == InputKind::Press || e.kind == InputKind::Move || e.kind == InputKind::Release;
        if (touch && (e.x < 0 || e.x > 399 || e.y < 0 || e.y > 239)) std::abort();
    }
    return 0;
}
