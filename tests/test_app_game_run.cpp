// SPDX-License-Identifier: Zlib
// The whole application run headless in this process, through OspMain, as
// the executable runs it: it succeeds, and its screenshot shows the court.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "app/Form1.h"
#include "app/Tarvik2Entry.h"
#include "game/TarvikGame.h"
#include "host/HostRunner.h"
#include "tests/TestSupport.h"

namespace {

TEST(GameRun, AHeadlessRunSucceedsAndItsScreenshotShowsTheCourt) {
    tarvik_test::UseCommittedResources();
    tarvik_test::ScopedHome home;  // empty store: the first court
    tarvik_test::TempDir out;
    Osp::Host::RunConfig config;
    config.headless = true;
    config.frames = 2;
    config.screenshotPath = out.File("shot.png");
    Osp::Host::ConfigureRun(config);
    gameSeed = {true, 3};
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    const int status = OspMain(1, argv);
    Osp::Host::ConfigureRun(Osp::Host::RunConfig());
    gameSeed = {};
    ASSERT_EQ(status, 0);
    EXPECT_EQ(pForm1, nullptr) << "the form went with the run";

    SDL_Surface* loaded = IMG_Load(config.screenshotPath.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    std::unique_ptr<Osp::Graphics::Bitmap> court(GetBitmapN(Osp::Base::String(L"background1.png")));
    ASSERT_NE(court, nullptr);

    // Points that no panel, button, badge, ball or hoop covers at the start.
    const struct {
        int x, y;
    } points[] = {{200, 30}, {230, 60}, {390, 230}, {150, 204}, {10, 230}, {250, 100}};
    const auto* pixels = static_cast<const std::uint32_t*>(shot->pixels);
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        const std::uint32_t expected = court->GetPixel(p.x, p.y);
        ASSERT_EQ(expected >> 24, 0xFFu) << "the court is opaque here, so it shows as it is";
        EXPECT_EQ(pixels[p.y * (shot->pitch / 4) + p.x], expected);
    }
    SDL_FreeSurface(shot);
}

}  // namespace
