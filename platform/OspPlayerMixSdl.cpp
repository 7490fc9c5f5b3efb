// SPDX-License-Identifier: Zlib
// OspPlayerMixSdl.cpp: the channels on SDL2_mixer, in the page, whose own
// build of it carries only the WAV and MP3 decoders.
#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/OspPlayerMix.h"

namespace Osp {
namespace Media {
namespace Mix {

struct Clip {
    Mix_Chunk* chunk = nullptr;
};

bool Open(int frequency, int channels, int samples, std::string& why) {
    // Decoders load on demand too; asking here only makes the first MP3
    // open cheaper. A missing decoder shows when its file fails to open.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, channels, samples) != 0) {
        why = Mix_GetError();
        Mix_Quit();
        return false;
    }
    return true;
}

void Close() {
    Mix_CloseAudio();
    Mix_Quit();
}

void PauseOutput(bool pause) {
    // The mixer does not say which device it opened; this process opens no
    // other, so every open one is the mixer's. SDL numbers devices from 1.
    constexpr SDL_AudioDeviceID kLastDeviceId = 16;
    for (SDL_AudioDeviceID id = 1; id <= kLastDeviceId; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) SDL_PauseAudioDevice(id, pause ? 1 : 0);
}

// SDL2_mixer's chunks are tied to the device it opened: it stays open.
bool Suspend(double) { return false; }
bool IsSuspended() { return false; }
void FinishClosing() {}
double LastOpenMs() { return 0; }

void ReserveChannels(int count) {
    if (count > Mix_AllocateChannels(-1)) Mix_AllocateChannels(count);
}

Clip* Load(SDL_RWops* file, std::string& why) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 1);
    if (!chunk) {
        why = Mix_GetError();
        return nullptr;
    }
    return new Clip{chunk};
}

void Free(Clip* clip) {
    if (!clip) return;
    Mix_FreeChunk(clip->chunk);
    delete clip;
}

bool Start(int channel, Clip* clip, bool loop, std::string& why) {
    if (Mix_PlayChannel(channel, clip->chunk, loop ? -1 : 0) < 0) {
        why = Mix_GetError();
        return false;
    }
    return true;
}

void Halt(int channel) { Mix_HaltChannel(channel); }
void PauseChannel(int channel) { Mix_Pause(channel); }
void ResumeChannel(int channel) { Mix_Resume(channel); }
bool IsPlaying(int channel) { return Mix_Playing(channel) != 0; }
bool IsPaused(int channel) { return Mix_Playing(channel) != 0 && Mix_Paused(channel) != 0; }
int PlayingCount() { return Mix_Playing(-1); }
void SetVolume(int channel, int volume) { Mix_Volume(channel, volume); }
int GetVolume(int channel) { return Mix_Volume(channel, -1); }
Uint64 FirstMixedAt(int) { return 0; }

}  // namespace Mix
}  // namespace Media
}  // namespace Osp
