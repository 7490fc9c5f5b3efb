// SPDX-License-Identifier: Zlib
// Player on the mixer: states through a clip's life, volumes and their
// mapping onto the mixer, failed opens, channels, the play observer and the
// fallback to the silent device. Runs on SDL's dummy driver, which consumes
// audio in real time, so a clip does end; nothing here depends on how fast.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/OspHost.h"
#include "platform/OspMedia.h"
#include "platform/OspPlayerMix.h"
#include "tests/MediaTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace Osp::Media;
using Osp::Base::E_INVALID_STATE;
using Osp::Base::E_OUT_OF_RANGE;
using Osp::Base::E_SUCCESS;
using Osp::Base::IsFailed;
using Osp::Base::String;

using NullListener = tarvik_test::NullPlayerListener;
using tarvik_test::WriteToneWav;

bool InOpenedRange(PlayerState s) { return s >= 2 && s <= 6; }

std::vector<std::string> g_played;
void RecordPlay(const std::string& path) { g_played.push_back(path); }

// A resource folder holding a long tone (never ends during a test), a tiny
// one (ends almost at once) and a file that is not audio.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteToneWav(m_res.File("long.wav"), 3000);
        WriteToneWav(m_res.File("tiny.wav"), 15);
        std::ofstream(m_res.File("garbage.wav")) << "this is not a sound file, just some text\n";
        std::ofstream(m_res.File("empty.wav"));
        Osp::Host::SetResourceFolder(m_res.Path());
        g_played.clear();
    }
    void TearDown() override { Osp::Host::SetPlayObserver(nullptr); }

    std::unique_ptr<Player> NewPlayer() {
        auto p = std::make_unique<Player>();
        EXPECT_EQ(E_SUCCESS, p->Construct(m_listener, nullptr));
        return p;
    }

    // Polls until the clip leaves the playing state; the bound only keeps a
    // broken mixer from hanging the suite.
    static PlayerState WaitWhilePlaying(const Player& p) {
        for (int i = 0; i < 2500 && p.GetState() == PLAYER_STATE_PLAYING; ++i) SDL_Delay(2);
        return p.GetState();
    }

    tarvik_test::TempDir m_res;
    NullListener m_listener;
};

TEST_F(PlayerTest, StatesThroughOpenPlayPauseResumeStopClose) {
    auto p = NewPlayer();
    EXPECT_FALSE(InOpenedRange(p->GetState())) << "no file yet";
    EXPECT_EQ(E_INVALID_STATE, p->Play());
    EXPECT_EQ(E_INVALID_STATE, p->Pause());

    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    EXPECT_EQ(PLAYER_STATE_OPENED, p->GetState());
    EXPECT_EQ(E_INVALID_STATE, p->Pause()) << "pause needs a playing clip";
    EXPECT_EQ(PLAYER_STATE_OPENED, p->GetState());

    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState());
    EXPECT_TRUE(Osp::Media::Mix::IsPlaying(p->GetMixerChannel()));

    ASSERT_EQ(E_SUCCESS, p->Pause());
    EXPECT_EQ(PLAYER_STATE_PAUSED, p->GetState());
    EXPECT_TRUE(Osp::Media::Mix::IsPaused(p->GetMixerChannel()));

    ASSERT_EQ(E_SUCCESS, p->Play()) << "resume";
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState());
    EXPECT_FALSE(Osp::Media::Mix::IsPaused(p->GetMixerChannel()));

    ASSERT_EQ(E_SUCCESS, p->Play()) << "restart while playing";
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState());

    ASSERT_EQ(E_SUCCESS, p->Stop());
    EXPECT_EQ(PLAYER_STATE_STOPPED, p->GetState());
    EXPECT_FALSE(Osp::Media::Mix::IsPlaying(p->GetMixerChannel()));
    EXPECT_TRUE(InOpenedRange(p->GetState()));

    ASSERT_EQ(E_SUCCESS, p->Play()) << "from the start after a stop";
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState());

    ASSERT_EQ(E_SUCCESS, p->Close());
    EXPECT_FALSE(InOpenedRange(p->GetState()));
    EXPECT_FALSE(Osp::Media::Mix::IsPlaying(p->GetMixerChannel())) << "closing silences the channel";
    EXPECT_EQ(E_INVALID_STATE, p->Play());
    EXPECT_EQ(E_INVALID_STATE, p->Close());

    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/tiny.wav"), false)) << "reopen after close";
    EXPECT_EQ(PLAYER_STATE_OPENED, p->GetState());
}

TEST_F(PlayerTest, SecondOpenWithoutCloseIsRefusedAndKeepsTheClip) {
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    EXPECT_EQ(E_INVALID_STATE, p->OpenFile(String(L"/Res/tiny.wav"), false));
    Osp::Host::SetPlayObserver(RecordPlay);
    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(std::vector<std::string>{"/Res/long.wav"}, g_played);
}

TEST_F(PlayerTest, OpenBeforeConstructIsRefused) {
    Player p;
    EXPECT_EQ(E_INVALID_STATE, p.OpenFile(String(L"/Res/long.wav"), false));
    EXPECT_FALSE(InOpenedRange(p.GetState()));
}

TEST_F(PlayerTest, FinishedClipReportsEndOfClipAndPlaysAgain) {
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/tiny.wav"), false));
    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(PLAYER_STATE_ENDOFCLIP, WaitWhilePlaying(*p));
    EXPECT_TRUE(InOpenedRange(p->GetState())) << "a finished player still takes volume changes";
    EXPECT_EQ(E_INVALID_STATE, p->Pause());

    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState());
    EXPECT_EQ(PLAYER_STATE_ENDOFCLIP, WaitWhilePlaying(*p));
}

TEST_F(PlayerTest, LoopingClipKeepsPlayingUntilStopped) {
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/tiny.wav"), false));
    EXPECT_FALSE(p->IsLooping());
    ASSERT_EQ(E_SUCCESS, p->SetLooping(true));
    EXPECT_TRUE(p->IsLooping());
    ASSERT_EQ(E_SUCCESS, p->Play());
    SDL_Delay(150);  // ten times the clip: only a loop is still playing
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState());
    ASSERT_EQ(E_SUCCESS, p->Stop());
    EXPECT_EQ(PLAYER_STATE_STOPPED, p->GetState());
}

TEST_F(PlayerTest, VolumeMapsOntoTheMixerChannel) {
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    const int ch = p->GetMixerChannel();
    EXPECT_EQ(50, p->GetVolume()) << "a newly opened player";
    EXPECT_EQ(64, Osp::Media::Mix::GetVolume(ch));

    struct Case {
        int volume;
        int mix;
    } cases[] = {{0, 0}, {1, 1}, {5, 6}, {50, 64}, {90, 115}, {95, 122}, {100, Osp::Media::Mix::kMaxVolume}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_EQ(E_SUCCESS, p->SetVolume(c.volume));
        EXPECT_EQ(c.volume, p->GetVolume());
        EXPECT_EQ(c.mix, Osp::Media::Mix::GetVolume(ch));
    }

    ASSERT_EQ(E_SUCCESS, p->SetVolume(35));
    for (int bad : {-1, 101, -100}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(E_OUT_OF_RANGE, p->SetVolume(bad));
        EXPECT_EQ(35, p->GetVolume());
        EXPECT_EQ(45, Osp::Media::Mix::GetVolume(ch));
    }

    // The volume survives playing and a restart of the clip.
    ASSERT_EQ(E_SUCCESS, p->Play());
    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(45, Osp::Media::Mix::GetVolume(ch));
}

TEST_F(PlayerTest, VolumeSetBeforeOpeningReachesTheChannelAtOpen) {
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->SetVolume(20));
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    EXPECT_EQ(20, p->GetVolume());
    EXPECT_EQ(26, Osp::Media::Mix::GetVolume(p->GetMixerChannel()));
}

TEST_F(PlayerTest, BadFilesFailWithOneAudioLineAndLeaveNoFile) {
    const std::string outside = m_res.File("../outside.wav");
    WriteToneWav(outside, 15);  // exists, but lies outside the resource folder
    struct Case {
        const wchar_t* path;
        const char* named;
    } cases[] = {
        {L"/Res/missing.wav", "/Res/missing.wav"},
        {L"/Res/garbage.wav", "/Res/garbage.wav"},
        {L"/Res/empty.wav", "/Res/empty.wav"},
        {L"/Res/../outside.wav", "/Res/../outside.wav"},
        {L"/tmp/long.wav", "/tmp/long.wav"},
    };
    Osp::Host::SetPlayObserver(RecordPlay);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        auto p = NewPlayer();
        testing::internal::CaptureStderr();
        const auto r = p->OpenFile(String(c.path), false);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(IsFailed(r));
        EXPECT_FALSE(InOpenedRange(p->GetState()));
        EXPECT_EQ(0u, err.rfind("audio: ", 0)) << err;
        EXPECT_NE(std::string::npos, err.find(c.named)) << err;
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
        EXPECT_EQ(E_INVALID_STATE, p->Play());
        // A failed open leaves the player usable for a good file.
        EXPECT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    }
    std::remove(outside.c_str());
    EXPECT_TRUE(g_played.empty());
}

TEST_F(PlayerTest, EachPlayerOwnsAChannelAndEffectsSoundTogether) {
    auto a = NewPlayer();
    auto b = NewPlayer();
    auto c = NewPlayer();
    EXPECT_NE(a->GetMixerChannel(), b->GetMixerChannel());
    EXPECT_NE(b->GetMixerChannel(), c->GetMixerChannel());
    EXPECT_NE(a->GetMixerChannel(), c->GetMixerChannel());
    ASSERT_EQ(E_SUCCESS, a->OpenFile(String(L"/Res/long.wav"), false));
    ASSERT_EQ(E_SUCCESS, b->OpenFile(String(L"/Res/long.wav"), false));
    ASSERT_EQ(E_SUCCESS, a->Play());
    ASSERT_EQ(E_SUCCESS, b->Play());
    ASSERT_EQ(E_SUCCESS, a->Play()) << "a repeat of one effect";
    EXPECT_EQ(PLAYER_STATE_PLAYING, a->GetState());
    EXPECT_EQ(PLAYER_STATE_PLAYING, b->GetState()) << "was not cut off by the other";

    // A channel given back is handed to the next player.
    const int freed = b->GetMixerChannel();
    b.reset();
    auto d = NewPlayer();
    EXPECT_EQ(freed, d->GetMixerChannel());
    EXPECT_EQ(PLAYER_STATE_PLAYING, a->GetState());
}

TEST_F(PlayerTest, ManyPlayersEachGetAWorkingChannel) {
    // More players than the mixer's initial channel count.
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back(NewPlayer());
        ASSERT_EQ(E_SUCCESS, players.back()->OpenFile(String(L"/Res/long.wav"), false));
    }
    for (auto& p : players) ASSERT_EQ(E_SUCCESS, p->Play());
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PLAYER_STATE_PLAYING, players[i]->GetState());
    }
}

TEST_F(PlayerTest, ObserverHearsEveryStartWithTheFrameworkPath) {
    auto p = NewPlayer();
    auto q = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    ASSERT_EQ(E_SUCCESS, q->OpenFile(String(L"/Res/tiny.wav"), false));
    Osp::Host::SetPlayObserver(RecordPlay);
    p->Play();   // start
    q->Play();
    p->Play();   // restart
    p->Pause();  // not a start
    p->Play();   // resume
    p->Stop();   // not a start
    EXPECT_EQ((std::vector<std::string>{"/Res/long.wav", "/Res/tiny.wav", "/Res/long.wav",
                                        "/Res/long.wav"}),
              g_played);

    Osp::Host::SetPlayObserver(nullptr);
    p->Play();
    EXPECT_EQ(4u, g_played.size()) << "a null observer hears nothing";
}

TEST_F(PlayerTest, DummyDriverIsNotAnAudioDevice) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "runs under SDL_AUDIODRIVER=dummy";
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    EXPECT_FALSE(Osp::Host::IsAudioDeviceOpen());
    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState()) << "silent, but it plays";
}

// In a fresh process: a driver that cannot open makes the first player say
// so once, and the mixer runs on the silent driver from then on.
TEST(PlayerDeviceTest, MissingDeviceFallsBackToTheSilentDriverAndSaysSoOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "tarvik-no-such-driver", 1);
            tarvik_test::UseCommittedResources();
            NullListener listener;
            for (int round = 0; round < 2; ++round) {  // the mixer closes and reopens
                Player p;
                p.Construct(listener, nullptr);
                if (IsFailed(p.OpenFile(String(L"/Res/airhorn.wav"), false))) std::exit(2);
                if (IsFailed(p.Play()) || p.GetState() != PLAYER_STATE_PLAYING) std::exit(3);
                if (Osp::Host::IsAudioDeviceOpen()) std::exit(4);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^audio: no audio device \\([^\n]+\\); the game plays silently\n$");
}

// A window opens the device on a thread of its own, and the game must not
// wait for it. SDL's disk device writing into a FIFO stays in its open until
// the test reads the FIFO: a device that is slow to open, for as long as the
// test likes.
TEST_F(PlayerTest, PlayersMadeWhileTheDeviceOpensStartUnheardThenDecodeEachClipAtItsFirstPlay) {
    const std::string fifo = m_res.File("device.raw");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
    // The reader lets the device's open return, then drains the FIFO until
    // the device closes it. It waits to be let go; after 20 s it goes anyway,
    // so that a player that waits for the device fails the test, not hangs it.
    std::mutex lock;
    std::condition_variable letGo;
    bool released = false;
    std::thread reader([&] {
        {
            std::unique_lock<std::mutex> held(lock);
            letGo.wait_for(held, std::chrono::seconds(20), [&] { return released; });
        }
        const int fd = open(fifo.c_str(), O_RDONLY);
        char chunk[4096];
        while (fd >= 0 && read(fd, chunk, sizeof chunk) > 0) {
        }
        if (fd >= 0) close(fd);
    });
    Osp::Host::SetPlayObserver(&RecordPlay);
    Osp::Host::OpenAudioDeviceInBackground();
    {
        auto p = NewPlayer();
        auto missing = NewPlayer();
        auto bad = NewPlayer();
        EXPECT_FALSE(Osp::Host::IsAudioDeviceOpen()) << "still opening";
        ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
        EXPECT_EQ(PLAYER_STATE_OPENED, p->GetState());
        EXPECT_EQ(Osp::Base::E_FILE_NOT_FOUND, missing->OpenFile(String(L"/Res/none.wav"), false))
            << "a file that is not there is known at once";
        EXPECT_EQ(E_SUCCESS, bad->OpenFile(String(L"/Res/garbage.wav"), false)) << "undecodable: known only later";
        EXPECT_EQ(E_SUCCESS, p->SetVolume(30));
        EXPECT_EQ(E_SUCCESS, p->Play());
        EXPECT_EQ(g_played, std::vector<std::string>{"/Res/long.wav"}) << "the observer hears every start";
        EXPECT_EQ(PLAYER_STATE_ENDOFCLIP, p->GetState()) << "started unheard: over at once";
        EXPECT_TRUE(InOpenedRange(p->GetState()));

        {
            std::lock_guard<std::mutex> held(lock);
            released = true;
        }
        letGo.notify_one();
        Osp::Host::WaitForAudioDevice();
        EXPECT_TRUE(Osp::Host::IsAudioDeviceOpen());
        EXPECT_STREQ("disk", SDL_GetCurrentAudioDriver());
        // Each clip is decoded at its first play once the device is there.
        EXPECT_EQ(PLAYER_STATE_OPENED, bad->GetState()) << "not decoded before it is played";
        testing::internal::CaptureStderr();
        EXPECT_EQ(Osp::Base::E_INVALID_STATE, bad->Play()) << "its decoding fails at its first play";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot decode /Res/garbage.wav"), std::string::npos) << said;
        EXPECT_EQ(PLAYER_STATE_ERROR, bad->GetState());
        EXPECT_EQ(g_played, std::vector<std::string>{"/Res/long.wav"}) << "a clip that cannot play is not reported";
        EXPECT_EQ(E_SUCCESS, p->Play());
        EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState()) << "decoded: heard now";
        EXPECT_EQ(Osp::Media::Mix::GetVolume(p->GetMixerChannel()), (30 * Osp::Media::Mix::kMaxVolume + 50) / 100)
            << "the volume set while waiting reaches the mixer";
        p.reset();
        missing.reset();
        bad.reset();
        reader.join();
    }
    EXPECT_FALSE(Osp::Host::IsAudioDeviceOpen()) << "the last player closed it";
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIODRIVER");
}

// Last in the file: from here on the process stays on the silent driver.
TEST_F(PlayerTest, SilentDeviceOnRequestStillDecodesAndPlays) {
    Osp::Host::UseSilentAudioDevice();
    auto p = NewPlayer();
    EXPECT_FALSE(Osp::Host::IsAudioDeviceOpen());
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState());
    EXPECT_STREQ("dummy", SDL_GetCurrentAudioDriver());
}

}  // namespace

namespace {

// The device's state as SDL sees it: the mixer's is the one open device.
SDL_AudioStatus MixerDeviceStatus() {
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return SDL_GetAudioDeviceStatus(id);
    return SDL_AUDIO_STOPPED;
}

TEST_F(PlayerTest, DeviceRestsWhileNothingPlaysAndWakesForTheNextClip) {
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/tiny.wav"), false));
    ASSERT_EQ(MixerDeviceStatus(), SDL_AUDIO_PLAYING);
    Osp::Host::PollAudioDevice();  // between frames, nothing started
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PAUSED);

    // A clip started on the resting device is mixed, so it ends as before.
    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PLAYING);
    Osp::Host::PollAudioDevice();
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PLAYING) << "a clip plays";
    EXPECT_EQ(WaitWhilePlaying(*p), PLAYER_STATE_ENDOFCLIP);

    // A paused clip still counts as playing: its resume must be heard.
    auto q = NewPlayer();
    ASSERT_EQ(E_SUCCESS, q->OpenFile(String(L"/Res/long.wav"), false));
    ASSERT_EQ(E_SUCCESS, q->Play());
    ASSERT_EQ(E_SUCCESS, q->Pause());
    Osp::Host::PollAudioDevice();
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PLAYING);
    ASSERT_EQ(E_SUCCESS, q->Stop());
    Osp::Host::PollAudioDevice();
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PAUSED);
    ASSERT_EQ(E_SUCCESS, p->Play()) << "again after the rest";
    EXPECT_EQ(WaitWhilePlaying(*p), PLAYER_STATE_ENDOFCLIP);
}

// Half a second without a clip closes the device (the silent driver opens
// in well under the budget), keeping every decoded clip: the next clip
// reopens it in the same format and is mixed to its end.
TEST_F(PlayerTest, ALongerSilenceClosesTheDeviceAndTheNextClipReopensIt) {
    auto p = NewPlayer();
    auto q = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/tiny.wav"), false));
    ASSERT_EQ(E_SUCCESS, q->OpenFile(String(L"/Res/long.wav"), false));
    ASSERT_EQ(E_SUCCESS, p->SetVolume(30));
    ASSERT_LE(Mix::LastOpenMs(), 4.0) << "the silent driver opens at once";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Osp::Host::PollAudioDevice();
        EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PAUSED);
        EXPECT_FALSE(Mix::IsSuspended()) << "a short pause only rests it";
        // The bound only keeps a broken mixer from hanging the suite.
        for (int i = 0; i < 200 && !Mix::IsSuspended(); ++i) {
            SDL_Delay(10);
            Osp::Host::PollAudioDevice();
        }
        ASSERT_TRUE(Mix::IsSuspended());
        Mix::FinishClosing();  // closed off the frame's thread
        EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_STOPPED) << "no device left open";
        EXPECT_EQ(p->GetState(), round == 0 ? PLAYER_STATE_OPENED : PLAYER_STATE_ENDOFCLIP);
        EXPECT_EQ(Mix::GetVolume(p->GetMixerChannel()), (30 * Mix::kMaxVolume + 50) / 100);

        ASSERT_EQ(E_SUCCESS, p->Play());
        EXPECT_FALSE(Mix::IsSuspended());
        EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PLAYING);
        EXPECT_EQ(WaitWhilePlaying(*p), PLAYER_STATE_ENDOFCLIP) << "mixed to its end";
    }
    // Playing holds the device open however long.
    ASSERT_EQ(E_SUCCESS, q->Play());
    for (int i = 0; i < 60; ++i) {
        SDL_Delay(10);
        Osp::Host::PollAudioDevice();
    }
    EXPECT_FALSE(Mix::IsSuspended());
    EXPECT_EQ(q->GetState(), PLAYER_STATE_PLAYING);
}

// Requests `count` plays of a long clip `everyMs` apart on the virtual clock
// (the clip is still sounding at every request) and returns the restarts.
int RestartsOf(Player& p, int count, long long everyMs) {
    Osp::Host::UseVirtualClock(1000);
    for (int i = 0; i < count; ++i) {
        if (i > 0) Osp::Host::AdvanceVirtualClock(everyMs);
        EXPECT_EQ(E_SUCCESS, p.Play());
        EXPECT_EQ(PLAYER_STATE_PLAYING, p.GetState());
    }
    Osp::Host::UseRealClock();
    return p.GetRestartCount();
}

}  // namespace

// A clip asked for again before it has sounded 60 ms goes on; from 60 ms on
// it starts over. Every request still reaches the play observer.
TEST_F(PlayerTest, RequestsSoonerThanSixtyMillisecondsAfterAStartDoNotCutTheClip) {
    const struct {
        const char* name;
        int requests;
        long long everyMs;
        int restarts;
    } cases[] = {
        {"every frame (a wedged ball): every other request starts over", 50, 34, 24},
        {"just under 60 ms: every other", 11, 59, 5},
        {"at 60 ms: every request", 11, 60, 10},
        {"many within one start: none", 20, 2, 0},
        {"a lone request", 1, 34, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = NewPlayer();
        ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
        Osp::Host::SetPlayObserver(RecordPlay);
        g_played.clear();
        EXPECT_EQ(RestartsOf(*p, c.requests, c.everyMs), c.restarts);
        EXPECT_EQ(g_played.size(), std::size_t(c.requests)) << "every request is reported";
        Osp::Host::SetPlayObserver(nullptr);
    }

    // A paused clip resumes at once however soon, and that is no restart.
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    Osp::Host::UseVirtualClock(1000);
    ASSERT_EQ(E_SUCCESS, p->Play());
    ASSERT_EQ(E_SUCCESS, p->Pause());
    ASSERT_EQ(E_SUCCESS, p->Play());
    EXPECT_EQ(PLAYER_STATE_PLAYING, p->GetState());
    Osp::Host::UseRealClock();
    EXPECT_EQ(p->GetRestartCount(), 0);
}

// The rebound of one ball: a ball wedged between rim and board asks on every
// frame (69 requests in 2.44 s), and is heard at most 4 times in any second;
// another ball bouncing meanwhile has its own turn; each heard start is as
// loud as its hit asks, and every request reaches the play observer.
TEST_F(PlayerTest, ImpactsOfOneSourceAreHeardAtMostFourTimesASecondAtTheirOwnStrength) {
    auto p = NewPlayer();
    ASSERT_EQ(E_SUCCESS, p->OpenFile(String(L"/Res/long.wav"), false));
    ASSERT_EQ(E_SUCCESS, p->SetVolume(80));
    Osp::Host::SetPlayObserver(RecordPlay);
    g_played.clear();
    Osp::Host::UseVirtualClock(1000);
    std::vector<long long> heardAt;
    long long now = 1000;
    for (int i = 0; i < 69; ++i) {
        if (i > 0) {
            Osp::Host::AdvanceVirtualClock(34);
            now += 34;
        }
        const int before = p->GetImpactStartCount();
        ASSERT_EQ(E_SUCCESS, p->PlayImpact(7, 0.2f));
        if (p->GetImpactStartCount() > before) heardAt.push_back(now);
    }
    for (std::size_t i = 0; i < heardAt.size(); ++i) {
        int inSecond = 0;
        for (std::size_t j = i; j < heardAt.size() && heardAt[j] - heardAt[i] < 1000; ++j) ++inSecond;
        EXPECT_LE(inSecond, 4) << "starts in the second from " << heardAt[i];
    }
    EXPECT_GE(heardAt.size(), 9u) << "still heard through its 2.3 s, about 4 a second";
    EXPECT_EQ(g_played.size(), 69u) << "every request is reported";

    // Another ball is its own source; strengths set the start's level.
    const int quiet = Osp::Media::Mix::GetVolume(p->GetMixerChannel());
    Osp::Host::AdvanceVirtualClock(40);
    ASSERT_EQ(E_SUCCESS, p->PlayImpact(8, 1.0f));
    EXPECT_EQ(p->GetImpactStartCount(), int(heardAt.size()) + 1) << "the other ball is heard at once";
    const int loud = Osp::Media::Mix::GetVolume(p->GetMixerChannel());
    EXPECT_GT(loud, 3 * quiet) << "a hard hit is louder than a roll";
    EXPECT_EQ(loud, (80 * Osp::Media::Mix::kMaxVolume + 50) / 100) << "full strength: the player's own volume";
    Osp::Host::UseRealClock();
    Osp::Host::SetPlayObserver(nullptr);
}
