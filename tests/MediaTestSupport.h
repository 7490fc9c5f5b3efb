// SPDX-License-Identifier: Zlib
// MediaTestSupport.h: what the player tests share: a listener that ignores
// every event (players require one) and tiny WAV files made on the spot.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/OspMedia.h"

namespace tarvik_test {

class NullPlayerListener : public Osp::Media::IPlayerEventListener {
public:
    void OnPlayerOpened(unsigned long) override {}
    void OnPlayerEndOfClip() override {}
    void OnPlayerBuffering(int) override {}
    void OnPlayerErrorOccurred(Osp::Media::PlayerErrorReason) override {}
    void OnPlayerInterrupted() override {}
    void OnPlayerReleased() override {}
};

// Writes a mono 16-bit 22050 Hz WAV holding ms milliseconds of a soft 440 Hz
// tone: little-endian RIFF, a 16-byte PCM "fmt " chunk, then "data".
inline void WriteToneWav(const std::string& path, int ms) {
    const auto put = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const int rate = 22050;
    const int frames = rate * ms / 1000;
    std::string data;
    for (int i = 0; i < frames; ++i)
        put(data, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1254))), 2);
    std::string wav = "RIFF";
    put(wav, 36 + static_cast<uint32_t>(data.size()), 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);  // PCM
    put(wav, 1, 2);  // mono
    put(wav, rate, 4);
    put(wav, rate * 2, 4);  // bytes per second
    put(wav, 2, 2);         // bytes per frame
    put(wav, 16, 2);
    wav += "data";
    put(wav, static_cast<uint32_t>(data.size()), 4);
    wav += data;
    std::ofstream(path, std::ios::binary) << wav;
}

}  // namespace tarvik_test
