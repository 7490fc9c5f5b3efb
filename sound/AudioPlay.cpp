// SPDX-License-Identifier: Zlib
// AudioPlay.cpp: the six effects, their volume globals and the silent-mode
// rule. Relies on the platform player for decoding, mixing and states; adds
// only the game's order of opening and its muting rule.
#include "sound/AudioPlay.h"

#include <algorithm>

#include <cassert>
#include <cstdio>

#include "platform/OspLog.h"
#include "platform/OspSystem.h"

// These are plain records: writing one does not change what its player plays at. Code that changes
// a volume must set both the player and the global, as CheckIFSetSilent does.
int player1Volume = 0;
int player2Volume = 0;
int player3Volume = 0;
int player4Volume = 0;
int player5Volume = 0;
int player6Volume = 0;

int EffectsVolume() { return *SOUND_EFFECTS[0].volume; }

namespace {

using Osp::Media::Player;

using Effect = SoundEffect;
const auto& kEffects = SOUND_EFFECTS;

// A failed read leaves the preset false: an unknown setting is not silent.
bool IsPhoneSilent() {
    bool silent = false;
    Osp::System::SettingInfo::GetValue(Osp::Base::String(L"SilentMode"), silent);
    return silent;
}

}  // namespace

void AudioPlayerListener::OnPlayerOpened(unsigned long) {}
void AudioPlayerListener::OnPlayerEndOfClip() {}
void AudioPlayerListener::OnPlayerBuffering(int) {}
void AudioPlayerListener::OnPlayerErrorOccurred(Osp::Media::PlayerErrorReason) {}
void AudioPlayerListener::OnPlayerInterrupted() {}
void AudioPlayerListener::OnPlayerReleased() {}

AudioPlay::AudioPlay()
    : m_pPlayer1(nullptr), m_pPlayer2(nullptr), m_pPlayer3(nullptr), m_pPlayer4(nullptr),
      m_pPlayer5(nullptr), m_pPlayer6(nullptr), m_pListener(nullptr), m_bOpened(false),
      m_bSilentAtKeyPress(false) {
    // The listener comes first because each player's Construct takes a reference to it.
    m_pListener = new AudioPlayerListener();
    for (const Effect& e : kEffects) {
        this->*e.player = new Player();
        (this->*e.player)->Construct(*m_pListener, nullptr);
    }
}

AudioPlay::~AudioPlay() {
    // Players first: none may outlive the listener it reports to.
    for (const Effect& e : kEffects) {
        delete (this->*e.player);
        this->*e.player = nullptr;
    }
    delete m_pListener;
    m_pListener = nullptr;
}

// Does nothing once all six files are open. If the third file fails, the first two globals hold
// their players' volumes, the other four are left as they were, and m_bOpened stays false.
void AudioPlay::AudioPlayerOpen() {
    if (m_bOpened) return;
    for (const Effect& e : kEffects) {
        Player* player = this->*e.player;
        const Osp::Base::String file(e.file);
        if (Osp::Base::IsFailed(player->OpenFile(file, false))) {
            // The player already named the reason; this says what it costs.
            Osp::Log::Say("audio", "%s did not open; it and the effects after it stay silent",
                         file.ToUtf8().c_str());
            return;
        }
        *e.volume = player->GetVolume();
    }
    m_bOpened = true;
    // Must follow the loop, which copies each player's own volume into its global and would
    // overwrite the zeros set for silent mode.
    CheckIFSetSilent();
}

void AudioPlay::AudioPlayerPlay(Player* player) {
    assert(player);
    player->Play();
}

void AudioPlay::AudioPlayerPlayImpact(Player* player, int source, float speed) {
    assert(player);
    // A lob meets the rim at 6 to 12 pixels a frame; a ball rolling or
    // wedged moves at one or two.
    constexpr float kHardHitSpeed = 9.0f, kRollShare = 0.12f;
    player->PlayImpact(source, std::clamp(speed / kHardHitSpeed, kRollShare, 1.0f));
}

void AudioPlay::AudioPlayerPause(Player* player) {
    assert(player);
    // The state test lets StopAllPlay run over every player, including those that are idle or have
    // no file.
    if (player->GetState() == Osp::Media::PLAYER_STATE_PLAYING) player->Pause();
}

void AudioPlay::StopAllPlay() {
    for (const Effect& e : kEffects) AudioPlayerPause(this->*e.player);
}

void AudioPlay::CheckIFSetSilent() {
    // A key press made while the phone is silent sets m_bSilentAtKeyPress, and volumes are then
    // left alone. With the phone silent and the flag down, a volume of 60 becomes 0; with the flag
    // up it stays 60. Nothing here raises a volume again.
    if (!IsPhoneSilent() || m_bSilentAtKeyPress) return;
    for (const Effect& e : kEffects) (this->*e.player)->SetVolume(0);
    for (const Effect& e : kEffects) *e.volume = 0;
}

// Recorded afresh at each call, so a key press with the silent switch off lets the next
// CheckIFSetSilent mute again.
void AudioPlay::CheckIFSlientAudio() { m_bSilentAtKeyPress = IsPhoneSilent(); }

void AudioPlay::AudioPlayerStop(Player* player) {
    assert(player);
    // Looping is switched off before the stop, so a later Play of the same player runs once.
    if (player->IsLooping()) player->SetLooping(false);
    player->Stop();
}

void AudioPlay::AudioPlayerClose(Player* player) {
    assert(player);
    player->Close();
}

namespace {

constexpr int kVolumeStep = 5;
constexpr int kVolumeCeiling = 90;  // the highest volume that may still grow by a step
// The player states in which a volume can be set (every opened player).
constexpr int kLowestReadyState = 2;
constexpr int kHighestReadyState = 6;

}  // namespace

bool StepEffectVolumes(AudioPlay& audio, int direction) {
    for (const Effect& effect : kEffects) {
        const Player* player = audio.*effect.player;
        if (!player) return false;
        const int state = player->GetState();
        if (state < kLowestReadyState || state > kHighestReadyState) return false;
    }
    if (direction > 0) {
        for (const Effect& effect : kEffects)
            if (*effect.volume <= kVolumeCeiling) *effect.volume += kVolumeStep;
    } else if (direction < 0) {
        for (const Effect& effect : kEffects)
            if (*effect.volume >= kVolumeStep) *effect.volume -= kVolumeStep;
    } else {
        return false;
    }
    for (const Effect& effect : kEffects) (audio.*effect.player)->SetVolume(*effect.volume);
    return true;
}
