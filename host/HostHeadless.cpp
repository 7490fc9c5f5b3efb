// SPDX-License-Identifier: Zlib
// HostHeadless.cpp: the desktop's host without a window: the scripted loop
// (HostScripted.h) with the players on no audio device at all, and
// SDL kept from taking the stop signals.
#include <SDL.h>


#include "host/HostLoop.h"
#include "host/HostRunner.h"
#include "host/HostScripted.h"
#include "platform/OspHost.h"

namespace Osp {
namespace Host {
namespace {

class HeadlessHost : public ScriptedHost {
public:
    using ScriptedHost::ScriptedHost;

    bool Open() override {
        // Players still find their files and report their clips, with no
        // audio behind them: starting even SDL's silent driver would connect
        // to the desktop's bus and its sound server (and hang on a bus that
        // never answers). In the browser: the page's audio, silent without
        // a gesture.
#ifndef __EMSCRIPTEN__
        UseNoAudioDevice(true);
#endif
        // SDL would turn the signals into quit events, which only a window reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return ScriptedHost::Open();
    }

    void Close() override {
        ScriptedHost::Close();
#ifndef __EMSCRIPTEN__
        UseNoAudioDevice(false);
#endif
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    }
};

}  // namespace

std::unique_ptr<HostLoop> MakeHeadlessHost(const RunConfig& config) { return std::make_unique<HeadlessHost>(config); }

}  // namespace Host
}  // namespace Osp
