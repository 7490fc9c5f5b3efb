// SPDX-License-Identifier: Zlib
// GameTestHelpers.h: what the game's tests share: a recorder of the clips
// the players start, a pixel comparison of two canvases, and the check of a
// ball's position and velocity.
#pragma once

#include <gtest/gtest.h>

#include <cassert>
#include <string>
#include <vector>

#include "platform/OspGraphics.h"
#include "platform/OspHost.h"
#include "platform/OspMedia.h"
#include "spritelib/spritelib.h"

namespace tarvik_test {

// Records the framework path of every clip started while it lives. The
// platform's observer is a plain function, so there is one record for the
// whole program; at most one recorder may be alive at a time.
class PlayRecorder {
public:
    PlayRecorder() {
        Clips().clear();
        Osp::Host::SetPlayObserver(&Record);
    }
    ~PlayRecorder() { Osp::Host::SetPlayObserver(nullptr); }
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;

    // How often the clip at this path ("/Res/pip.wav") was started.
    int Count(const char* path) const {
        int n = 0;
        for (const std::string& p : Clips()) n += p == path;
        return n;
    }
    // How many clips were started in all.
    int Total() const { return static_cast<int>(Clips().size()); }
    void Clear() { Clips().clear(); }

private:
    static std::vector<std::string>& Clips() {
        static std::vector<std::string> clips;
        return clips;
    }
    static void Record(const std::string& path) { Clips().push_back(path); }
};

// Number of pixels in which two canvases of the same size differ.
inline int DifferingPixels(const Osp::Graphics::Canvas& a, const Osp::Graphics::Canvas& b) {
    assert(a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight());
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
    return n;
}

// A ball's position and velocity, compared exactly: the flight is exact in
// single precision. The Near form allows a few units in the last place, for
// values a test writes in decimal.
inline void ExpectBall(const BOB& ball, float x, float y, float vx, float vy) {
    EXPECT_EQ(ball.x, x);
    EXPECT_EQ(ball.y, y);
    EXPECT_EQ(ball.vx, vx);
    EXPECT_EQ(ball.vy, vy);
}
inline void ExpectBallNear(const BOB& ball, float x, float y, float vx, float vy) {
    EXPECT_FLOAT_EQ(ball.x, x);
    EXPECT_FLOAT_EQ(ball.y, y);
    EXPECT_FLOAT_EQ(ball.vx, vx);
    EXPECT_FLOAT_EQ(ball.vy, vy);
}

}  // namespace tarvik_test
