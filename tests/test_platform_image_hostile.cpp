// SPDX-License-Identifier: Zlib
// The image decoder on hostile files: headers that declare pictures of
// gigabytes in a few bytes, valid images just over the limit, files cut
// short and files of another kind. Each is refused before the decoder
// allocates anything, with one "res:" line naming the file and the reason;
// images within the limits still decode.
#include <gtest/gtest.h>

#include <initializer_list>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "OspHost.h"
#include "OspMedia.h"
#include "TestSupport.h"

using namespace Osp::Graphics;
using Osp::Base::String;

namespace {

std::string Big32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string Little16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Little32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The signature and IHDR of a PNG declaring width x height, with an IEND:
// what a decompression bomb shows before its data.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1A\n", 8) + Big32(13) + "IHDR" + Big32(width) + Big32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + Big32(0) + Big32(0) + "IEND" + Big32(0xAE426082u);
}

// A JPEG whose first frame segment, after an APP0 segment, declares width x height.
std::string JpegHeader(unsigned width, unsigned height) {
    const std::string app0 = std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    const std::string sof = std::string("\xFF\xC0\x00\x11\x08", 5) + char(height >> 8) + char(height & 0xFF) +
                            char(width >> 8) + char(width & 0xFF) + std::string(10, '\x01');
    return std::string("\xFF\xD8", 2) + app0 + sof + std::string("\xFF\xD9", 2);
}

std::string BmpHeader(std::int32_t width, std::int32_t height) {
    return "BM" + Little32(70) + Little32(0) + Little32(54) + Little32(40) + Little32(std::uint32_t(width)) +
           Little32(std::uint32_t(height)) + std::string(28, '\0');
}

std::string GifHeader(unsigned width, unsigned height) {
    return "GIF89a" + Little16(width) + Little16(height) + std::string("\x00\x00\x00;", 4);
}

// A GIF with a screen of screenW x screenH (a two-colour global table) and
// one frame per entry of frames: its corner and size, one pixel of data (the
// decoder reads what it needs; a frame that passes is a valid 1 x 1 one).
struct GifFrame {
    unsigned left, top, width, height;
};
std::string Gif(unsigned screenW, unsigned screenH, std::initializer_list<GifFrame> frames) {
    std::string gif = "GIF89a" + Little16(screenW) + Little16(screenH) + std::string("\x80\x00\x00", 3) +
                      std::string("\x00\x00\x00\xff\xff\xff", 6);
    for (const GifFrame& f : frames) {
        gif += "," + Little16(f.left) + Little16(f.top) + Little16(f.width) + Little16(f.height) + std::string(1, '\0');
        gif += std::string("\x02\x02\x44\x01\x00", 5);  // code size 2; clear, index 0, end
    }
    return gif + ";";
}

class HostileImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Osp::Host::SetResourceFolder(m_res.Path());
        ASSERT_EQ(m_image.Construct(), Osp::Base::E_SUCCESS);
    }
    void TearDown() override { Osp::Host::SetResourceFolder(""); }

    void WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(m_res.File(name), std::ios::binary) << bytes;
    }
    std::string ReadBytes(const std::string& name) {
        std::ifstream in(m_res.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A real image of width x height, saved by SDL as PNG or BMP.
    void WriteImage(const std::string& name, int width, int height, bool png) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        SDL_FillRect(s, nullptr, 0xFF336699u);
        const int saved = png ? IMG_SavePNG(s, m_res.File(name).c_str()) : SDL_SaveBMP(s, m_res.File(name).c_str());
        SDL_FreeSurface(s);
        ASSERT_EQ(saved, 0) << SDL_GetError();
    }
    // Decodes "/Res/<name>"; returns the bitmap and what was said on stderr.
    std::unique_ptr<Bitmap> Decode(const std::string& name, std::string& said) {
        testing::internal::CaptureStderr();
        std::unique_ptr<Bitmap> bitmap(m_image.DecodeN(String(("/Res/" + name).c_str()), BITMAP_PIXEL_FORMAT_ARGB8888));
        said = testing::internal::GetCapturedStderr();
        return bitmap;
    }

    tarvik_test::TempDir m_res;
    Osp::Media::Image m_image;
};

TEST_F(HostileImageTest, OversizedOrBrokenImagesAreRefusedBeforeDecodingAndNamed) {
    WriteImage("real.png", 20, 10, true);
    const std::string real = ReadBytes("real.png");
    WriteImage("wide.png", 4097, 2, true);  // a valid picture, one column too wide
    WriteImage("tall.bmp", 3, 4097, false);
    const struct {
        const char* name;
        std::string bytes;  // empty: already written above
        const char* reason;
    } cases[] = {
        {"bomb30000.png", PngHeader(30000, 30000), "declares 30000 x 30000 pixels"},
        {"bomb16000.png", PngHeader(16000, 16000), "declares 16000 x 16000 pixels"},
        {"huge.png", PngHeader(0xFFFFFFFFu, 0xFFFFFFFFu), "declares 4294967295 x 4294967295 pixels"},
        {"zero.png", PngHeader(0, 10), "declares no pixels"},
        {"wide.png", "", "declares 4097 x 2 pixels"},
        {"tall.bmp", "", "declares 3 x 4097 pixels"},
        {"huge.jpg", JpegHeader(60000, 60000), "declares 60000 x 60000 pixels"},
        {"huge.bmp", BmpHeader(100000, -100000), "declares 100000 x 100000 pixels"},
        {"huge.gif", GifHeader(65535, 65535), "declares 65535 x 65535 pixels"},
        // The decoder allocates each frame from its own descriptor.
        {"ball.png", Gif(1, 1, {{0, 0, 20000, 20000}}), "declares 20000 x 20000 pixels"},
        {"frame65535.gif", Gif(1, 1, {{0, 0, 65535, 65535}}), "declares 65535 x 65535 pixels"},
        {"second.gif", Gif(1, 1, {{0, 0, 1, 1}, {0, 0, 5000, 2}}), "declares 5000 x 2 pixels"},
        {"far.gif", Gif(1, 1, {{65000, 0, 1, 1}}), "declares 65001 x 1 pixels"},
        {"noframe.gif", Gif(16, 16, {}), "header is cut short"},
        {"zeroframe.gif", Gif(16, 16, {{0, 0, 0, 9}}), "declares no pixels"},
        {"cut.png", real.substr(0, 20), "header is cut short"},
        {"cutjpeg.jpg", JpegHeader(10, 10).substr(0, 12), "header is cut short"},
        {"text.png", "this is not an image\n", "not a PNG, JPEG, BMP or GIF image"},
        {"empty.png", std::string("", 0), "the file is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty() || std::string(c.name) == "empty.png") WriteBytes(c.name, c.bytes);
        std::string said;
        EXPECT_EQ(Decode(c.name, said), nullptr);
        EXPECT_EQ(said.rfind("res: cannot decode " + m_res.File(c.name) + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
}

TEST_F(HostileImageTest, ImagesWithinTheLimitsStillDecode) {
    WriteImage("edge.png", 4096, 3, true);
    WriteImage("small.bmp", 7, 5, false);
    WriteBytes("one.gif", Gif(1, 1, {{0, 0, 1, 1}}));
    WriteBytes("frames.gif", Gif(4, 3, {{0, 0, 1, 1}, {3, 2, 1, 1}}));
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"edge.png", 4096, 3}, {"small.bmp", 7, 5}, {"one.gif", 1, 1}, {"frames.gif", 1, 1}};  // a GIF decodes as its first frame
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string said;
        const auto bitmap = Decode(c.name, said);
        ASSERT_NE(bitmap, nullptr) << said;
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.height);
    }
}

}  // namespace
