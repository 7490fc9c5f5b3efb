// SPDX-License-Identifier: Zlib
// The pause menu's keys and pointer, and what the overlay draws: the volume
// bar for 1.5 s after a change, the mute sign, the menu over the dimmed
// frame, and never anything on the frame it was given.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HostInput.h"
#include "HostOverlay.h"
#include "HostPng.h"
#include "HostRunner.h"
#include "HostPicture.h"

namespace {

using Osp::Host::InputKind;
using Osp::Host::MenuChoice;
using Osp::Host::Overlay;
using Osp::Host::PauseMenu;
using Osp::Graphics::Point;

constexpr std::size_t kPixels = 400 * 240;

TEST(PauseMenu, KeysMoveTheSelectionAndChoose) {
    const struct {
        const char* name;
        std::vector<SDL_Keycode> keys;
        MenuChoice last;
    } cases[] = {
        {"Esc resumes", {SDLK_ESCAPE}, MenuChoice::Resume},
        {"Enter on the first item resumes", {SDLK_RETURN}, MenuChoice::Resume},
        {"Down, Enter quits", {SDLK_DOWN, SDLK_RETURN}, MenuChoice::Quit},
        {"Down twice wraps to Resume", {SDLK_DOWN, SDLK_DOWN, SDLK_KP_ENTER}, MenuChoice::Resume},
        {"Up wraps to Quit", {SDLK_UP, SDLK_SPACE}, MenuChoice::Quit},
        {"Q quits whatever is selected", {SDLK_q}, MenuChoice::Quit},
        {"other keys do nothing", {SDLK_p}, MenuChoice::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PauseMenu menu;
        menu.Open();
        MenuChoice got = MenuChoice::None;
        // Through the window host's reading of SDL's keys, as a player's keys go.
        for (SDL_Keycode k : c.keys) got = menu.Key(Osp::Host::SdlKey(SDL_Keysym{SDL_SCANCODE_UNKNOWN, k, 0, 0}));
        EXPECT_EQ(got, c.last);
    }
}

TEST(PauseMenu, APressAndReleaseOnTheSameItemChooseIt) {
    PauseMenu menu;
    menu.Open();
    const Point resume(200, 109), quit(200, 149), outside(10, 10);
    EXPECT_EQ(menu.Pointer(InputKind::Move, quit), MenuChoice::None);
    EXPECT_EQ(menu.Selected(), MenuChoice::Quit) << "hovering selects";
    EXPECT_EQ(menu.Pointer(InputKind::Press, resume), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Release, quit), MenuChoice::None) << "pressed on another item";
    EXPECT_EQ(menu.Pointer(InputKind::Press, outside), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Release, outside), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Press, quit), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Release, quit), MenuChoice::Quit);
}

std::size_t Changed(const std::uint32_t* a, const std::vector<std::uint32_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kPixels; ++i) n += a[i] != b[i];
    return n;
}

TEST(Overlay, TheVolumeBarShowsForOneAndAHalfSecondsAndTheFrameStaysAsItWas) {
    std::vector<std::uint32_t> frame(kPixels, 0xFF406080u);
    const std::vector<std::uint32_t> original = frame;
    Overlay overlay;
    EXPECT_EQ(Changed(overlay.Compose(frame.data(), frame.data(), false, 1000), frame), 0u) << "nothing to show";
    overlay.ShowVolume(55, 1000);
    const std::uint32_t* shown = overlay.Compose(frame.data(), frame.data(), false, 1000);
    // The bar is one pixel per unit: pixel 54 of it is lit, pixel 55 is not.
    EXPECT_EQ(shown[222 * 400 + 136 + 54], 0xFFFFFFFFu);
    EXPECT_NE(shown[222 * 400 + 136 + 55], 0xFFFFFFFFu);
    EXPECT_GT(Changed(overlay.Compose(frame.data(), frame.data(), false, 2499), frame), 0u);
    EXPECT_EQ(Changed(overlay.Compose(frame.data(), frame.data(), false, 2500), frame), 0u) << "gone after 1.5 s";
    long long at = 0;
    EXPECT_FALSE(overlay.NextChange(2500, at));
    EXPECT_GT(Changed(overlay.Compose(frame.data(), frame.data(), true, 2500), frame), 0u) << "the mute sign";
    overlay.Menu().Open();
    const std::uint32_t* menu = overlay.Compose(frame.data(), frame.data(), false, 2500);
    EXPECT_EQ(menu[5 * 400 + 5], 0xFF203040u) << "the frame dimmed to half";
    EXPECT_EQ(frame, original) << "the given frame is never drawn on";
}

// With TARVIK_SCREENS_FRAME (a PNG of a game frame) and TARVIK_SCREENS_DIR
// set, writes the menu and the volume display over that frame, as the window
// shows them, for the documentation.
TEST(Overlay, WritesTheDocumentationPictures) {
    const char* frameFile = std::getenv("TARVIK_SCREENS_FRAME");
    const char* dir = std::getenv("TARVIK_SCREENS_DIR");
    if (!frameFile || !dir) GTEST_SKIP() << "TARVIK_SCREENS_FRAME and TARVIK_SCREENS_DIR are not set";
    SDL_Surface* loaded = IMG_Load(frameFile);
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    std::vector<std::uint32_t> frame(kPixels);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 400; ++x)
            frame[y * 400 + x] = static_cast<const std::uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
    SDL_FreeSurface(argb);
    std::string reason;
    Overlay overlay;
    overlay.ShowVolume(55, 0);
    EXPECT_TRUE(Osp::Host::SavePng(std::string(dir) + "/volume.png", overlay.Compose(frame.data(), frame.data(), true, 0),
                                   400, 240, reason)) << reason;
    Overlay menu;
    menu.Menu().Open();
    EXPECT_TRUE(Osp::Host::SavePng(std::string(dir) + "/pause-menu.png",
                                   menu.Compose(frame.data(), frame.data(), false, 0), 400, 240, reason)) << reason;
}

}  // namespace
