// SPDX-License-Identifier: Zlib
// OspPlayerMixer.h: the one SDL2_mixer behind every Player (internal to the
// media area). The mixer opens with the first player and closes with the
// last; each player holds one channel of it for its whole life, so one
// effect never cuts off another.
#pragma once

#include <functional>
#include <string>

namespace Osp {
namespace Media {
namespace Mixer {

// Takes a share of the mixer for a new player, opening the mixer for the
// first share, and returns the channel reserved for that player. The channel
// is the player's even when no mixer could be opened (then nothing decodes).
int AcquireChannel();
// Gives the channel back; the last share closes the mixer.
void ReleaseChannel(int channel);

// Whether clips can be decoded and played: a mixer is open, on a real device
// or on the silent one. Settles a background opening that has finished.
bool IsOpen();
// A background opening is still under way: a player keeps its file for
// later and starts its clips unheard.
bool IsOpening();
// Called on the UI thread once the background opening is settled (the
// mixer open or not), unless the channel is released first. One per channel.
void WhenOpened(int channel, std::function<void()> then);

// Hands the framework path of a clip that starts to the host's observer.
void ReportPlay(const std::string& framePath);

// Mixer volumes are 0 .. MIX_MAX_VOLUME; players count 0 .. 100.
int ToMixVolume(int volume);

}  // namespace Mixer
}  // namespace Media
}  // namespace Osp
