// SPDX-License-Identifier: Zlib
// OspPlayerMixer.cpp: opening and closing SDL's audio and the mixer for the
// players, the channel book, and the host hooks of the media area.
//
// Opening order: the real device first (unless the host asked for silence);
// when that fails, one "audio:" line and SDL's dummy driver, so that clips
// still decode, players still report states and keep volumes, and the game
// runs the same with or without a sound card.
//
// A window host has the opening done on a thread of its own: a sound server
// or an ALSA probe can take a tenth of a second, which the first frame must
// not wait for. Until it is done, players keep their files unread and their
// clips start unheard; the UI thread settles the outcome (its messages, the
// channels, the clips) when it next asks, and never waits for it.
#include <SDL.h>

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "platform/OspAlsaQuiet.h"
#include "platform/OspHost.h"
#include "platform/OspLog.h"
#include "platform/OspMedia.h"
#include "platform/OspPlayerMix.h"
#include "platform/OspPlayerMixer.h"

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
// When the device failed and the silent driver stands in for it, its
// latency does not matter: its thread wakes once a buffer (and writes it,
// paused or not), so a longer one keeps it asleep, 4096 samples (93 ms)
// against 23 ms. Closing waits for the thread's sleep, so a run that asked
// for silence (headless, where exit time counts) keeps the short one.
constexpr int kStandInBufferSamples = 4096;
}  // namespace

// After this long with no clip playing the device is closed (the channels
// and clips kept) and the next clip reopens it: a game's effects come in
// bursts around each shot, and the half-second spares a reopening for every
// bounce of one shot.
constexpr Uint64 kSuspendAfterMs = 500;
// Only a device that opened within this is closed between clips: the clip
// that reopens it is heard that much later, which at 4 ms is under a fifth
// of one 23 ms buffer (the wait any clip has for the device's next buffer).
// A slow sound server (a tenth of a second, say) stays open and paused.
constexpr double kReopenBudgetMs = 4.0;

namespace {

// What one opening came to; made on either thread, read on the UI thread.
struct Attempt {
    bool open = false;
    bool realTried = false;
    bool realFailed = false;
    std::string realWhy;
    std::string dummyWhy;
};

struct State {
    int shares = 0;
    bool open = false;
    bool silentRequested = false;  // the host wants the dummy driver
    bool noDevice = false;         // the host wants no audio at all (UseNoAudioDevice)
    bool realDeviceFailed = false; // tried once; later opens go straight to dummy
    std::vector<bool> channelUsed;
    Osp::Host::PlayObserver observer = nullptr;
    // The opening on its own thread: `opening` from its start until the UI
    // thread has settled it; `done` once the thread has left `attempt`.
    // An SDL thread, not a std::thread: SDL frees the per-thread error text
    // of its own threads when they end.
    bool opening = false;
    SDL_Thread* opener = nullptr;
    std::atomic<bool> done{false};
    Attempt attempt;
    std::map<int, std::function<void()>> waiting;  // by channel: what each player does once settled
    bool idle = false;  // the device paused while nothing plays
    Uint64 idleSince = 0;  // since when, in SDL's ms
};

State& S() {
    static State state;
    return state;
}

bool TryOpen(std::string& why, int bufferSamples) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    if (!Mix::Open(kFrequency, kOutputChannels, bufferSamples, why)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void UseDummyDriver() {
#ifndef __EMSCRIPTEN__
    // Override: beats an SDL_AUDIODRIVER naming a driver that failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
#endif
    // In the browser SDL's dummy driver needs a thread, which the page has
    // not; the page's own audio stays silent until the player's first gesture.
}

// Touches SDL and the mixer only, so that it can run on the opener thread.
Attempt OpenDevice(bool tryReal) {
    Attempt a;
    if (tryReal) {
        QuietAlsaMessages();
        a.realTried = true;
        a.open = TryOpen(a.realWhy, kBufferSamples);
        a.realFailed = !a.open;
        // SDL's audio is shut again (TryOpen), ALSA with it.
        if (a.realFailed) ReleaseAlsaConfiguration();
    }
    if (!a.open) {
        UseDummyDriver();
        a.open = TryOpen(a.dummyWhy, S().silentRequested ? kBufferSamples : kStandInBufferSamples);
    }
    return a;
}

// On the UI thread: the messages and the channels of an opening.
void Settle(const Attempt& a) {
    State& s = S();
    if (a.realFailed) {
        s.realDeviceFailed = true;
        Osp::Log::SayOnce("no device", "audio", "no audio device (%s); the game plays silently", a.realWhy.c_str());
    }
    s.open = a.open;
    if (!s.open)
        Osp::Log::SayOnce("no mixer", "audio", "no mixer, not even a silent one (%s); no sound file will open",
                          a.dummyWhy.c_str());
    if (s.open) Mix::ReserveChannels(static_cast<int>(s.channelUsed.size()));
}

void Open() { Settle(OpenDevice(!S().silentRequested && !S().realDeviceFailed)); }

void Close();

// Settles an opening the thread has finished (or, with wait, will finish).
void Finish(bool wait) {
    State& s = S();
    if (s.noDevice) return;
    if (!s.opening || (!wait && !s.done.load(std::memory_order_acquire))) return;
    SDL_WaitThread(s.opener, nullptr);
    s.opener = nullptr;
    s.opening = false;
    Settle(s.attempt);
    std::map<int, std::function<void()>> waiting;
    waiting.swap(s.waiting);
    for (auto& [channel, then] : waiting) then();
    if (s.shares == 0) Close();
}

void Close() {
    State& s = S();
    s.idle = false;
    if (!s.open) return;
    Mix::Close();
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
    if (s.opening || s.noDevice) {
        // Its channels come when the opening is settled (never, without a device).
    } else if (!s.open) {
        Open();
    } else {
        Mix::ReserveChannels(channel + 1);
    }
    return channel;
}

void ReleaseChannel(int channel) {
    State& s = S();
    assert(channel >= 0 && channel < static_cast<int>(s.channelUsed.size()) && s.channelUsed[channel]);
    assert(s.shares > 0);
    s.waiting.erase(channel);
    if (s.open) Mix::Halt(channel);
    s.channelUsed[channel] = false;
    if (--s.shares == 0) {
        // The device cannot be closed under the thread that opens it.
        Finish(true);
        Close();
        s.channelUsed.clear();
    }
}

bool IsOpen() {
    Finish(false);
    return S().open;
}

bool IsOpening() {
    Finish(false);
    // Without a device the players stay as they are while one opens: files
    // found, clips started unheard and over at once.
    return S().opening || S().noDevice;
}

void WhenOpened(int channel, std::function<void()> then) { S().waiting[channel] = std::move(then); }

void ReportPlay(const std::string& framePath) {
    State& s = S();
    // The clip was started on the paused device; it starts being heard with
    // the device's next buffer, as it would have anyway.
    if (s.idle) {
        Mix::PauseOutput(false);
        s.idle = false;
    }
    if (s.observer) s.observer(framePath);
}

int ToMixVolume(int volume) { return (volume * Mix::kMaxVolume + 50) / 100; }

}  // namespace Mixer
}  // namespace Media

namespace Host {

void SetPlayObserver(PlayObserver observer) { Media::Mixer::S().observer = observer; }

void OpenAudioDeviceInBackground() {
    Media::Mixer::State& s = Media::Mixer::S();
    assert(s.shares == 0 && !s.open && "the device opens in the background only before the first player");
    if (s.opening || s.open) return;
    const bool tryReal = !s.silentRequested && !s.realDeviceFailed;
    s.opening = true;
    s.done.store(false, std::memory_order_relaxed);
    // The thread touches nothing of the state but this, until done is set.
    s.attempt = {};
    s.attempt.realTried = tryReal;
    s.opener = SDL_CreateThread(
        [](void*) {
            Media::Mixer::State& state = Media::Mixer::S();
            state.attempt = Media::Mixer::OpenDevice(state.attempt.realTried);
            state.done.store(true, std::memory_order_release);
            return 0;
        },
        "audio open", nullptr);
    // Without a thread the first player opens the device itself, as headless.
    if (!s.opener) s.opening = false;
}

void PollAudioDevice() {
    Media::Mixer::Finish(false);
    // Nothing plays (no clip, none paused): the device's thread stops mixing
    // silence until the next clip starts (Mixer::ReportPlay).
    Media::Mixer::State& s = Media::Mixer::S();
    if (!s.open || Media::Mix::PlayingCount() != 0) return;
    const Uint64 now = SDL_GetTicks64();
    if (!s.idle) {
        Media::Mix::PauseOutput(true);
        s.idle = true;
        s.idleSince = now;
    } else if (!Media::Mix::IsSuspended() && now - s.idleSince >= Media::Mixer::kSuspendAfterMs) {
        // A while without a clip: the device is closed, so that SDL's thread
        // stops writing silence, if it reopens well within a buffer.
        Media::Mix::Suspend(Media::Mixer::kReopenBudgetMs);
    }
}

void WaitForAudioDevice() { Media::Mixer::Finish(true); }

bool IsAudioDeviceOpen() {
    if (!Media::Mixer::IsOpen()) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::strcmp(driver, "dummy") != 0;
}

void UseNoAudioDevice(bool none) {
    Media::Mixer::State& s = Media::Mixer::S();
    assert(s.shares == 0 && "UseNoAudioDevice must come before the first player");
    s.noDevice = none;
}

void UseSilentAudioDevice() {
    Media::Mixer::State& s = Media::Mixer::S();
    // Switching drivers under live players would drop their decoded clips.
    assert(s.shares == 0 && "UseSilentAudioDevice must come before the first player");
    s.silentRequested = true;
}

}  // namespace Host
}  // namespace Osp
