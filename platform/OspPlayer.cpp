// SPDX-License-Identifier: Zlib
// OspPlayer.cpp: Osp::Media::Player on a channel of its own.
//
// The clip is decoded whole at OpenFile into the mixer's output format, so
// a play request costs nothing but starting the channel. While a clip has
// been started, the state is read from the channel itself (playing, paused): a clip that ran out reports end of clip, not
// playing, without any event having to arrive. While the device is still
// being opened in the background, an opened file waits undecoded, and a clip
// started then is over at once (end of clip): it was never heard. Once the
// device is open, such a file is decoded at its first play, in the frame
// that asks for it, so that clips never played take no memory and no start-up
// time; the clip is in the mixer before the call returns, so it is heard with
// the device's next buffer, as a clip decoded earlier would be.
#include <SDL.h>

#include <cassert>
#include <cstdio>
#include <memory>

#include "platform/OspHost.h"
#include "platform/OspIoFile.h"
#include "platform/OspLog.h"
#include "platform/OspMedia.h"

#include <algorithm>
#include <array>
#include "platform/OspPlayerMix.h"
#include "platform/OspPlayerMixer.h"
#include "platform/OspSystem.h"

namespace Osp {
namespace Media {

using namespace Osp::Base;

class PlayerImpl {
public:
    int channel = -1;
    const IPlayerEventListener* listener = nullptr;
    Mix::Clip* chunk = nullptr;   // owned; null while no file is open
    std::string framePath;        // as the caller named it, for the play observer
    std::string waitingPath;      // host path of a file opened before the device was
    PlayerState rest = PLAYER_STATE_INITIALIZED;  // state while the channel is not in use
    bool started = false;         // played since open or stop: the channel tells the state
    int volume = 50;
    bool looping = false;
    long long startedAtMs = 0;    // the clip's last start from the beginning
    int restarts = 0;             // starts that cut a clip still playing
    // Each recent impact source and when it was last heard; a fixed table,
    // so that a play request never allocates (the ball passes may not).
    struct Heard {
        int source = 0;
        long long atMs = 0;
        bool used = false;
    };
    std::array<Heard, 16> impactHeard{};
    int impactStarts = 0;
};

namespace {

// A request for an effect whose clip has sounded for less than this goes on
// with the clip instead of starting it over: a ball wedged between rim and
// board asks for the rebound on every frame (34 ms), and a clip cut that
// often is heard as a buzz, not as bounces.
constexpr long long kShortestRestartMs = 60;

long long NowMs() {
    long long ticks = 0;
    Osp::System::SystemTime::GetTicks(ticks);
    return ticks;
}

}  // namespace

Player::Player() : m_impl(std::make_unique<PlayerImpl>()) { m_impl->channel = Mixer::AcquireChannel(); }

Player::~Player() {
    if (m_impl->chunk || !m_impl->waitingPath.empty()) Close();
    Mixer::ReleaseChannel(m_impl->channel);
}

result Player::Construct(const IPlayerEventListener& listener,
                         const Osp::Graphics::BufferInfo* bufferInfo) {
    assert(bufferInfo == nullptr && "players here are audio only");
    (void)bufferInfo;
    if (m_impl->listener) return E_INVALID_STATE;
    m_impl->listener = &listener;
    return E_SUCCESS;
}

namespace {

// The sound file as a stream of SDL's, opened only if it is a regular file
// (a named pipe would block the start for ever); null after saying why.
SDL_RWops* OpenSound(const std::string& name, const std::string& hostPath) {
    std::string reason;
    std::FILE* f = Osp::Io::OpenRegularFileN(hostPath, reason);
    SDL_RWops* file = f ? SDL_RWFromFP(f, SDL_TRUE) : nullptr;
    if (f && !file) {
        reason = SDL_GetError();
        std::fclose(f);
    }
    if (!file) Osp::Log::Say("audio", "cannot open %s (%s): %s", name.c_str(), hostPath.c_str(), reason.c_str());
    return file;
}

Mix::Clip* Decode(const std::string& name, const std::string& hostPath, result& failure) {
    SDL_RWops* file = OpenSound(name, hostPath);
    if (!file) {
        failure = E_FILE_NOT_FOUND;
        return nullptr;
    }
    std::string why;
    Mix::Clip* chunk = Mix::Load(file, why);
    if (!chunk) {
        Osp::Log::Say("audio", "cannot decode %s (%s): %s", name.c_str(), hostPath.c_str(), why.c_str());
        failure = E_FAILURE;
    }
    return chunk;
}

// The file opened while the device was opening, decoded at its first play
// once the device is settled; a failure leaves the player in error.
void DecodeWaiting(PlayerImpl& p) {
    const std::string hostPath = p.waitingPath;
    p.waitingPath.clear();
    result failure = E_SUCCESS;
    Mix::Clip* chunk = Mixer::IsOpen() ? Decode(p.framePath, hostPath, failure) : nullptr;
    if (!Mixer::IsOpen()) Osp::Log::Say("audio", "cannot open %s: no mixer", p.framePath.c_str());
    if (!chunk) {
        p.started = false;
        p.rest = PLAYER_STATE_ERROR;
        return;
    }
    p.chunk = chunk;
    Mix::SetVolume(p.channel, Mixer::ToMixVolume(p.volume));
}

}  // namespace

result Player::OpenFile(const String& path, bool isAsync) {
    assert(!isAsync && "files open synchronously here");
    (void)isAsync;
    PlayerImpl& p = *m_impl;
    if (!p.listener || p.chunk || !p.waitingPath.empty()) return E_INVALID_STATE;
    const std::string name = path.ToUtf8();
    std::string hostPath;
    if (!Osp::Host::ResolvePath(path, hostPath)) {
        Osp::Log::Say("audio", "cannot open %s: not a resource or data path", name.c_str());
        return E_INVALID_ARG;
    }
    if (Mixer::IsOpening()) {
        SDL_RWops* file = OpenSound(name, hostPath);
        if (!file) return E_FILE_NOT_FOUND;
        SDL_RWclose(file);
        p.waitingPath = hostPath;
        p.framePath = name;
        p.rest = PLAYER_STATE_OPENED;
        p.started = false;
        Mixer::WhenOpened(p.channel, [&p] {
            if (Mixer::IsOpen()) return;  // decoded when first played
            Osp::Log::Say("audio", "cannot open %s: no mixer", p.framePath.c_str());
            p.waitingPath.clear();
            p.started = false;
            p.rest = PLAYER_STATE_ERROR;
        });
        return E_SUCCESS;
    }
    if (!Mixer::IsOpen()) {
        Osp::Log::Say("audio", "cannot open %s: no mixer", name.c_str());
        return E_INVALID_STATE;
    }
    result failure = E_SUCCESS;
    Mix::Clip* chunk = Decode(name, hostPath, failure);
    if (!chunk) return failure;
    p.chunk = chunk;
    p.framePath = name;
    p.rest = PLAYER_STATE_OPENED;
    p.started = false;
    Mix::SetVolume(p.channel, Mixer::ToMixVolume(p.volume));
    return E_SUCCESS;
}

result Player::Close() {
    PlayerImpl& p = *m_impl;
    if (!p.chunk && p.waitingPath.empty()) return E_INVALID_STATE;
    if (p.chunk) {
        Mix::Halt(p.channel);
        Mix::Free(p.chunk);
    }
    p.chunk = nullptr;
    p.waitingPath.clear();
    p.framePath.clear();
    p.started = false;
    p.rest = PLAYER_STATE_CLOSED;
    return E_SUCCESS;
}

result Player::Play() {
    PlayerImpl& p = *m_impl;
    // Settles a finished opening first; then a waiting file is decoded.
    if (!Mixer::IsOpening() && !p.chunk && !p.waitingPath.empty()) DecodeWaiting(p);
    if (!p.chunk && p.waitingPath.empty()) return E_INVALID_STATE;
    if (!p.chunk) {
        // Unheard: the device is not open yet.
    } else if (GetState() == PLAYER_STATE_PAUSED) {
        Mix::ResumeChannel(p.channel);
    } else if (GetState() == PLAYER_STATE_PLAYING && NowMs() - p.startedAtMs < kShortestRestartMs) {
        // Too soon to start over: the clip goes on. The request still counts
        // as a play for whoever watches them (the trace lists it).
    } else {
        const bool cuts = GetState() == PLAYER_STATE_PLAYING;
        Mix::SetVolume(p.channel, Mixer::ToMixVolume(p.volume));
        // Playing on a channel the mixer replaces from the start, so this
        // one call covers idle, finished and still playing alike.
        std::string why;
        if (!Mix::Start(p.channel, p.chunk, p.looping, why)) {
            Osp::Log::Say("audio", "cannot play %s: %s", p.framePath.c_str(), why.c_str());
            return E_FAILURE;
        }
        p.startedAtMs = NowMs();
        if (cuts) ++p.restarts;
    }
    p.started = true;
    Mixer::ReportPlay(p.framePath);
    return E_SUCCESS;
}

result Player::PlayImpact(int source, float strength) {
    PlayerImpl& p = *m_impl;
    const long long now = NowMs();
    PlayerImpl::Heard* same = nullptr;
    PlayerImpl::Heard* oldest = &p.impactHeard[0];
    for (PlayerImpl::Heard& h : p.impactHeard) {
        if (h.used && h.source == source) same = &h;
        if (!h.used || (oldest->used && h.atMs < oldest->atMs)) oldest = &h;
    }
    const bool tooSoon = same && now - same->atMs < kImpactIntervalMs;
    if (tooSoon || !p.chunk || GetState() == PLAYER_STATE_PAUSED) {
        if (!p.chunk && p.waitingPath.empty()) return E_INVALID_STATE;
        // Unheard: the same source sounded a moment ago (or nothing can
        // sound yet); the request still counts for whoever watches them.
        if (!tooSoon && p.chunk) return Play();
        Mixer::ReportPlay(p.framePath);
        return E_SUCCESS;
    }
    // The start's own level; the next plain Play is at the full volume again.
    const float share = std::clamp(strength, 0.0f, 1.0f);
    Mix::SetVolume(p.channel, int(float(Mixer::ToMixVolume(p.volume)) * share + 0.5f));
    const bool cuts = GetState() == PLAYER_STATE_PLAYING;
    std::string why;
    if (!Mix::Start(p.channel, p.chunk, false, why)) {
        Osp::Log::Say("audio", "cannot play %s: %s", p.framePath.c_str(), why.c_str());
        return E_FAILURE;
    }
    p.startedAtMs = now;
    if (cuts) ++p.restarts;
    // Sources come and go (a ball per shot): a new one takes the place of
    // the one heard longest ago.
    PlayerImpl::Heard& slot = same ? *same : *oldest;
    slot = PlayerImpl::Heard{source, now, true};
    ++p.impactStarts;
    p.started = true;
    Mixer::ReportPlay(p.framePath);
    return E_SUCCESS;
}

int Player::GetImpactStartCount() const { return m_impl->impactStarts; }

result Player::Pause() {
    if (GetState() != PLAYER_STATE_PLAYING) return E_INVALID_STATE;
    Mix::PauseChannel(m_impl->channel);
    return E_SUCCESS;
}

result Player::Stop() {
    PlayerImpl& p = *m_impl;
    if (!p.chunk && p.waitingPath.empty()) return E_INVALID_STATE;
    if (p.chunk) Mix::Halt(p.channel);
    p.started = false;
    p.rest = PLAYER_STATE_STOPPED;
    return E_SUCCESS;
}

PlayerState Player::GetState() const {
    Mixer::IsOpening();
    const PlayerImpl& p = *m_impl;
    if (!p.started) return p.rest;
    if (!p.chunk) return p.waitingPath.empty() ? p.rest : PLAYER_STATE_ENDOFCLIP;
    if (Mix::IsPlaying(p.channel)) return Mix::IsPaused(p.channel) ? PLAYER_STATE_PAUSED : PLAYER_STATE_PLAYING;
    return PLAYER_STATE_ENDOFCLIP;
}

int Player::GetVolume() const { return m_impl->volume; }

result Player::SetVolume(int volume) {
    if (volume < 0 || volume > 100) return E_OUT_OF_RANGE;
    m_impl->volume = volume;
    if (m_impl->chunk) Mix::SetVolume(m_impl->channel, Mixer::ToMixVolume(volume));
    return E_SUCCESS;
}

bool Player::IsLooping() const { return m_impl->looping; }

result Player::SetLooping(bool looping) {
    m_impl->looping = looping;
    return E_SUCCESS;
}

int Player::GetMixerChannel() const { return m_impl->channel; }

int Player::GetRestartCount() const { return m_impl->restarts; }

}  // namespace Media
}  // namespace Osp
