// SPDX-License-Identifier: Zlib
// OspPlayerMix.h: the channels the players sound on, and the device they
// are mixed into (internal to the media area).
//
// On the desktop this is our own mixer on SDL's audio device
// (OspPlayerMixOwn.cpp): each channel plays one decoded clip at its volume,
// summed as SDL_MixAudioFormat sums, clip after clip in channel order; WAV
// files are read by SDL, MP3 files by libmpg123 (OspPlayerClip.cpp). Debian's
// SDL2_mixer would map FluidSynth, GObject, Jack, libinstpatch, modplug,
// opusfile and more into every run for two formats. The page keeps SDL2_mixer
// (OspPlayerMixSdl.cpp), built with only those two.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace Osp {
namespace Media {
namespace Mix {

// Channel volumes, as SDL_MixAudioFormat takes them.
constexpr int kMaxVolume = SDL_MIX_MAXVOLUME;

// A decoded clip in the device's format.
struct Clip;

// Opens the device (SDL's audio already started) with 16-bit samples at
// about `frequency` and `channels` (the device may choose others), its
// buffer `samples` long, and starts it. False with the reason.
bool Open(int frequency, int channels, int samples, std::string& why);
// Stops and closes the device; every channel stops.
void Close();
// Pauses (SDL's thread then writes silence) or resumes the device.
void PauseOutput(bool pause);
// While nothing plays: closes the device, keeping the channels and clips,
// so that no thread of SDL's writes silence; the next Start reopens it in
// the same format. Only done when the device's last opening took at most
// `reopenBudgetMs` (the first play after a silence waits for the reopening);
// false when not done (the page's mixer never is).
bool Suspend(double reopenBudgetMs);
bool IsSuspended();
// Waits until a suspended device is closed (its thread is gone).
void FinishClosing();
// How long the device's last opening took, in ms (0 in the page).
double LastOpenMs();
// At least `count` channels (0 .. count - 1) exist; they persist until Close.
void ReserveChannels(int count);

// Decodes the whole file (WAV or MP3, by content) into the device's format
// and closes it; null with the reason. Needs the device open.
Clip* Load(SDL_RWops* file, std::string& why);
void Free(Clip* clip);

// Starts `clip` on `channel` from its beginning (replacing whatever it
// played), once or looping. False with the reason.
bool Start(int channel, Clip* clip, bool loop, std::string& why);
void Halt(int channel);
void PauseChannel(int channel);
void ResumeChannel(int channel);
// Started and not yet over, paused or not.
bool IsPlaying(int channel);
bool IsPaused(int channel);
// How many channels play (paused ones included).
int PlayingCount();
// 0 .. kMaxVolume; the channel keeps it across clips.
void SetVolume(int channel, int volume);
int GetVolume(int channel);
// When the device's thread first mixed the clip last started on the channel
// (SDL's performance counter), 0 before: how long a start waits to be heard
// (the benchmark's). 0 in the page.
Uint64 FirstMixedAt(int channel);

namespace detail {
// The decoder behind Load: the whole file (WAV by SDL, MP3 by libmpg123) as
// samples of `out`'s format, rate and channels, the way SDL2_mixer converts
// its chunks (SDL's converter for WAV, an audio stream for MP3). Closes the
// file. False with the reason.
bool DecodeClip(SDL_RWops* file, const SDL_AudioSpec& out, std::vector<Uint8>& samples, std::string& why);
}  // namespace detail

}  // namespace Mix
}  // namespace Media
}  // namespace Osp
