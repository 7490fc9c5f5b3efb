// SPDX-License-Identifier: Zlib
// OspPlayerClip.cpp: a sound file decoded whole into the device's format.
// WAV by SDL itself; MP3 by libmpg123, which SDL's own sound-server
// libraries bring into the process anyway. Nothing else is read: the
// game's clips are these two kinds.
#include <SDL.h>
#include <mpg123.h>

#include <cstring>
#include <mutex>

#include "platform/OspPlayerMix.h"

namespace Osp {
namespace Media {
namespace Mix {
namespace detail {
namespace {

// Turns a whole sound file into raw samples that a mixer can add without further conversion.
// DecodeClip reads the first twelve bytes, rewinds, and sends RIFF/WAVE content to SDL's loader
// and everything else to libmpg123. Both paths fill `samples` in the format, channels and rate of
// `out`, or return false with the reason in `why`; `samples` may then hold partial data. The
// stream is closed on every path, by SDL for WAV and by DecodeClip otherwise.
bool IsWave(const Uint8* head, std::size_t got) {
    return got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

// SDL's converter, as SDL2_mixer converts a WAV chunk: whole samples only.
bool DecodeWave(SDL_RWops* file, const SDL_AudioSpec& out, std::vector<Uint8>& samples, std::string& why) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 has SDL close the stream whether loading succeeds or fails, so neither this function
    // nor its caller may touch `file` afterwards.
    if (!SDL_LoadWAV_RW(file, 1, &spec, &buffer, &length)) {
        why = SDL_GetError();
        return false;
    }
    SDL_AudioCVT cvt;
    // Negative means the conversion is unsupported, 0 that the formats already match, and 1 that
    // SDL_ConvertAudio must run.
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, out.format, out.channels, out.freq);
    if (built < 0) {
        why = SDL_GetError();
        SDL_FreeWAV(buffer);
        return false;
    }
    // One sample for every channel: 16-bit stereo gives 2 * 2 = 4 bytes, so a length of 10 is cut
    // to 8.
    const Uint32 frame = Uint32(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    cvt.len = int(length - length % frame);
    // SDL converts in place, so the buffer must hold the largest intermediate result, `len_mult`
    // times the input, before the conversion starts.
    samples.assign(std::size_t(cvt.len) * std::size_t(cvt.len_mult), 0);
    std::memcpy(samples.data(), buffer, std::size_t(cvt.len));
    SDL_FreeWAV(buffer);
    if (built > 0) {
        cvt.buf = samples.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            why = SDL_GetError();
            return false;
        }
        // The converted length can be below the space reserved; the rest would otherwise play as
        // extra sound.
        samples.resize(std::size_t(cvt.len_cvt));
    } else {
        samples.resize(std::size_t(cvt.len));
    }
    return true;
}

// libmpg123 reads through SDL's stream.
ssize_t ReadStream(void* handle, void* buffer, size_t size) {
    // With an object size of 1, the result counts bytes, as libmpg123 expects.
    return ssize_t(SDL_RWread(static_cast<SDL_RWops*>(handle), buffer, 1, size));
}
off_t SeekStream(void* handle, off_t offset, int whence) {
    const int from = whence == SEEK_SET ? RW_SEEK_SET : whence == SEEK_CUR ? RW_SEEK_CUR : RW_SEEK_END;
    return off_t(SDL_RWseek(static_cast<SDL_RWops*>(handle), offset, from));
}

// Frees both handles on every return from DecodeMp3. The SDL file is not among them: it stays the
// caller's to close.
struct Decoder {
    mpg123_handle* handle = nullptr;
    SDL_AudioStream* stream = nullptr;
    ~Decoder() {
        if (stream) SDL_FreeAudioStream(stream);
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
};

// Decoded to 16-bit samples at the file's own rate and channels, then
// through an SDL audio stream to the device's, as SDL2_mixer's MP3 music
// feeds its chunks.
bool DecodeMp3(SDL_RWops* file, const SDL_AudioSpec& out, std::vector<Uint8>& samples, std::string& why) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    Decoder d;
    int error = MPG123_OK;
    d.handle = mpg123_new(nullptr, &error);
    if (!d.handle) {
        why = mpg123_plain_strerror(error);
        return false;
    }
    mpg123_param(d.handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats so that the loop can allow 16-bit output alone, which the audio
    // stream below is told to expect.
    mpg123_format_none(d.handle);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(d.handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(d.handle, ReadStream, SeekStream, nullptr) != MPG123_OK ||
        mpg123_open_handle(d.handle, file) != MPG123_OK) {
        why = mpg123_strerror(d.handle);
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    unsigned char chunk[16384];
    for (;;) {
        std::size_t done = 0;
        const int r = mpg123_read(d.handle, chunk, sizeof chunk, &done);
        if (r == MPG123_NEW_FORMAT) {
            mpg123_getformat(d.handle, &rate, &channels, &encoding);
            if (d.stream) SDL_AudioStreamFlush(d.stream);
            // A stream changing its format midway is cut there.
            if (d.stream) break;
            d.stream = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(channels), int(rate), out.format, out.channels, out.freq);
            if (!d.stream) {
                why = SDL_GetError();
                return false;
            }
        }
        // Queued before `r` is checked, because the final read can return bytes together with
        // MPG123_DONE.
        if (done > 0 && d.stream && SDL_AudioStreamPut(d.stream, chunk, int(done)) != 0) {
            why = SDL_GetError();
            return false;
        }
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            why = mpg123_strerror(d.handle);
            return false;
        }
    }
    if (!d.stream) {
        why = "no MPEG audio frames in the file";
        return false;
    }
    // The resampler holds back its tail until flushed; measuring the available bytes first would
    // lose the clip's end.
    SDL_AudioStreamFlush(d.stream);
    samples.resize(std::size_t(SDL_AudioStreamAvailable(d.stream)));
    const int got = samples.empty() ? 0 : SDL_AudioStreamGet(d.stream, samples.data(), int(samples.size()));
    if (got < 0) {
        why = SDL_GetError();
        return false;
    }
    samples.resize(std::size_t(got));
    if (samples.empty()) {
        why = "no audio in the file";
        return false;
    }
    return true;
}

}  // namespace

bool DecodeClip(SDL_RWops* file, const SDL_AudioSpec& out, std::vector<Uint8>& samples, std::string& why) {
    Uint8 head[12] = {};
    // A file shorter than twelve bytes leaves `got` small, fails the WAV test and goes on to the
    // MP3 decoder.
    const std::size_t got = SDL_RWread(file, head, 1, sizeof head);
    if (SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
        why = SDL_GetError();
        SDL_RWclose(file);
        return false;
    }
    if (IsWave(head, got)) return DecodeWave(file, out, samples, why);
    const bool ok = DecodeMp3(file, out, samples, why);
    SDL_RWclose(file);
    if (!ok) why = "not a WAV file, and as MP3: " + why;
    return ok;
}

}  // namespace detail
}  // namespace Mix
}  // namespace Media
}  // namespace Osp
