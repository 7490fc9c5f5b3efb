// SPDX-License-Identifier: Zlib
// The six committed sound files: the container each name promises, decoded
// by the mixer into a short clip that is neither silent nor clipped.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/OspMedia.h"
#include "platform/OspPlayerMix.h"
#include "tests/MediaTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace Osp::Media;
using Osp::Base::E_SUCCESS;
using Osp::Base::String;

using NullListener = tarvik_test::NullPlayerListener;

// The mpeg flag picks which header check the first test runs, and the two bounds are inclusive
// limits in seconds for the decoded length in the second.
struct SoundFile {
    const char* name;
    bool mpeg;
    double shortest_s;  // rough bounds on the clip: a one-shot effect, not a tune
    double longest_s;
};

const SoundFile kSounds[] = {
    {"Rebounds.MP3", true, 0.15, 0.4},  {"GoBasket.mp3", true, 0.6, 1.5},
    {"clean.wav", false, 0.3, 0.8},     {"yehaa.wav", false, 0.5, 1.2},
    {"airhorn.wav", false, 0.8, 1.6},   {"pip.wav", false, 0.05, 0.2},
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a little-endian number by starting at its highest byte: the bytes 0x22 0x56 become 0x56,
// then 0x5622, which is 22050. The caller must make sure that at + bytes lies within s. The cast
// to unsigned char stops a byte of 0x80 or more from sign-extending over the higher bits.
uint32_t Le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// The first MPEG audio frame header: 11 sync bits, then layer III (bits 01).
bool StartsWithMpegLayer3(const std::string& s) {
    size_t at = 0;
    if (s.compare(0, 3, "ID3") == 0 && s.size() > 10) {
        // An ID3 tag stores its length as four bytes of seven bits each, not counting its own
        // ten-byte header. Length bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the audio starts at
        // 267.
        const auto b = [&](size_t i) { return static_cast<uint32_t>(s[i]) & 0x7f; };
        at = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    }
    // A tag length that points past the end of the data fails here instead of indexing beyond it.
    if (at + 2 > s.size()) return false;
    const auto b0 = static_cast<unsigned char>(s[at]);
    const auto b1 = static_cast<unsigned char>(s[at + 1]);
    // A second byte of 0xFB passes: its top three bits are set, and shifted right by one its low
    // two bits are 01.
    return b0 == 0xff && (b1 & 0xe0) == 0xe0 && ((b1 >> 1) & 0x3) == 0x1;
}

TEST(SoundFilesTest, EachIsTheFormatItsNameSays) {
    for (const SoundFile& f : kSounds) {
        SCOPED_TRACE(f.name);
        const std::string data = ReadAll(std::string(TARVIK_TEST_RES) + "/" + f.name);
        // An unreadable file gives an empty string and stops here. The fixed offsets read below
        // end at byte 36, so they are in range after this.
        ASSERT_GT(data.size(), 44u);
        if (f.mpeg) {
            EXPECT_TRUE(StartsWithMpegLayer3(data));
            continue;
        }
        ASSERT_EQ("RIFF", data.substr(0, 4));
        ASSERT_EQ("WAVE", data.substr(8, 4));
        ASSERT_EQ("fmt ", data.substr(12, 4));
        EXPECT_EQ(1u, Le(data, 20, 2)) << "PCM";
        const uint32_t rate = Le(data, 24, 4);
        EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
        EXPECT_EQ(16u, Le(data, 34, 2)) << "bits per sample";
    }
}

// The format every desktop device takes and the clips are decoded to.
SDL_AudioSpec DeviceFormat() {
    SDL_AudioSpec spec{};
    spec.freq = 44100;
    spec.format = AUDIO_S16SYS;
    spec.channels = 2;
    return spec;
}

std::vector<Uint8> DecodeCommitted(const char* name) {
    std::vector<Uint8> samples;
    std::string why;
    SDL_RWops* file = SDL_RWFromFile((std::string(TARVIK_TEST_RES) + "/" + name).c_str(), "rb");
    EXPECT_NE(file, nullptr) << SDL_GetError();
    if (file) {
        EXPECT_TRUE(Mix::detail::DecodeClip(file, DeviceFormat(), samples, why)) << why;
    }
    return samples;
}

// The game plays its clips on its own channels, decoded by SDL (WAV) and
// libmpg123 (MP3); SDL2_mixer, which the page still uses, makes every
// sample of them the same.
TEST(SoundFilesTest, EachDecodesToTheSamplesSdlMixerMakesOfIt) {
    tarvik_test::UseCommittedResources();
    const SDL_AudioSpec spec = DeviceFormat();
    ASSERT_EQ(0, Mix_OpenAudio(spec.freq, spec.format, spec.channels, 1024)) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(1, Mix_QuerySpec(&rate, &format, &channels));
    ASSERT_EQ(spec.freq, rate);
    ASSERT_EQ(spec.channels, channels);
    for (const SoundFile& f : kSounds) {
        SCOPED_TRACE(f.name);
        Mix_Chunk* chunk = Mix_LoadWAV((std::string(TARVIK_TEST_RES) + "/" + f.name).c_str());
        ASSERT_NE(nullptr, chunk) << Mix_GetError();
        const std::vector<Uint8> theirs(chunk->abuf, chunk->abuf + chunk->alen);
        Mix_FreeChunk(chunk);
        const std::vector<Uint8> ours = DecodeCommitted(f.name);
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs) << "the samples differ";
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(SoundFilesTest, EachDecodesToAShortCleanAudibleClip) {
    tarvik_test::UseCommittedResources();
    NullListener listener;
    Player opener;  // holds the mixer open, in the format clips decode to
    opener.Construct(listener, nullptr);
    const int rate = DeviceFormat().freq, channels = DeviceFormat().channels;

    std::vector<double> levels;  // each clip's RMS level, dBFS
    for (const SoundFile& f : kSounds) {
        SCOPED_TRACE(f.name);
        Player p;
        p.Construct(listener, nullptr);
        EXPECT_EQ(E_SUCCESS, p.OpenFile(String((std::string("/Res/") + f.name).c_str()), false));
        EXPECT_EQ(PLAYER_STATE_OPENED, p.GetState());

        const std::vector<Uint8> clip = DecodeCommitted(f.name);
        ASSERT_FALSE(clip.empty());
        const auto* samples = reinterpret_cast<const int16_t*>(clip.data());
        const size_t count = clip.size() / sizeof(int16_t);
        const double seconds = static_cast<double>(count) / channels / rate;
        int peak = 0;
        size_t atFullScale = 0;
        double energy = 0;
        for (size_t i = 0; i < count; ++i) {
            const int v = std::abs(static_cast<int>(samples[i]));
            if (v > peak) peak = v;
            if (v >= 32767) ++atFullScale;
            energy += double(v) * v;
        }
        levels.push_back(10.0 * std::log10(energy / double(count) / (32768.0 * 32768.0)));
        EXPECT_GE(seconds, f.shortest_s);
        EXPECT_LE(seconds, f.longest_s);
        EXPECT_GT(peak, 32768 / 8) << "louder than -18 dBFS at its peak";
        EXPECT_EQ(0u, atFullScale) << "no sample at full scale: nothing clips";
    }
    // All six play at one volume, so each must be about as loud as the
    // rest: every clip's RMS level within 6 dB of every other's (the air
    // horn ending a game must not be the quietest by far).
    ASSERT_EQ(levels.size(), std::size(kSounds));
    for (std::size_t i = 0; i < levels.size(); ++i)
        for (std::size_t j = 0; j < levels.size(); ++j)
            EXPECT_LE(levels[i] - levels[j], 6.0) << kSounds[i].name << " " << levels[i] << " dB against "
                                                  << kSounds[j].name << " " << levels[j] << " dB";
}

}  // namespace
