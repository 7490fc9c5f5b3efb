// SPDX-License-Identifier: Zlib
// OspPlayerMixer.cpp: opening and closing SDL's audio and the mixer for the
// players, the channel book, and the host hooks of the media area.
//
// Opening order: the real device first (unless the host asked for silence);
// when that fails, one "audio:" line and SDL's dummy driver, so that clips
// still decode, players still report states and keep volumes, and the game
// runs the same with or without a sound card.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cassert>
#include <cstdio>
#include <cstring>
#include <vector>

#include "OspHost.h"
#include "OspLog.h"
#include "OspMedia.h"
#include "OspPlayerMixer.h"

namespace Osp {
namespace Media {
namespace Mixer {
namespace {

// Output format: what every desktop device takes and what the sound files
// are made at; the mixer converts each clip to it once, at open.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// Samples per device buffer: about 23 ms, short enough that an effect starts
// within a frame of its request.
constexpr int kBufferSamples = 1024;

struct State {
    int shares = 0;
    bool open = false;
    bool silentRequested = false;  // the host wants the dummy driver
    bool realDeviceFailed = false; // tried once; later opens go straight to dummy
    std::vector<bool> channelUsed;
    Osp::Host::PlayObserver observer = nullptr;
};

State& S() {
    static State state;
    return state;
}

bool TryOpen(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    // Decoders load on demand too; asking here only makes the first MP3
    // open cheaper. A missing decoder shows when its file fails to open.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) != 0) {
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void UseDummyDriver() {
    // Override: beats an SDL_AUDIODRIVER naming a driver that failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

void Open() {
    State& s = S();
    std::string why;
    if (!s.silentRequested && !s.realDeviceFailed) {
        if (TryOpen(why)) {
            s.open = true;
        } else {
            s.realDeviceFailed = true;
            Osp::Log::SayOnce("no device", "audio", "no audio device (%s); the game plays silently", why.c_str());
        }
    }
    if (!s.open) {
        UseDummyDriver();
        s.open = TryOpen(why);
        if (!s.open)
            Osp::Log::SayOnce("no mixer", "audio", "no mixer, not even a silent one (%s); no sound file will open",
                              why.c_str());
    }
    if (s.open && static_cast<int>(s.channelUsed.size()) > Mix_AllocateChannels(-1))
        Mix_AllocateChannels(static_cast<int>(s.channelUsed.size()));
}

void Close() {
    State& s = S();
    if (!s.open) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
}

}  // namespace

int AcquireChannel() {
    State& s = S();
    int channel = 0;
    while (channel < static_cast<int>(s.channelUsed.size()) && s.channelUsed[channel]) ++channel;
    if (channel == static_cast<int>(s.channelUsed.size())) s.channelUsed.push_back(true);
    s.channelUsed[channel] = true;
    ++s.shares;
    // A failed open is retried by the next player: the host may have
    // switched to the silent device in between.
    if (!s.open) {
        Open();
    } else if (channel >= Mix_AllocateChannels(-1)) {
        Mix_AllocateChannels(channel + 1);
    }
    return channel;
}

void ReleaseChannel(int channel) {
    State& s = S();
    assert(channel >= 0 && channel < static_cast<int>(s.channelUsed.size()) && s.channelUsed[channel]);
    assert(s.shares > 0);
    if (s.open) Mix_HaltChannel(channel);
    s.channelUsed[channel] = false;
    if (--s.shares == 0) {
        Close();
        s.channelUsed.clear();
    }
}

bool IsOpen() { return S().open; }

void ReportPlay(const std::string& framePath) {
    if (S().observer) S().observer(framePath);
}

int ToMixVolume(int volume) { return (volume * MIX_MAX_VOLUME + 50) / 100; }

}  // namespace Mixer
}  // namespace Media

namespace Host {

void SetPlayObserver(PlayObserver observer) { Media::Mixer::S().observer = observer; }

bool IsAudioDeviceOpen() {
    if (!Media::Mixer::S().open) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::strcmp(driver, "dummy") != 0;
}

void UseSilentAudioDevice() {
    Media::Mixer::State& s = Media::Mixer::S();
    // Switching drivers under live players would drop their decoded clips.
    assert(s.shares == 0 && "UseSilentAudioDevice must come before the first player");
    s.silentRequested = true;
}

}  // namespace Host
}  // namespace Osp
