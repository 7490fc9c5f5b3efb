// SPDX-License-Identifier: Zlib
// The window shows what a whole present would show, frame after frame,
// though only the rows that changed are sent: the real application replays
// the documentation's scripts in a window on SDL's dummy video driver, and
// after every frame the window's surface is compared, pixel for pixel, with
// the frame scaled whole into a fresh buffer. The mute sign and a trip to the
// background put other pictures over the frame in between.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/Tarvik2Entry.h"
#include "host/HostOverlay.h"
#include "host/HostPicture.h"
#include "host/HostRunner.h"
#include "host/HostScript.h"
#include "platform/OspHost.h"
#include "platform/OspUi.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Host::InputEvent;
using Osp::Host::InputKind;
using Osp::Host::ScaleMode;
using tarvik_test::TempDir;

SDL_Window* TheWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// After every frame: the window surface against the frame scaled whole.
class WholePresentCheck : public Osp::Host::IFrameObserver {
public:
    explicit WholePresentCheck(ScaleMode mode) : m_mode(mode) {}
    void OnFrameStarting(int) override {}
    void OnFrameDrawn(int frame) override {
        Osp::Host::Runner* runner = Osp::Host::Runner::Current();
        const Osp::Ui::Controls::Form* form = runner ? runner->CurrentForm() : nullptr;
        SDL_Window* window = TheWindow();
        SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
        if (!form || !form->GetSurfacePixels() || !surface) {
            ADD_FAILURE() << "frame " << frame << ": no form or no window surface";
            return;
        }
        const std::uint32_t* picture = form->GetSurfacePixels();
        // While muted, the window shows the mute sign over the frame.
        Osp::Host::Overlay overlay;
        const std::uint32_t* expected =
            Osp::Host::GetSilentMode() ? overlay.Compose(picture, picture, true, 0) : picture;
        m_muted += Osp::Host::GetSilentMode() ? 1 : 0;
        const std::size_t size = std::size_t(Osp::Host::kPictureWidth) * Osp::Host::kPictureHeight;
        if (!m_last.empty()) {
            const bool same = std::equal(picture, picture + size, m_last.begin());
            (same ? m_unchanged : m_changed) += 1;
        }
        m_last.assign(picture, picture + size);
        ++m_frames;

        const Osp::Host::Viewport v = Osp::Host::PlacePicture(m_mode, surface->w, surface->h);
        std::vector<std::uint32_t> whole(std::size_t(surface->w) * std::size_t(surface->h));
        Osp::Host::ClearOutside(whole.data(), surface->w, surface->h, surface->w, v);
        Osp::Host::PictureScaler scaler;
        scaler.Draw(m_mode, expected, whole.data(), surface->w, v);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     std::size_t(y) * std::size_t(surface->pitch));
            for (int x = 0; x < surface->w; ++x) {
                if ((row[x] | 0xFF000000u) == whole[std::size_t(y) * std::size_t(surface->w) + std::size_t(x)])
                    continue;
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        if (differing > 0 && m_reported++ < 3)
            ADD_FAILURE() << "frame " << frame << ": " << differing << " window pixels differ from a whole present, "
                          << "the first at (" << firstX << ", " << firstY << ")";
    }

    int m_frames = 0;
    int m_changed = 0;    // frames whose picture differed from the one before
    int m_unchanged = 0;  // frames that drew the same picture again
    int m_muted = 0;      // frames shown with the mute sign

private:
    ScaleMode m_mode;
    std::vector<std::uint32_t> m_last;
    int m_reported = 0;
};

struct Case {
    const char* script;
    ScaleMode mode;
    int width, height;  // the window
};

class PresentChangedRows : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        tarvik_test::UseCommittedResources();
        Osp::Host::SetHomeFolder(m_home.Path());
    }
    void TearDown() override {
        Osp::Host::ConfigureRun(Osp::Host::RunConfig());
        Osp::Host::SetSilentMode(false);
        Osp::Host::SetFrameObserver(nullptr);
        gameSeed = {};
    }
    TempDir m_home;
};

TEST_P(PresentChangedRows, TheWindowMatchesAWholePresentAfterEveryFrame) {
    const Case& c = GetParam();
    ASSERT_TRUE(Osp::Host::WriteWindowSize(m_home.File("window-size.txt"), c.width, c.height, c.mode));
    Osp::Host::Script script;
    std::string error;
    ASSERT_TRUE(Osp::Host::LoadScript(std::string(TARVIK_TEST_SOURCE_DIR) + "/docs/screens/" + c.script, script,
                                      error))
        << error;
    int last = 1;
    for (const InputEvent& e : script.events) last = std::max(last, e.frame);
    // Pictures over the frame and in its place, and back.
    std::vector<InputEvent> events = script.events;
    for (const InputEvent& e : {InputEvent{last + 20, InputKind::SilentOn}, InputEvent{last + 26, InputKind::SilentOff},
                                InputEvent{last + 40, InputKind::Background},
                                InputEvent{last + 44, InputKind::Foreground}})
        events.push_back(e);
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });

    Osp::Host::RunConfig config;
    config.script = events;
    config.frames = last + 120;
    config.realMsPerTick = 0.02;
    config.scaleGiven = true;
    config.scale = c.mode;
    config.idleStepMs = 34;
    Osp::Host::ConfigureRun(config);
    gameSeed = {true, script.hasSeed ? script.seed : 1u};
    WholePresentCheck check(c.mode);
    Osp::Host::SetFrameObserver(&check);
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(OspMain(1, argv), 0);
    Osp::Host::SetFrameObserver(nullptr);
    // The run showed frames that changed and frames that did not, so both
    // ways of presenting were compared.
    EXPECT_GT(check.m_frames, last);
    EXPECT_GT(check.m_changed, 0);
    EXPECT_GT(check.m_muted, 0);
}

// Scale 2 with bars, scale 3 filling the window, smoothed fill (whose
// rows blend two picture rows), and a window smaller than the picture
// (rows and columns dropped unevenly).
INSTANTIATE_TEST_SUITE_P(DocsScripts, PresentChangedRows,
                         ::testing::Values(Case{"clean.txt", ScaleMode::Integer, 900, 600},
                                           Case{"popups.txt", ScaleMode::Integer, 1200, 720},
                                           Case{"popups.txt", ScaleMode::Fill, 1000, 700},
                                           Case{"no-launch.txt", ScaleMode::Fill, 700, 500},
                                           Case{"settings.txt", ScaleMode::Integer, 1200, 720},
                                           Case{"clean.txt", ScaleMode::Fill, 450, 300},
                                           Case{"clean.txt", ScaleMode::Integer, 350, 210}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.script;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name + (info.param.mode == ScaleMode::Fill ? "Fill" : "Integer") +
                                    std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
