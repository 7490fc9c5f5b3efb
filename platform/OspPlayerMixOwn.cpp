// SPDX-License-Identifier: Zlib
// OspPlayerMixOwn.cpp: the desktop's mixer, on one SDL audio device.
//
// The device's thread calls Fill for every buffer: silence, then each
// playing channel's next bytes added at the channel's volume by
// SDL_MixAudioFormat (which clips the sum), channel after channel. A clip
// that ends inside a buffer stops there, or starts again at once when it
// loops. Everything the thread reads is changed only with the device locked.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/OspPlayerMix.h"

namespace Osp {
namespace Media {
namespace Mix {

struct Clip {
    std::vector<Uint8> samples;
};

namespace {

struct Channel {
    const Clip* clip = nullptr;
    std::size_t at = 0;  // the next byte to mix
    bool playing = false;
    bool paused = false;
    bool loop = false;
    int volume = kMaxVolume;
    Uint64 heardAt = 0;  // when its clip's first bytes were mixed (performance counter), 0 before
};

struct Device {
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec spec{};
    std::vector<Channel> channels;
    bool suspended = false;         // closed while nothing plays; reopened by the next Start
    double lastOpenMs = 0;          // how long the last opening took
    SDL_Thread* closer = nullptr;   // closing a suspended device, off the UI thread
};

// Never destroyed: a run that ends by exit() with players alive (a start-up
// failure) leaves the device's thread mixing until the process is gone, and
// it must not meet channels a static destructor has freed.
Device& D() {
    static Device* const device = new Device;
    return *device;
}

void Fill(void*, Uint8* stream, int length) {
    Device& d = D();
    SDL_memset(stream, d.spec.silence, std::size_t(length));
    for (Channel& c : d.channels) {
        if (!c.playing || c.paused) continue;
        if (!c.heardAt) c.heardAt = SDL_GetPerformanceCounter();
        int index = 0;
        while (index < length && c.playing) {
            const std::size_t left = c.clip->samples.size() - c.at;
            const int take = int(std::min<std::size_t>(left, std::size_t(length - index)));
            SDL_MixAudioFormat(stream + index, c.clip->samples.data() + c.at, d.spec.format, Uint32(take), c.volume);
            c.at += std::size_t(take);
            index += take;
            if (c.at >= c.clip->samples.size()) {
                c.at = 0;
                c.playing = c.loop && !c.clip->samples.empty();
            }
        }
    }
}

// Holds the device's thread off the channels for a scope.
class Locked {
public:
    Locked() {
        if (D().id) SDL_LockAudioDevice(D().id);
    }
    ~Locked() {
        if (D().id) SDL_UnlockAudioDevice(D().id);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

Channel* At(int channel) {
    Device& d = D();
    return channel >= 0 && channel < int(d.channels.size()) ? &d.channels[std::size_t(channel)] : nullptr;
}

}  // namespace

namespace {

// A suspended device's close, finished (waited for) before SDL's devices
// are touched again: SDL does not guard its table of open devices itself.
void JoinCloser() {
    Device& d = D();
    if (d.closer) SDL_WaitThread(d.closer, nullptr);
    d.closer = nullptr;
}

bool OpenDevice(const SDL_AudioSpec& want, int allowedChanges, std::string& why) {
    Device& d = D();
    JoinCloser();
    const Uint64 start = SDL_GetPerformanceCounter();
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, allowedChanges);
    d.lastOpenMs = double(SDL_GetPerformanceCounter() - start) * 1000.0 / double(SDL_GetPerformanceFrequency());
    if (!id) {
        why = SDL_GetError();
        return false;
    }
    d.spec = got;
    d.id = id;
    SDL_PauseAudioDevice(d.id, 0);
    return true;
}

// The next clip reopens the device in the format its clips were decoded to.
bool Reopen(std::string& why) {
    Device& d = D();
    if (!d.suspended) return true;
    SDL_AudioSpec want = d.spec;
    want.callback = Fill;
    if (!OpenDevice(want, 0, why)) return false;
    d.suspended = false;
    return true;
}

}  // namespace

bool Open(int frequency, int channels, int samples, std::string& why) {
    Device& d = D();
    if (d.id || d.suspended) return true;
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    want.samples = Uint16(samples);
    want.callback = Fill;
    // The clips are converted to whatever rate and channels the device
    // takes; the sample format stays 16-bit.
    return OpenDevice(want, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE, why);
}

void Close() {
    Device& d = D();
    JoinCloser();
    if (d.id) SDL_CloseAudioDevice(d.id);
    d.id = 0;
    d.suspended = false;
    d.channels.clear();
}

bool Suspend(double reopenBudgetMs) {
    Device& d = D();
    if (!d.id || d.lastOpenMs > reopenBudgetMs) return false;
    // Paused first, under the device's lock, so that its thread never calls
    // Fill again while it winds down and the channels change without it.
    SDL_PauseAudioDevice(d.id, 1);
    const SDL_AudioDeviceID id = d.id;
    d.id = 0;
    d.suspended = true;
    // SDL waits for its device's thread to end, which sleeps up to a buffer
    // (93 ms on the silent driver): not on the frame's time.
    d.closer = SDL_CreateThread(
        [](void* device) {
            SDL_CloseAudioDevice(SDL_AudioDeviceID(reinterpret_cast<std::uintptr_t>(device)));
            return 0;
        },
        "audio close", reinterpret_cast<void*>(std::uintptr_t(id)));
    if (!d.closer) SDL_CloseAudioDevice(id);
    return true;
}

bool IsSuspended() { return D().suspended; }

void FinishClosing() { JoinCloser(); }

double LastOpenMs() { return D().lastOpenMs; }

void PauseOutput(bool pause) {
    if (D().id) SDL_PauseAudioDevice(D().id, pause ? 1 : 0);
}

void ReserveChannels(int count) {
    Locked lock;
    if (count > int(D().channels.size())) D().channels.resize(std::size_t(count));
}

Clip* Load(SDL_RWops* file, std::string& why) {
    if (!D().id && !D().suspended) {
        SDL_RWclose(file);
        why = "no audio device";
        return nullptr;
    }
    auto clip = std::make_unique<Clip>();
    if (!detail::DecodeClip(file, D().spec, clip->samples, why)) return nullptr;
    return clip.release();
}

void Free(Clip* clip) {
    if (!clip) return;
    {
        // No channel may go on reading it.
        Locked lock;
        for (Channel& c : D().channels)
            if (c.clip == clip) c = Channel{nullptr, 0, false, false, false, c.volume, 0};
    }
    delete clip;
}

bool Start(int channel, Clip* clip, bool loop, std::string& why) {
    if (!Reopen(why)) return false;
    Locked lock;
    Channel* c = At(channel);
    if (!c || !clip) {
        why = "no such channel";
        return false;
    }
    c->clip = clip;
    c->at = 0;
    c->playing = !clip->samples.empty();
    c->paused = false;
    c->loop = loop;
    c->heardAt = 0;
    return true;
}

void Halt(int channel) {
    Locked lock;
    if (Channel* c = At(channel)) {
        c->playing = false;
        c->paused = false;
        c->loop = false;
    }
}

void PauseChannel(int channel) {
    Locked lock;
    if (Channel* c = At(channel); c && c->playing) c->paused = true;
}

void ResumeChannel(int channel) {
    Locked lock;
    if (Channel* c = At(channel)) c->paused = false;
}

bool IsPlaying(int channel) {
    Locked lock;
    const Channel* c = At(channel);
    return c && c->playing;
}

bool IsPaused(int channel) {
    Locked lock;
    const Channel* c = At(channel);
    return c && c->playing && c->paused;
}

int PlayingCount() {
    Locked lock;
    return int(std::count_if(D().channels.begin(), D().channels.end(), [](const Channel& c) { return c.playing; }));
}

void SetVolume(int channel, int volume) {
    Locked lock;
    if (Channel* c = At(channel)) c->volume = std::clamp(volume, 0, kMaxVolume);
}

Uint64 FirstMixedAt(int channel) {
    Locked lock;
    const Channel* c = At(channel);
    return c ? c->heardAt : 0;
}

int GetVolume(int channel) {
    Locked lock;
    const Channel* c = At(channel);
    return c ? c->volume : 0;
}

}  // namespace Mix
}  // namespace Media
}  // namespace Osp
