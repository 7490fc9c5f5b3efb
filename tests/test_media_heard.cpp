// SPDX-License-Identifier: Zlib
// The effects reach a real output. SDL's "disk" audio driver is a device
// like a sound card that writes what it is given to a file, so the mixed
// signal of the six game sounds, played as the game plays them, can be read
// back and listened to in numbers. Each case runs in a process of its own:
// the mixer, once opened on a driver, stays on it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/OspHost.h"
#include "platform/OspMedia.h"
#include "platform/OspSystem.h"
#include "tests/MediaTestSupport.h"
#include "tests/TestSupport.h"

using Osp::Base::String;
using Osp::Media::Player;

namespace {

// The loudest sample the device was given, in 16-bit units, or -1 when the
// file holds nothing.
int PeakOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2) return -1;
    int peak = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                      (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

enum Heard { kLoud = 10, kSilent = 11, kFaint = 12, kFailed = 13 };

// Plays one file through a player as the game makes one, at `volume`, lets
// it sound to its end and closes the player, which closes the mixer and
// the device and so completes the file. Exits with what the device got.
[[noreturn]] void PlayOnDiskDevice(const wchar_t* file, int volume, const std::string& output) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as the mixer can fill it, not in real time
    tarvik_test::UseCommittedResources();
    tarvik_test::NullPlayerListener listener;
    {
        Player p;
        if (Osp::Base::IsFailed(p.Construct(listener, nullptr)) ||
            Osp::Base::IsFailed(p.OpenFile(String(file), false)) || !Osp::Host::IsAudioDeviceOpen() ||
            Osp::Base::IsFailed(p.SetVolume(volume)) || Osp::Base::IsFailed(p.Play()))
            std::_Exit(kFailed);
        // The whole clip, with a bound that only keeps a broken mixer from hanging.
        for (int i = 0; i < 3000 && p.GetState() == Osp::Media::PLAYER_STATE_PLAYING; ++i) SDL_Delay(1);
    }
    const int peak = PeakOf(output);
    std::fprintf(stderr, "peak %d\n", peak);
    // This process made its own folder for the file and ends without
    // unwinding, so it clears it here.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(output).parent_path(), ignored);
    // A tenth of full scale is far above dither or a decoder's noise, and
    // every effect is levelled well above it.
    std::_Exit(peak > 3277 ? kLoud : peak == 0 ? kSilent : kFaint);
}

}  // namespace

TEST(HeardTest, EveryEffectReachesTheDeviceAsARealSignalAndAMutedOneAsSilence) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const wchar_t* const effects[] = {L"/Res/Rebounds.MP3", L"/Res/GoBasket.mp3", L"/Res/clean.wav",
                                      L"/Res/yehaa.wav",    L"/Res/airhorn.wav",  L"/Res/pip.wav"};
    for (const wchar_t* effect : effects) {
        for (const int volume : {50, 0}) {
            SCOPED_TRACE(String(effect).ToUtf8() + " at volume " + std::to_string(volume));
            tarvik_test::TempDir dir;
            EXPECT_EXIT(PlayOnDiskDevice(effect, volume, dir.File("out.raw")),
                        ::testing::ExitedWithCode(volume > 0 ? kLoud : kSilent), "peak");
        }
    }
}
