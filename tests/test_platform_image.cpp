// SPDX-License-Identifier: Zlib
// The image decoder on files written by the test itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/OspHost.h"
#include "platform/OspMedia.h"
#include "tests/TestSupport.h"

using namespace Osp::Graphics;
using Osp::Base::String;

namespace {

// Straight-alpha pixels of every kind the decoder must keep apart:
// opaque, half, almost and fully transparent (with a colour of its own).
const std::uint32_t kArt[2][3] = {
    {0xFFFF0000u, 0x8000FF00u, 0x000000FFu},
    {0xFFFFFFFFu, 0x40123456u, 0xFE000000u},
};

// The tests write files by their host path in m_res and decode them by a "/Res/" path, so SetUp
// must make m_res the resource folder before a test decodes.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Osp::Host::SetResourceFolder(m_res.Path());
        ASSERT_EQ(m_image.Construct(), Osp::Base::E_SUCCESS);
    }
    // The resource folder is held outside the fixture, so it is reset here to keep one test's
    // folder from reaching the next.
    void TearDown() override { Osp::Host::SetResourceFolder(""); }

    // A failing ASSERT leaves this helper but not the test that called it, which then goes on
    // without the picture.
    void WritePng(const std::string& name) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        for (int y = 0; y < 2; ++y) {
            // The pitch is in bytes and may be wider than three pixels, so the row is found on a
            // byte pointer and cast afterwards.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < 3; ++x) row[x] = kArt[y][x];
        }
        // The result is kept so that the surface is freed before the ASSERT, which returns on
        // failure.
        const int saved = IMG_SavePNG(s, m_res.File(name).c_str());
        SDL_FreeSurface(s);
        ASSERT_EQ(saved, 0) << IMG_GetError();
    }

    void WriteBytes(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // a decode opens it.
        std::ofstream(m_res.File(name), std::ios::binary) << bytes;
    }

    std::unique_ptr<Bitmap> Decode(const char* path, BitmapPixelFormat format) {
        return std::unique_ptr<Bitmap>(m_image.DecodeN(String(path), format));
    }

    tarvik_test::TempDir m_res;
    Osp::Media::Image m_image;
};

TEST_F(ImageTest, Argb8888KeepsEveryPixelAndItsAlpha) {
    WritePng("art.png");
    auto bitmap = Decode("/Res/art.png", BITMAP_PIXEL_FORMAT_ARGB8888);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 3);
    EXPECT_EQ(bitmap->GetHeight(), 2);
    EXPECT_EQ(bitmap->GetPixelFormat(), BITMAP_PIXEL_FORMAT_ARGB8888);
    // Comparing whole words rules out premultiplied colour: 0x8000FF00 would come back as
    // 0x80008000, and 0x000000FF would lose its blue.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap->GetPixel(x, y), kArt[y][x]) << std::hex << "at " << x << "," << y;
}

TEST_F(ImageTest, Rgb565MakesEveryPixelOpaqueAndKeepsItsColour) {
    WritePng("art.png");
    auto bitmap = Decode("/Res/art.png", BITMAP_PIXEL_FORMAT_RGB565);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), BITMAP_PIXEL_FORMAT_RGB565);
    // The colour is expected at full 8-bit depth in spite of the format: 0x40123456 must read as
    // 0xFF123456, not rounded to 5 or 6 bits.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap->GetPixel(x, y), kArt[y][x] | 0xFF000000u) << std::hex << "at " << x << "," << y;
}

TEST_F(ImageTest, UnreadableFilesGiveNullAndNameTheFile) {
    WritePng("art.png");
    std::string png;
    {
        std::ifstream in(m_res.File("art.png"), std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Guarantees that the 40-byte cut below really drops data. Those bytes hold the 8-byte
    // signature, the 25-byte IHDR chunk and 7 bytes of what follows.
    ASSERT_GT(png.size(), 40u);
    WriteBytes("empty.png", "");
    WriteBytes("text.png", "this is not an image\n");
    WriteBytes("cut.png", png.substr(0, 40));
    const char* names[] = {"missing.png", "empty.png", "text.png", "cut.png"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        auto bitmap = Decode(("/Res/" + std::string(name)).c_str(), BITMAP_PIXEL_FORMAT_ARGB8888);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bitmap, nullptr);
        // The PNG codec may print a line of its own before ours.
        const std::string ours = "res: cannot decode " + m_res.File(name) + ": ";
        // Our line may follow the codec's, so it is searched for, then checked to start a line, to
        // end the output and to be the sole "res:" message.
        const std::size_t at = err.find(ours);
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_TRUE(at == 0 || err[at - 1] == '\n') << err;
        EXPECT_EQ(err.find('\n', at), err.size() - 1) << "one line: " << err;
        EXPECT_EQ(err.find("res:", at + 1), std::string::npos) << err;
    }
}

TEST_F(ImageTest, RefusedPathsGiveNullWithoutOpeningAnything) {
    WritePng("art.png");
    // The picture exists in the folder, so a null result comes from the path and not from a
    // missing file.
    for (const char* path : {"/Res/../art.png", "/Other/art.png", "art.png"}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Decode(path, BITMAP_PIXEL_FORMAT_ARGB8888), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "res: refused path " + std::string(path) + "\n");
    }
}

}  // namespace
