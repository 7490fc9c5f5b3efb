// SPDX-License-Identifier: Zlib
// HostHeadless.cpp: the desktop's host without a window: the scripted loop
// (HostScripted.h) with the players on a device that makes no sound, and
// SDL kept from taking the stop signals.
#include <SDL.h>

#include <cstdlib>

#include "HostLoop.h"
#include "HostRunner.h"
#include "HostScripted.h"

namespace Osp {
namespace Host {
namespace {

class HeadlessHost : public ScriptedHost {
public:
    using ScriptedHost::ScriptedHost;

    bool Open() override {
        // Players still open and play their clips, on a device that makes no
        // sound (in the browser: the page's, silent without a gesture).
#ifndef __EMSCRIPTEN__
        setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
        // SDL would turn the signals into quit events, which only a window reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return ScriptedHost::Open();
    }

    void Close() override {
        ScriptedHost::Close();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    }
};

}  // namespace

std::unique_ptr<HostLoop> MakeHeadlessHost(const RunConfig& config) { return std::make_unique<HeadlessHost>(config); }

}  // namespace Host
}  // namespace Osp
