// SPDX-License-Identifier: Zlib
// OspMedia.h: our stand-in for the phone framework's media area
// (Osp::Media): the image decoder and the sound-effect player.
//
// Image decodes files (PNG through libpng). Player plays one decoded clip on a
// mixer channel of its own (OspPlayerMix.h), so different effects sound together.
// With no audio device (a server, CI, the headless host) players still open
// their files, report states and keep volumes; they just make no sound.
#pragma once

#include <memory>

#include "platform/OspBase.h"
#include "platform/OspGraphics.h"

namespace Osp {
namespace Graphics {
struct BufferInfo;  // video output description; audio-only players pass null
}

namespace Media {

using Osp::Base::result;

class Image : public Osp::Base::Object {
public:
    Image() = default;
    ~Image() override = default;
    result Construct();
    // Decodes the file at a framework path ("/Res/..."); a new bitmap owned by
    // the caller, or null when the path is refused or decoding fails (one line
    // on stderr, prefixed "res:", names the file and the reason).
    Osp::Graphics::Bitmap* DecodeN(const Osp::Base::String& path,
                                   Osp::Graphics::BitmapPixelFormat format) const;
};

// Numbered so that every state of an opened player lies in 2 .. 6 and
// playing is exactly 6; a player without a file reports 1 (never opened, or
// its open failed) or 7 (closed). A clip that has run out reports 4.
enum PlayerState {
    PLAYER_STATE_INITIALIZED = 1,  // constructed, no file
    PLAYER_STATE_OPENING = 2,
    PLAYER_STATE_OPENED = 3,
    PLAYER_STATE_ENDOFCLIP = 4,
    PLAYER_STATE_STOPPED = 4,
    PLAYER_STATE_PAUSED = 5,
    PLAYER_STATE_PLAYING = 6,
    PLAYER_STATE_CLOSED = 7,
    PLAYER_STATE_ERROR = 8,
};

enum PlayerErrorReason {
    PLAYER_ERROR_NONE = 0,
    PLAYER_ERROR_INVALID_DATA = 1,
    PLAYER_ERROR_DEVICE_FAILED = 2,
    PLAYER_ERROR_OTHER = 3,
};

// Player events. Files open synchronously and a finished clip shows in
// GetState, so this desktop delivers none of them: a listener is required by
// Construct but is never called.
class IPlayerEventListener {
public:
    virtual ~IPlayerEventListener() = default;
    virtual void OnPlayerOpened(unsigned long r) = 0;
    virtual void OnPlayerEndOfClip() = 0;
    virtual void OnPlayerSeekCompleted(unsigned long) {}
    virtual void OnPlayerBuffering(int percent) = 0;
    virtual void OnPlayerErrorOccurred(PlayerErrorReason reason) = 0;
    virtual void OnPlayerInterrupted() = 0;
    virtual void OnPlayerReleased() = 0;
};

class PlayerImpl;

// Each player reserves a mixer channel of its own when it is created (the
// first player opens the mixer, the last one closes it), so different effects
// sound together and a repeated effect replays on its own channel. Methods
// called in the wrong state return E_INVALID_STATE and change nothing.
class Player : public Osp::Base::Object {
public:
    Player();
    ~Player() override;  // closes the file and gives the channel back
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The listener must outlive the player. bufferInfo must be null (audio only).
    result Construct(const IPlayerEventListener& listener,
                     const Osp::Graphics::BufferInfo* bufferInfo = nullptr);
    // Decodes the whole clip at a framework path ("/Res/...") before
    // returning (isAsync must be false). A refused path, a missing file or
    // one that does not decode fails with one "audio:" line naming the file,
    // and the player stays without a file. E_INVALID_STATE when not
    // constructed or a file is already open (Close it first).
    result OpenFile(const Osp::Base::String& path, bool isAsync = false);
    result Close();  // frees the clip; the player can open another file
    result Play();   // from the start when idle, resumes when paused, restarts when playing 60 ms or more
    result Pause();  // E_INVALID_STATE unless playing
    result Stop();   // halts the clip; the next Play starts it from the beginning
    PlayerState GetState() const;
    // 0 (silent) .. 100, kept by the player across files; 50 until set, so a
    // newly opened player reports 50. Maps linearly onto the mixer's
    // 0 .. 128 (SDL_MIX_MAXVOLUME), rounded, so every volume above 0 is audible.
    int GetVolume() const;
    result SetVolume(int volume);  // E_OUT_OF_RANGE outside 0 .. 100
    bool IsLooping() const;
    // Takes effect at the next start: a clip already playing keeps the
    // looping it started with.
    result SetLooping(bool looping);

    // Host side, for tests and diagnostics: the mixer channel this player owns.
    int GetMixerChannel() const;
    // Host side: how many starts cut this player's clip while it still
    // played (a request within 60 ms of the last start goes on with the clip
    // and is not one).
    // A play request for an impact of one source (a ball) at a strength
    // 0..1: heard at that share of the volume, and heard at most once in
    // kImpactIntervalMs for the same source however often it is asked (a
    // wedged ball asks on every frame); every request is still reported to
    // the play observer as Play reports it.
    static constexpr long long kImpactIntervalMs = 250;
    result PlayImpact(int source, float strength);
    // The requests of PlayImpact that were heard as a start of the clip.
    int GetImpactStartCount() const;
    int GetRestartCount() const;

private:
    std::unique_ptr<PlayerImpl> m_impl;
};

}  // namespace Media
}  // namespace Osp
