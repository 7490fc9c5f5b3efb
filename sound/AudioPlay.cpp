// AudioPlay.cpp: placeholder until the mixer lands: players exist but stay
// without files, so every effect is silent.
#include "AudioPlay.h"

int player1Volume = 0;
int player2Volume = 0;
int player3Volume = 0;
int player4Volume = 0;
int player5Volume = 0;
int player6Volume = 0;

void AudioPlayerListener::OnPlayerOpened(unsigned long) {}
void AudioPlayerListener::OnPlayerEndOfClip() {}
void AudioPlayerListener::OnPlayerBuffering(int) {}
void AudioPlayerListener::OnPlayerErrorOccurred(Osp::Media::PlayerErrorReason) {}
void AudioPlayerListener::OnPlayerInterrupted() {}
void AudioPlayerListener::OnPlayerReleased() {}

AudioPlay::AudioPlay()
    : m_pPlayer1(nullptr), m_pPlayer2(nullptr), m_pPlayer3(nullptr), m_pPlayer4(nullptr),
      m_pPlayer5(nullptr), m_pPlayer6(nullptr), m_pListener(nullptr), m_bOpened(false),
      m_bSilentAtKeyPress(false) {}
AudioPlay::~AudioPlay() {}
void AudioPlay::AudioPlayerOpen() {}
void AudioPlay::AudioPlayerPlay(Osp::Media::Player*) {}
void AudioPlay::AudioPlayerPause(Osp::Media::Player*) {}
void AudioPlay::StopAllPlay() {}
void AudioPlay::CheckIFSetSilent() {}
void AudioPlay::CheckIFSlientAudio() {}
void AudioPlay::AudioPlayerStop(Osp::Media::Player*) {}
void AudioPlay::AudioPlayerClose(Osp::Media::Player*) {}
