// SPDX-License-Identifier: Zlib
// AudioPlay.h: the game's six one-shot sound effects, each on a player of
// its own, the six volume globals the volume keys move, and the silent-mode
// rule (the phone's silent switch mutes all six).
#pragma once

#include "platform/OspMedia.h"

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
    // An effect for an impact: `source` names what hit (a ball's serial),
    // `speed` how hard (pixels per frame after the bounce). Heard louder for
    // a harder hit, quietly for a roll, and at most a few times a second
    // for one source (Player::PlayImpact).
    void AudioPlayerPlayImpact(Osp::Media::Player* player, int source, float speed);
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

// The effects in opening order, one row each: its role, its clip, its player
// and its volume global. role names an effect wherever it is shown (trace,
// help) and stored (the volumes). Everything that counts effects (opening,
// the volume keys, the stored volumes, the trace) reads this table; an
// effect is added here, with its player, its volume global and its file in
// res/.
struct SoundEffect {
    const char* role;
    const wchar_t* file;  // framework path
    Osp::Media::Player* AudioPlay::*player;
    int* volume;
};
inline constexpr SoundEffect SOUND_EFFECTS[] = {
    {"rebound", L"/Res/Rebounds.MP3", &AudioPlay::m_pPlayer1, &player1Volume},
    {"basket", L"/Res/GoBasket.mp3", &AudioPlay::m_pPlayer2, &player2Volume},
    {"clean", L"/Res/clean.wav", &AudioPlay::m_pPlayer3, &player3Volume},
    {"yehaa", L"/Res/yehaa.wav", &AudioPlay::m_pPlayer4, &player4Volume},
    {"airhorn", L"/Res/airhorn.wav", &AudioPlay::m_pPlayer5, &player5Volume},
    {"pip", L"/Res/pip.wav", &AudioPlay::m_pPlayer6, &player6Volume},
};
constexpr int SOUND_EFFECT_COUNT = int(sizeof SOUND_EFFECTS / sizeof SOUND_EFFECTS[0]);

// The volume the effects play at (platform units 0..100), the one a volume
// display shows: the volume keys move all of them together, so the first
// effect's volume global stands for all. 0 before the files open.
int EffectsVolume();

// The side keys' volume step: when all six players can take a volume, raises
// (direction > 0) or lowers (< 0) every volume by 5 (within 0 .. 95 from a
// multiple of 5) and hands them to the players. False when nothing changed.
bool StepEffectVolumes(AudioPlay& audio, int direction);
