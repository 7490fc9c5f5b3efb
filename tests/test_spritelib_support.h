// SPDX-License-Identifier: Zlib
// test_spritelib_support.h: fixtures for the sprite library's tests: a
// 400 x 240 screen framed by guard pixels, ASCII pictures of buffer regions,
// the default clip rectangle restored around each test, and the random
// source of the randomised tests.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "spritelib/span_fill.h"
#include "spritelib/spritelib.h"

namespace spritelib_test {

// A path in the test's temporary folder that no other test process shares
// (CTest runs tests side by side, and several builds may run at once).
inline std::string Temp_Path(const std::string& name) {
    return testing::TempDir() + "spritelib_" + std::to_string(getpid()) + "_" + name;
}

// A 400 x 240 screen of 8- or 16-bit pixels whose rows are kGuard pixels
// wider on each side and which has kGuard rows above and below. The frame
// holds kSentinel; any write outside the screen changes it. The pitch is in
// bytes, as the library takes it.
template <typename Pixel>
class GuardedScreen {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 240;
    static constexpr int kGuard = 16;
    static constexpr int kStride = kWidth + 2 * kGuard;  // pixels per row
    static constexpr Pixel kSentinel = static_cast<Pixel>(0xA5A5);

    GuardedScreen()
        : m_pixels(std::size_t(kStride) * (kHeight + 2 * kGuard), kSentinel),
          m_sentinelRow(kStride, kSentinel) {
        Clear(0);
    }

    unsigned char* Buffer() { return reinterpret_cast<unsigned char*>(&m_pixels[Index(0, 0)]); }
    int Pitch() const { return kStride * int(sizeof(Pixel)); }

    // Any pixel of the screen or its frame: x in -kGuard .. kWidth + kGuard - 1.
    Pixel At(int x, int y) const { return m_pixels[Index(x, y)]; }
    void Set(int x, int y, Pixel v) { m_pixels[Index(x, y)] = v; }

    // Fills the screen (not the frame).
    void Clear(Pixel v) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) m_pixels[Index(x, y)] = v;
    }

    bool GuardsIntact() const {
        const std::size_t rowBytes = kStride * sizeof(Pixel);
        for (int y = -kGuard; y < 0; ++y)
            if (std::memcmp(&m_pixels[Index(-kGuard, y)], m_sentinelRow.data(), rowBytes)) return false;
        for (int y = kHeight; y < kHeight + kGuard; ++y)
            if (std::memcmp(&m_pixels[Index(-kGuard, y)], m_sentinelRow.data(), rowBytes)) return false;
        const std::size_t sideBytes = kGuard * sizeof(Pixel);
        for (int y = 0; y < kHeight; ++y) {
            if (std::memcmp(&m_pixels[Index(-kGuard, y)], m_sentinelRow.data(), sideBytes)) return false;
            if (std::memcmp(&m_pixels[Index(kWidth, y)], m_sentinelRow.data(), sideBytes)) return false;
        }
        return true;
    }

    // Number of screen pixels (frame excluded) that are not `background`.
    int CountNot(Pixel background) const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += At(x, y) != background;
        return n;
    }

    // Rows y0 .. y0 + h - 1 of columns x0 .. x0 + w - 1, one line per row:
    // '.' for 0, '#' for 1, 'o' for 2, 'g' for the guard sentinel and '?' for
    // anything else.
    std::string Picture(int x0, int y0, int w, int h) const {
        std::string s;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) s += Glyph(At(x, y));
            s += '\n';
        }
        return s;
    }

    static char Glyph(Pixel v) {
        if (v == kSentinel) return 'g';
        switch (v) {
        case 0: return '.';
        case 1: return '#';
        case 2: return 'o';
        default: return '?';
        }
    }

private:
    static std::size_t Index(int x, int y) {
        return std::size_t(y + kGuard) * kStride + std::size_t(x + kGuard);
    }

    std::vector<Pixel> m_pixels;
    std::vector<Pixel> m_sentinelRow;
};

// Joins picture rows so that a mismatch prints the two pictures one above
// the other.
inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) {
        s += r;
        s += '\n';
    }
    return s;
}

// Restores the library's screen and clip globals when it goes, so that a
// test that changes them cannot disturb the next.
class ScopedClip {
public:
    ScopedClip()
        : m_minX(min_clip_x), m_minY(min_clip_y), m_maxX(max_clip_x), m_maxY(max_clip_y),
          m_width(screen_width), m_height(screen_height) {}
    // Restores as above and meanwhile clips to minX..maxX x minY..maxY.
    ScopedClip(int minX, int minY, int maxX, int maxY) : ScopedClip() {
        min_clip_x = minX;
        min_clip_y = minY;
        max_clip_x = maxX;
        max_clip_y = maxY;
    }
    ~ScopedClip() {
        min_clip_x = m_minX;
        min_clip_y = m_minY;
        max_clip_x = m_maxX;
        max_clip_y = m_maxY;
        screen_width = m_width;
        screen_height = m_height;
    }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    int m_minX, m_minY, m_maxX, m_maxY, m_width, m_height;
};

// The randomised tests' seed: TARVIK_FUZZ_SEED when set, else a fixed one,
// so that every run is reproducible and any seed can be replayed.
inline std::uint64_t Fuzz_Seed() {
    const char* env = std::getenv("TARVIK_FUZZ_SEED");
    if (env && *env) return std::strtoull(env, nullptr, 0);
    return 20240611u;
}

// Ints drawn from the whole range with weight on the values where clipping
// goes wrong: near and on the screen edges, the extremes, and powers of two.
class Int_Source {
public:
    explicit Int_Source(std::uint64_t seed) : m_rng(seed) {}

    int Next() {
        static constexpr int kSpecial[] = {INT_MIN, INT_MIN + 1, -2147483647 / 2, -65536, -32768, -401,
                                           -400, -241, -240, -2, -1, 0, 1, 2, 238, 239, 240, 241,
                                           398, 399, 400, 401, 32767, 65536, 2147483647 / 2,
                                           INT_MAX - 1, INT_MAX};
        switch (m_rng() % 5) {
        case 0: return static_cast<int>(static_cast<std::uint32_t>(m_rng()));
        case 1: return static_cast<int>(m_rng() % 1400) - 500;
        case 2: return kSpecial[m_rng() % (sizeof kSpecial / sizeof kSpecial[0])];
        case 3: {
            const int magnitude = static_cast<int>((1u << (m_rng() % 31)) + (m_rng() % 16));
            return (m_rng() & 1) ? magnitude : -magnitude;
        }
        default: return static_cast<int>(m_rng() % 420) - 10;
        }
    }

    std::uint64_t Raw() { return m_rng(); }

private:
    std::mt19937_64 m_rng;
};

constexpr int kFuzzCases = 100000;

// Every span path this machine runs, by name for the test's name.
inline std::vector<spritelib_detail::Span_Path> Span_Paths() { return spritelib_detail::Runnable_Span_Paths(); }
inline std::string Span_Path_Test_Name(spritelib_detail::Span_Path path) {
    return spritelib_detail::Span_Path_Id(path);
}

// Puts the library on one span path for the scope, then back on the one it
// had, so that every filler's test can run on each path the machine has.
class ScopedSpanPath {
public:
    explicit ScopedSpanPath(spritelib_detail::Span_Path path) : m_before(spritelib_detail::Current_Span_Path()) {
        spritelib_detail::Use_Span_Path(path);
    }
    ~ScopedSpanPath() { spritelib_detail::Use_Span_Path(m_before); }
    ScopedSpanPath(const ScopedSpanPath&) = delete;
    ScopedSpanPath& operator=(const ScopedSpanPath&) = delete;

private:
    spritelib_detail::Span_Path m_before;
};

// A fixture whose tests run once per span path.
class OnEverySpanPath : public testing::TestWithParam<spritelib_detail::Span_Path> {
protected:
    OnEverySpanPath() : m_path(GetParam()) {}

private:
    ScopedSpanPath m_path;
};

}  // namespace spritelib_test

// Runs the tests of `Fixture` (derived from OnEverySpanPath) on every span path.
#define SPRITELIB_ON_EVERY_SPAN_PATH(Fixture)                                                    \
    INSTANTIATE_TEST_SUITE_P(EverySpanPath, Fixture, testing::ValuesIn(spritelib_test::Span_Paths()), \
                             [](const testing::TestParamInfo<spritelib_detail::Span_Path>& info) {   \
                                 return spritelib_test::Span_Path_Test_Name(info.param);            \
                             })

namespace spritelib_test {

}  // namespace spritelib_test
