// SPDX-License-Identifier: Zlib
// A frame that draws the same opaque ground (the court) as the last one puts
// it back only where something was drawn over it, and the picture is still
// the one a whole draw gives: the real application plays the documentation's
// scripts, and a bot game with its reward cues, headless, once with the
// canvases' memory and once drawing every ground whole, and every frame's
// picture is compared between the two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/Tarvik2Entry.h"
#include "host/HostRunner.h"
#include "host/HostScript.h"
#include "platform/OspGraphics.h"
#include "platform/OspHost.h"
#include "platform/OspUi.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Graphics::SurfaceMemory;
using Osp::Host::InputEvent;
using Osp::Host::InputKind;
using tarvik_test::TempDir;

// Every frame's picture, kept as a 64-bit hash (a whole game's pictures
// would take gigabytes), and the first frames' pictures whole, to say where
// a difference lies.
class PictureLog : public Osp::Host::IFrameObserver {
public:
    void OnFrameStarting(int) override {}
    void OnFrameDrawn(int frame) override {
        Osp::Host::Runner* runner = Osp::Host::Runner::Current();
        const Osp::Ui::Controls::Form* form = runner ? runner->CurrentForm() : nullptr;
        if (!form || !form->GetSurfacePixels()) {
            ADD_FAILURE() << "frame " << frame << ": no picture";
            return;
        }
        const std::uint32_t* p = form->GetSurfacePixels();
        const std::size_t n = std::size_t(Osp::Graphics::SCREEN_WIDTH) * Osp::Graphics::SCREEN_HEIGHT;
        std::uint64_t h = 1469598103934665603ull;
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        frames.push_back(frame);
        hashes.push_back(h);
    }
    std::vector<int> frames;
    std::vector<std::uint64_t> hashes;
};

struct Case {
    const char* name;
    const char* script;  // docs/screens/..., or null: the bot plays
    int frames;          // beyond the script's last event
};

class RedrawWhereDrawn : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        tarvik_test::UseCommittedResources();
    }
    void TearDown() override {
        Osp::Host::ConfigureRun(Osp::Host::RunConfig());
        Osp::Host::SetSilentMode(false);
        Osp::Host::SetFrameObserver(nullptr);
        SurfaceMemory::SetRestoring(true);
        gameSeed = {};
        gameAutoplay = false;
        gameRewardCues = false;
    }

    PictureLog Run(const Case& c, bool restoring) {
        TempDir home;
        Osp::Host::SetHomeFolder(home.Path());
        Osp::Host::RunConfig config;
        config.headless = true;
        config.idleStepMs = 34;
        int last = 1;
        unsigned seed = 7;
        if (c.script) {
            Osp::Host::Script script;
            std::string error;
            EXPECT_TRUE(Osp::Host::LoadScript(std::string(TARVIK_TEST_SOURCE_DIR) + "/docs/screens/" + c.script,
                                              script, error))
                << error;
            for (const InputEvent& e : script.events) last = std::max(last, e.frame);
            // The mute sign and a trip to the background, and back.
            std::vector<InputEvent> events = script.events;
            for (const InputEvent& e :
                 {InputEvent{last + 20, InputKind::SilentOn}, InputEvent{last + 26, InputKind::SilentOff},
                  InputEvent{last + 40, InputKind::Background}, InputEvent{last + 44, InputKind::Foreground}})
                events.push_back(e);
            std::stable_sort(events.begin(), events.end(),
                             [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
            config.script = events;
            if (script.hasSeed) seed = script.seed;
        } else {
            gameAutoplay = true;
            gameRewardCues = true;
        }
        config.frames = last + c.frames;
        Osp::Host::ConfigureRun(config);
        gameSeed = {true, seed};
        SurfaceMemory::SetRestoring(restoring);
        PictureLog log;
        Osp::Host::SetFrameObserver(&log);
        char name[] = "tarvik";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(OspMain(1, argv), 0);
        Osp::Host::SetFrameObserver(nullptr);
        SurfaceMemory::SetRestoring(true);
        return log;
    }
};

TEST_P(RedrawWhereDrawn, EveryFrameIsTheWholeDrawsPicture) {
    const Case& c = GetParam();
    const long long putBack = SurfaceMemory::GroundsPutBack();
    const PictureLog remembered = Run(c, true);
    const long long putBackRemembered = SurfaceMemory::GroundsPutBack() - putBack;
    const PictureLog whole = Run(c, false);
    EXPECT_EQ(SurfaceMemory::GroundsPutBack() - putBack, putBackRemembered) << "a ground was put back, switched off";
    ASSERT_EQ(remembered.frames, whole.frames);
    ASSERT_GT(remembered.frames.size(), std::size_t(c.frames) / 2);
    int differing = 0;
    std::size_t changes = 0;
    for (std::size_t i = 0; i < remembered.hashes.size(); ++i) {
        if (i > 0 && whole.hashes[i] != whole.hashes[i - 1]) ++changes;
        if (remembered.hashes[i] == whole.hashes[i]) continue;
        if (differing++ < 3) ADD_FAILURE() << "frame " << remembered.frames[i] << " differs from the whole draw's";
    }
    EXPECT_EQ(differing, 0);
    // The pictures moved, and grounds were put back over what had moved in
    // most frames.
    EXPECT_GT(changes, 0u);
    EXPECT_GT(putBackRemembered, (long long)remembered.frames.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(DocsScriptsAndABotGame, RedrawWhereDrawn,
                         ::testing::Values(Case{"clean", "clean.txt", 120}, Case{"popups", "popups.txt", 120},
                                           Case{"nolaunch", "no-launch.txt", 120},
                                           Case{"settings", "settings.txt", 120},
                                           // A whole game and its time-up screen.
                                           Case{"bot", nullptr, 2900}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
