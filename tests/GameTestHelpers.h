// SPDX-License-Identifier: Zlib
// GameTestHelpers.h: what the game's drawing and sound tests share: a
// recorder of the clips the players start, and a pixel comparison of two
// canvases.
#pragma once

#include <cassert>
#include <string>
#include <vector>

#include "OspGraphics.h"
#include "OspHost.h"
#include "OspMedia.h"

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

}  // namespace tarvik_test
