// SPDX-License-Identifier: Zlib
// AudioPlay: the opening order and its stop at the first missing file, the
// volume globals, the silent-mode rule across key presses and returns to the
// foreground, pausing on the way to the background, and one player per effect.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "sound/AudioPlay.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Media::Player;
using Osp::Media::PlayerState;
using Osp::Media::PLAYER_STATE_OPENED;
using Osp::Media::PLAYER_STATE_PAUSED;
using Osp::Media::PLAYER_STATE_PLAYING;
using Osp::Media::PLAYER_STATE_STOPPED;

// The order matters: entry i is the file of player i + 1, and also the order in which
// AudioPlayerOpen takes the files. The missing-file and own-file tests both index by it, so a
// change to the opening order has to be made here too.
const char* const kFiles[6] = {"Rebounds.MP3", "GoBasket.mp3", "clean.wav",
                               "yehaa.wav",    "airhorn.wav",  "pip.wav"};

// Compares the numbers behind the enum, so renumbering PlayerState changes the answer. The tests
// use it where a player must have no open file, without fixing which unopened state it is in:
// after construction, after a failed open and after a close.
bool InOpenedRange(PlayerState s) { return s >= 2 && s <= 6; }

// RecordPlay is a plain function with no object to write to, so the paths land in this shared
// list. SetUp empties it; a test that wants the list filled installs RecordPlay itself.
std::vector<std::string> g_played;
void RecordPlay(const std::string& path) { g_played.push_back(path); }

// Turns the six named members into an array whose index i is player i + 1, matching kFiles and
// Globals().
std::array<Player*, 6> Players(const AudioPlay& a) {
    return {a.m_pPlayer1, a.m_pPlayer2, a.m_pPlayer3, a.m_pPlayer4, a.m_pPlayer5, a.m_pPlayer6};
}

// Returns copies: a result kept in a variable does not follow later changes to the globals.
std::array<int, 6> Globals() {
    return {player1Volume, player2Volume, player3Volume,
            player4Volume, player5Volume, player6Volume};
}

std::array<int, 6> Six(int v) { return {v, v, v, v, v, v}; }

// Reads the volume each player holds, which is separate from the global of the same number. The
// silent-mode test compares both, so a change that reaches only one side is noticed.
std::array<int, 6> PlayerVolumes(const AudioPlay& a) {
    std::array<int, 6> v{};
    const auto players = Players(a);
    for (int i = 0; i < 6; ++i) v[i] = players[i]->GetVolume();
    return v;
}

class AudioPlayTest : public ::testing::Test {
protected:
    // Also called by hand at the top of each table case, because the fixture runs it once per test
    // while the cases share the same globals and host settings.
    void SetUp() override {
        // The volume globals outlive any AudioPlay object. Zero differs from the 50 that opening
        // records, so a 50 seen later must have been written by the opening.
        for (int* g : {&player1Volume, &player2Volume, &player3Volume, &player4Volume,
                       &player5Volume, &player6Volume})
            *g = 0;
        Osp::Host::SetSilentMode(false);
        // The missing-file test points the host at a temporary folder, so the resource folder has
        // to be set again for whatever runs next.
        tarvik_test::UseCommittedResources();
        g_played.clear();
    }
    void TearDown() override {
        Osp::Host::SetSilentMode(false);
        // SetUp does not remove the observer; without this line RecordPlay would stay installed
        // for later tests.
        Osp::Host::SetPlayObserver(nullptr);
    }
};

TEST_F(AudioPlayTest, ConstructorMakesSixUnopenedPlayersOnTheirOwnChannels) {
    AudioPlay audio;
    EXPECT_NE(nullptr, audio.m_pListener);
    EXPECT_FALSE(audio.m_bOpened);
    EXPECT_FALSE(audio.m_bSilentAtKeyPress);
    const auto players = Players(audio);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_NE(nullptr, players[i]);
        EXPECT_FALSE(InOpenedRange(players[i]->GetState()));
        // Compares each channel with the ones before it, which covers all 15 pairs of six players.
        for (int j = 0; j < i; ++j) EXPECT_NE(players[j]->GetMixerChannel(), players[i]->GetMixerChannel());
    }
    // Construction alone records no volume; that waits for AudioPlayerOpen.
    EXPECT_EQ(Six(0), Globals());
}

TEST_F(AudioPlayTest, OpenRecordsEachDefaultVolumeAndOpensOnce) {
    AudioPlay audio;
    audio.AudioPlayerOpen();
    EXPECT_TRUE(audio.m_bOpened);
    for (Player* p : Players(audio)) EXPECT_EQ(PLAYER_STATE_OPENED, p->GetState());
    EXPECT_EQ(Six(50), Globals());

    // A second call must not reopen or record again.
    audio.m_pPlayer2->SetVolume(70);
    // Player and global are both moved to 70, away from the default of 50, so a second opening
    // that put the default back would show in either.
    player2Volume = 70;
    audio.AudioPlayerOpen();
    EXPECT_EQ(70, player2Volume);
    EXPECT_EQ(70, audio.m_pPlayer2->GetVolume());
    for (Player* p : Players(audio)) EXPECT_EQ(PLAYER_STATE_OPENED, p->GetState());
}

TEST_F(AudioPlayTest, OpeningStopsAtTheFirstMissingFile) {
    // Silent mode is on throughout: the rule must not run after a failure.
    for (int missing : {0, 3, 5}) {
        SCOPED_TRACE(kFiles[missing]);
        SetUp();
        // Declared before the AudioPlay object, so it is destroyed after it: the folder stays
        // until the players are gone.
        tarvik_test::TempDir res;
        for (int i = 0; i < 6; ++i)
            if (i != missing)
                std::filesystem::copy_file(std::string(TARVIK_TEST_RES) + "/" + kFiles[i],
                                           res.File(kFiles[i]));
        Osp::Host::SetResourceFolder(res.Path());
        // Set before opening, as a complete opening in silent mode ends with all volumes at 0. The
        // 50 expected below therefore shows that the rule was skipped.
        Osp::Host::SetSilentMode(true);

        AudioPlay audio;
        testing::internal::CaptureStderr();
        audio.AudioPlayerOpen();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_FALSE(audio.m_bOpened);
        const auto players = Players(audio);
        const auto globals = Globals();
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i + 1);
            if (i < missing) {
                EXPECT_EQ(PLAYER_STATE_OPENED, players[i]->GetState());
                EXPECT_EQ(50, globals[i]) << "silent mode was not applied";
                EXPECT_EQ(50, players[i]->GetVolume());
            } else {
                EXPECT_FALSE(InOpenedRange(players[i]->GetState()));
                EXPECT_EQ(0, globals[i]);
            }
        }
        EXPECT_NE(std::string::npos, err.find(std::string("/Res/") + kFiles[missing])) << err;
        EXPECT_NE(std::string::npos, err.find("stay silent")) << err;
        // The later files do exist in the folder, so one of them appearing in the output would
        // mean that opening went on past the gap.
        for (int i = missing + 1; i < 6; ++i)
            EXPECT_EQ(std::string::npos, err.find(kFiles[i])) << "not tried: " << kFiles[i];

        // A request for a silent effect is harmless and unheard.
        Osp::Host::SetPlayObserver(RecordPlay);
        audio.AudioPlayerPlay(players[missing]);
        EXPECT_TRUE(g_played.empty());
        Osp::Host::SetPlayObserver(nullptr);
    }
}

// Stands in for the form's volume-up key: records silent mode, then raises
// the six volumes by 5 when every player can take it.
void PressVolumeUp(AudioPlay& audio) {
    // Comes first, as the recorded mode decides whether the next return to the foreground mutes
    // the volumes set below.
    audio.CheckIFSlientAudio();
    const auto players = Players(audio);
    // All players are checked before any volume changes, so one unopened player leaves all six
    // volumes as they were.
    for (Player* p : players)
        if (!InOpenedRange(p->GetState())) return;
    int* globals[6] = {&player1Volume, &player2Volume, &player3Volume,
                       &player4Volume, &player5Volume, &player6Volume};
    for (int i = 0; i < 6; ++i) {
        // 90 still rises to 95, and 95 stays. SetVolume runs either way, which brings the player
        // into line with its global.
        if (*globals[i] <= 90) *globals[i] += 5;
        players[i]->SetVolume(*globals[i]);
    }
}

enum Step { kSilentOn, kSilentOff, kOtherKey, kVolumeUp, kAwayAndBack };

// The rule being tested: opening or returning to the foreground in silent mode sets everything to
// 0, unless the last key press was itself made in silent mode. In the re-arming case the volume
// goes 0, then 5; the key pressed in normal mode clears the record, so the next silent foreground
// gives 0 again.
TEST_F(AudioPlayTest, SilentModeRuleAcrossKeysAndForegrounds) {
    struct Case {
        const char* what;
        bool silentAtStart;
        std::vector<Step> steps;
        int volume;  // all six globals and all six players afterwards
    } cases[] = {
        {"silent at start-up mutes after opening", true, {}, 0},
        {"volume up in silent mode raises to 5", true, {kVolumeUp}, 5},
        {"a volume set in silent mode survives the foreground", true,
         {kVolumeUp, kAwayAndBack, kAwayAndBack}, 5},
        {"a key pressed while not silent re-arms the muting", true,
         {kVolumeUp, kSilentOff, kOtherKey, kSilentOn, kAwayAndBack}, 0},
        {"no key since start-up: the foreground mutes", false, {kSilentOn, kAwayAndBack}, 0},
        {"last key while not silent: the foreground mutes", false,
         {kVolumeUp, kOtherKey, kSilentOn, kAwayAndBack}, 0},
        {"back to normal restores nothing", true, {kSilentOff, kAwayAndBack}, 0},
        {"normal mode leaves the volumes alone", false, {kVolumeUp, kAwayAndBack}, 55},
        {"the last key pressed in silent mode holds the muting off", false,
         {kSilentOn, kOtherKey, kAwayAndBack}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Must precede the opening, which already applies the rule: the run starts from 0 when
        // silent and from 50 otherwise.
        Osp::Host::SetSilentMode(c.silentAtStart);
        AudioPlay audio;
        audio.AudioPlayerOpen();
        ASSERT_TRUE(audio.m_bOpened);
        for (Step s : c.steps) {
            switch (s) {
                case kSilentOn: Osp::Host::SetSilentMode(true); break;
                case kSilentOff: Osp::Host::SetSilentMode(false); break;
                case kOtherKey: audio.CheckIFSlientAudio(); break;
                case kVolumeUp: PressVolumeUp(audio); break;
                case kAwayAndBack:
                    // The same order as a real trip: playing sounds are paused on the way out, and
                    // the mode is looked at on the way back.
                    audio.StopAllPlay();
                    audio.CheckIFSetSilent();
                    break;
            }
        }
        EXPECT_EQ(Six(c.volume), Globals());
        EXPECT_EQ(Six(c.volume), PlayerVolumes(audio));
    }
}

TEST_F(AudioPlayTest, KeyPressRecordsTheCurrentSilentMode) {
    AudioPlay audio;
    audio.AudioPlayerOpen();
    // The field starts false, so the first true proves it is set, false proves it is cleared
    // again, and the last true that it is not a one-time switch.
    for (bool silent : {true, false, true}) {
        Osp::Host::SetSilentMode(silent);
        audio.CheckIFSlientAudio();
        EXPECT_EQ(silent, audio.m_bSilentAtKeyPress);
    }
}

// Sets up three kinds of player, playing, stopped and merely opened, of which only the playing one
// may change state.
TEST_F(AudioPlayTest, StopAllPlayPausesOnlyThePlayingPlayers) {
    AudioPlay audio;
    audio.AudioPlayerOpen();
    audio.AudioPlayerPlay(audio.m_pPlayer5);  // the air horn sounds
    audio.AudioPlayerPlay(audio.m_pPlayer2);
    audio.AudioPlayerStop(audio.m_pPlayer2);  // played, then stopped
    ASSERT_EQ(PLAYER_STATE_PLAYING, audio.m_pPlayer5->GetState());

    audio.StopAllPlay();
    EXPECT_EQ(PLAYER_STATE_PAUSED, audio.m_pPlayer5->GetState());
    EXPECT_EQ(PLAYER_STATE_STOPPED, audio.m_pPlayer2->GetState());
    for (Player* p : {audio.m_pPlayer1, audio.m_pPlayer3, audio.m_pPlayer4, audio.m_pPlayer6})
        EXPECT_EQ(PLAYER_STATE_OPENED, p->GetState());

    audio.StopAllPlay();  // a paused player is not playing: left alone
    EXPECT_EQ(PLAYER_STATE_PAUSED, audio.m_pPlayer5->GetState());

    // The next request of that effect goes to the paused player.
    audio.AudioPlayerPlay(audio.m_pPlayer5);
    EXPECT_EQ(PLAYER_STATE_PLAYING, audio.m_pPlayer5->GetState());
}

TEST_F(AudioPlayTest, TheSameEffectTwiceUsesItsOwnPlayerBothTimes) {
    AudioPlay audio;
    audio.AudioPlayerOpen();
    Osp::Host::SetPlayObserver(RecordPlay);
    // Taken before the first play, to show that a repeat does not move the player to another
    // channel.
    const int channel = audio.m_pPlayer1->GetMixerChannel();
    audio.AudioPlayerPlay(audio.m_pPlayer1);
    audio.AudioPlayerPlay(audio.m_pPlayer1);
    EXPECT_EQ((std::vector<std::string>{"/Res/Rebounds.MP3", "/Res/Rebounds.MP3"}), g_played);
    EXPECT_EQ(PLAYER_STATE_PLAYING, audio.m_pPlayer1->GetState());
    EXPECT_EQ(channel, audio.m_pPlayer1->GetMixerChannel());
    for (Player* p : {audio.m_pPlayer2, audio.m_pPlayer3, audio.m_pPlayer4, audio.m_pPlayer5,
                      audio.m_pPlayer6})
        EXPECT_EQ(PLAYER_STATE_OPENED, p->GetState()) << "no other player took the request";
}

TEST_F(AudioPlayTest, EachEffectPlaysItsOwnFile) {
    AudioPlay audio;
    audio.AudioPlayerOpen();
    Osp::Host::SetPlayObserver(RecordPlay);
    // Plays in player order, so the recorded paths must equal kFiles entry by entry.
    for (Player* p : Players(audio)) audio.AudioPlayerPlay(p);
    std::vector<std::string> expected;
    for (const char* f : kFiles) expected.push_back(std::string("/Res/") + f);
    EXPECT_EQ(expected, g_played);
}

TEST_F(AudioPlayTest, StopSwitchesLoopingOffAndCloseLeavesNoFile) {
    AudioPlay audio;
    audio.AudioPlayerOpen();
    // Looping is switched on by hand so that the stop has something to switch off.
    audio.m_pPlayer3->SetLooping(true);
    audio.AudioPlayerPlay(audio.m_pPlayer3);
    audio.AudioPlayerStop(audio.m_pPlayer3);
    EXPECT_FALSE(audio.m_pPlayer3->IsLooping());
    EXPECT_EQ(PLAYER_STATE_STOPPED, audio.m_pPlayer3->GetState());

    audio.AudioPlayerClose(audio.m_pPlayer3);
    EXPECT_FALSE(InOpenedRange(audio.m_pPlayer3->GetState()));
    EXPECT_EQ(PLAYER_STATE_OPENED, audio.m_pPlayer4->GetState()) << "only that one closed";
}

}  // namespace
