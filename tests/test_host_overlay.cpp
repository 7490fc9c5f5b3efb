// SPDX-License-Identifier: Zlib
// The pause menu's keys and pointer, and what the overlay draws: the volume
// bar for 1.5 s after a change, the mute sign, the menu over the dimmed
// frame, and never anything on the frame it was given.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "host/HostInput.h"
#include "host/HostOverlay.h"
#include "host/HostPicture.h"
#include "host/HostPng.h"
#include "host/HostRunner.h"

namespace {

using Osp::Host::InputKind;
using Osp::Host::MenuChoice;
using Osp::Host::Overlay;
using Osp::Host::PauseMenu;
using Osp::Graphics::Point;

constexpr std::size_t kPixels = 400 * 240;

std::size_t Changed(const std::uint32_t* a, const std::vector<std::uint32_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kPixels; ++i) n += a[i] != b[i];
    return n;
}


TEST(PauseMenu, KeysMoveTheSelectionAndChoose) {
    const struct {
        const char* name;
        std::vector<SDL_Keycode> keys;
        MenuChoice last;
    } cases[] = {
        {"Esc resumes", {SDLK_ESCAPE}, MenuChoice::Resume},
        {"Enter on the first item resumes", {SDLK_RETURN}, MenuChoice::Resume},
        {"Down, Enter: how to play", {SDLK_DOWN, SDLK_RETURN}, MenuChoice::HowToPlay},
        {"Down twice: statistics", {SDLK_DOWN, SDLK_DOWN, SDLK_KP_ENTER}, MenuChoice::Statistics},
        {"Down three times: the online board", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, MenuChoice::OnlineBoard},
        {"Down five times wraps to Resume", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN},
         MenuChoice::Resume},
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
    const auto middle = [](int item) {
        const Osp::Graphics::Rectangle r = PauseMenu::ItemBox(item);
        return Point(r.x + r.width / 2, r.y + r.height / 2);
    };
    const Point resume = middle(0), quit = middle(PauseMenu::kItemCount - 1), outside(10, 10);
    EXPECT_EQ(menu.Pointer(InputKind::Move, quit), MenuChoice::None);
    EXPECT_EQ(menu.Selected(), MenuChoice::Quit) << "hovering selects";
    EXPECT_EQ(menu.Pointer(InputKind::Press, resume), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Release, quit), MenuChoice::None) << "pressed on another item";
    EXPECT_EQ(menu.Pointer(InputKind::Press, outside), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Release, outside), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Press, quit), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Release, quit), MenuChoice::Quit);

    // The "How to play" page takes the next click or key back to the rows.
    menu.ShowHowTo(true);
    EXPECT_EQ(menu.Pointer(InputKind::Press, quit), MenuChoice::None);
    EXPECT_EQ(menu.Pointer(InputKind::Release, quit), MenuChoice::None) << "the page's click chooses nothing";
    EXPECT_FALSE(menu.ShowingHowTo());
    menu.ShowHowTo(true);
    EXPECT_EQ(menu.Key(Osp::Host::HostKey::Q), MenuChoice::None) << "Q on the page goes back, it does not quit";
    EXPECT_FALSE(menu.ShowingHowTo());
}

// The board's row says what the board is sent while it is selected, in two
// lines that fit the menu's panel; a note for a choice that could not be
// made takes their place until the next choice.
TEST(PauseMenu, TheBoardsRowSaysWhatIsSentWhileSelected) {
    PauseMenu menu;
    menu.Open();
    EXPECT_EQ(menu.Shown().first, nullptr) << "Resume explains nothing";
    menu.Key(Osp::Host::HostKey::Down);
    menu.Key(Osp::Host::HostKey::Down);
    menu.Key(Osp::Host::HostKey::Down);
    ASSERT_EQ(menu.Selected(), MenuChoice::OnlineBoard);
    const PauseMenu::NoteLines lines = menu.Shown();
    ASSERT_NE(lines.first, nullptr);
    ASSERT_NE(lines.second, nullptr);
    const std::wstring said = std::wstring(lines.first) + L" " + lines.second;
    for (const wchar_t* word : {L"name", L"replay", L"nothing else"})
        EXPECT_NE(said.find(word), std::wstring::npos) << "missing: " << std::string(word, word + std::wcslen(word));
    // The panel is 176 pixels wide; each line keeps a margin inside it.
    Osp::Graphics::Canvas canvas;
    std::vector<std::uint32_t> pixels(kPixels);
    ASSERT_EQ(canvas.Construct(pixels.data(), 400, 240, 400), Osp::Base::E_SUCCESS);
    Osp::Graphics::Font font;
    ASSERT_EQ(font.Construct(Osp::Graphics::FONT_STYLE_BOLD, 10), Osp::Base::E_SUCCESS);
    canvas.SetFont(font);
    for (const wchar_t* line : {lines.first, lines.second}) {
        const int width = canvas.GetTextWidth(Osp::Base::String(line));
        EXPECT_GT(width, 0);
        EXPECT_LE(width, 176 - 12) << std::string(line, line + std::wcslen(line));
    }
    menu.SetNote(L"Start once with --server URL");
    EXPECT_EQ(std::wstring(menu.Shown().first), L"Start once with --server URL");
    EXPECT_EQ(menu.Shown().second, nullptr);
    menu.SetNote(nullptr);
    menu.Key(Osp::Host::HostKey::Down);
    EXPECT_EQ(menu.Shown().first, nullptr) << "Quit explains nothing";
}

// The menu's rows stand apart inside the picture, and the on-screen buttons
// stand in the top bar clear of the gear (16, 3, 28 x 28), the badges (from
// x 105), the DAILY label (from x 172), the court below y 34 and each other.
TEST(Overlay, MenuRowsAndScreenButtonsStandApartAndOffTheCourtAndLabels) {
    using Osp::Graphics::Rectangle;
    const auto overlap = [](const Rectangle& a, const Rectangle& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (int i = 0; i < PauseMenu::kItemCount; ++i) {
        const Rectangle r = PauseMenu::ItemBox(i);
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 400 && r.y + r.height <= 240) << "row " << i;
        for (int j = i + 1; j < PauseMenu::kItemCount; ++j) EXPECT_FALSE(overlap(r, PauseMenu::ItemBox(j)));
    }
    const Rectangle pause = Osp::Host::ScreenButtonBox(Osp::Host::ScreenButton::Pause);
    const Rectangle sound = Osp::Host::ScreenButtonBox(Osp::Host::ScreenButton::Sound);
    const struct {
        const char* name;
        Rectangle box;
    } pieces[] = {
        {"gear", Rectangle(16, 3, 28, 28)},   {"X2 badge", Rectangle(105, 6, 30, 22)},
        {"X3 badge", Rectangle(137, 6, 30, 22)}, {"DAILY label", Rectangle(172, 3, 76, 26)},
        {"clock board", Rectangle(249, 3, 70, 28)}, {"score board", Rectangle(325, 3, 70, 28)},
        {"court", Rectangle(0, 34, 400, 206)}, {"sound button", sound},
    };
    for (const auto& p : pieces) EXPECT_FALSE(overlap(pause, p.box)) << "pause button on the " << p.name;
    for (const auto& p : pieces) {
        if (std::string(p.name) != "sound button") {
            EXPECT_FALSE(overlap(sound, p.box)) << "sound button on the " << p.name;
        }
    }
    EXPECT_GE(pause.width, 20) << "large enough for a finger at the picture's scale";
    EXPECT_EQ(Osp::Host::ScreenButtonAt(Point(pause.x + 2, pause.y + 2)), Osp::Host::ScreenButton::Pause);
    EXPECT_EQ(Osp::Host::ScreenButtonAt(Point(sound.x + 2, sound.y + 2)), Osp::Host::ScreenButton::Sound);
    EXPECT_EQ(Osp::Host::ScreenButtonAt(Point(200, 120)), Osp::Host::ScreenButton::None);

    // Drawn only when the host says so, and the sound button crossed while muted.
    std::vector<std::uint32_t> frame(kPixels, 0xFF406080u);
    Overlay overlay;
    EXPECT_EQ(Changed(overlay.Compose(frame.data(), frame.data(), false, 0), frame), 0u);
    overlay.SetButtonsShown(true);
    const std::vector<std::uint32_t> on(overlay.Compose(frame.data(), frame.data(), false, 0),
                                        overlay.Compose(frame.data(), frame.data(), false, 0) + kPixels);
    const std::uint32_t* muted = overlay.Compose(frame.data(), frame.data(), true, 0);
    int red = 0, changedOutside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 400; ++x) {
            const std::uint32_t p = muted[y * 400 + x];
            const bool inButtons = y >= pause.y && y < pause.y + pause.height && x >= pause.x && x < sound.x + sound.width;
            if (!inButtons) changedOutside += p != frame[y * 400 + x] || on[y * 400 + x] != frame[y * 400 + x];
            red += inButtons && ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60;
        }
    EXPECT_EQ(changedOutside, 0) << "the buttons draw nowhere else";
    EXPECT_GT(red, 10) << "the muted speaker is crossed";
}

// Turning the volume up while muted: the bar shows the crossed speaker, as
// the game stays silent.
TEST(Overlay, TheVolumeBarWhileMutedShowsTheSpeakerCrossed) {
    std::vector<std::uint32_t> frame(kPixels, 0xFF406080u);
    Overlay overlay;
    overlay.ShowVolume(65, 0);
    const auto reds = [&](bool muted) {
        const std::uint32_t* p = overlay.Compose(frame.data(), frame.data(), muted, 0);
        int n = 0;
        for (int y = 198; y < 232; ++y)
            for (int x = 130; x < 270; ++x) {
                const std::uint32_t c = p[y * 400 + x];
                n += ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x60;
            }
        return n;
    };
    EXPECT_EQ(reds(false), 0);
    EXPECT_GT(reds(true), 10);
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
    overlay.SetButtonsShown(true);
    overlay.ShowVolume(55, 0);
    EXPECT_TRUE(Osp::Host::SavePng(std::string(dir) + "/volume.png", overlay.Compose(frame.data(), frame.data(), true, 0),
                                   400, 240, reason)) << reason;
    Overlay menu;
    menu.Menu().Open();
    EXPECT_TRUE(Osp::Host::SavePng(std::string(dir) + "/pause-menu.png",
                                   menu.Compose(frame.data(), frame.data(), false, 0), 400, 240, reason)) << reason;
    // The board's row selected: what it sends, under the rows.
    menu.Menu().Step(3);
    EXPECT_TRUE(Osp::Host::SavePng(std::string(dir) + "/board-pause-menu.png",
                                   menu.Compose(frame.data(), frame.data(), false, 0), 400, 240, reason)) << reason;
    menu.Menu().ShowHowTo(true);
    EXPECT_TRUE(Osp::Host::SavePng(std::string(dir) + "/how-to-play.png",
                                   menu.Compose(frame.data(), frame.data(), false, 0), 400, 240, reason)) << reason;
    Overlay buttons;
    buttons.SetButtonsShown(true);
    EXPECT_TRUE(Osp::Host::SavePng(std::string(dir) + "/screen-buttons.png",
                                   buttons.Compose(frame.data(), frame.data(), false, 0), 400, 240, reason)) << reason;
}

}  // namespace
