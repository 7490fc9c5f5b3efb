// SPDX-License-Identifier: Zlib
// AudioPlay.h: the game's six one-shot sound effects, each on a player of
// its own, the six volume globals the volume keys move, and the silent-mode
// rule (the phone's silent switch mutes all six).
#pragma once

#include "OspMedia.h"

// The game's record of the six volumes (platform units 0..100), numbered as
// the players. 0 until the player's file opens, then its default volume.
extern int player1Volume;
extern int player2Volume;
extern int player3Volume;
extern int player4Volume;
extern int player5Volume;
extern int player6Volume;

// The listener the platform requires for a player; ignores every event.
class AudioPlayerListener : public Osp::Media::IPlayerEventListener {
public:
    ~AudioPlayerListener() override {}
    void OnPlayerOpened(unsigned long r) override;
    void OnPlayerEndOfClip() override;
    void OnPlayerBuffering(int percent) override;
    void OnPlayerErrorOccurred(Osp::Media::PlayerErrorReason reason) override;
    void OnPlayerInterrupted() override;
    void OnPlayerReleased() override;
};

class AudioPlay {
public:
    AudioPlay();           // creates the listener and six players without files
    virtual ~AudioPlay();  // releases the players, then the listener
    AudioPlay(const AudioPlay&) = delete;
    AudioPlay& operator=(const AudioPlay&) = delete;

    // Opens the six files in order, stopping at the first that fails; records
    // each opened player's volume; applies silent mode after the sixth.
    void AudioPlayerOpen();
    void AudioPlayerPlay(Osp::Media::Player* player);
    void AudioPlayerPause(Osp::Media::Player* player);  // only when playing
    void StopAllPlay();                                 // pauses every playing player
    void CheckIFSetSilent();   // mutes all six when silent, unless the last key press was
    void CheckIFSlientAudio(); // records the silent mode at a key press
    void AudioPlayerStop(Osp::Media::Player* player);
    void AudioPlayerClose(Osp::Media::Player* player);

    Osp::Media::Player* m_pPlayer1;  // rebound: "/Res/Rebounds.MP3"
    Osp::Media::Player* m_pPlayer2;  // basket: "/Res/GoBasket.mp3"
    Osp::Media::Player* m_pPlayer3;  // clean: "/Res/clean.wav"
    Osp::Media::Player* m_pPlayer4;  // yehaa: "/Res/yehaa.wav"
    Osp::Media::Player* m_pPlayer5;  // air horn: "/Res/airhorn.wav"
    Osp::Media::Player* m_pPlayer6;  // pip: "/Res/pip.wav"
    AudioPlayerListener* m_pListener;
    bool m_bOpened;
    bool m_bSilentAtKeyPress;
};

// The six effects in opening order, the order of the players and of their
// volume globals. role names an effect wherever it is shown (trace, help).
struct SoundEffect {
    const char* role;
    const wchar_t* file;  // framework path
    Osp::Media::Player* AudioPlay::*player;
    int* volume;
};
constexpr int SOUND_EFFECT_COUNT = 6;
extern const SoundEffect SOUND_EFFECTS[SOUND_EFFECT_COUNT];

// The volume the effects play at (platform units 0..100), the one a volume
// display shows: the volume keys move all of them together, so the first
// effect's volume global stands for all. 0 before the files open.
int EffectsVolume();

// The side keys' volume step: when all six players can take a volume, raises
// (direction > 0) or lowers (< 0) every volume by 5 (within 0 .. 95 from a
// multiple of 5) and hands them to the players. False when nothing changed.
bool StepEffectVolumes(AudioPlay& audio, int direction);
