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

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/OspHost.h"
#include "platform/OspMedia.h"
#include "tests/TestSupport.h"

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

// Codes packed least significant bit first, each {code, width in bits}.
std::string PackCodes(std::initializer_list<std::pair<unsigned, int>> codes) {
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const auto& c : codes) {
        bits |= c.first << count;
        for (count += c.second; count >= 8; count -= 8, bits >>= 8) bytes += char(bits & 0xFF);
    }
    if (count > 0) bytes += char(bits & 0xFF);
    return bytes;
}

// Data cut into sub-blocks of the given sizes (the last repeated for the
// rest), then the terminator.
std::string SubBlocks(const std::string& data, std::initializer_list<std::size_t> sizes = {255}) {
    std::string out;
    auto size = sizes.begin();
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t n = std::min(*size, data.size() - at);
        out += char(n) + data.substr(at, n);
        at += n;
        if (size + 1 != sizes.end()) ++size;
    }
    return out + '\0';
}

// A GIF of one width x height frame with a 256-colour global table (entry i
// is the colour GifColour(i)) whose pixel data is the minimum code size and
// the sub-blocks given.
std::uint32_t GifColour(unsigned i) { return 0xFF000000u | i << 16 | (255 - i) << 8 | ((i * 7) & 0xFF); }
std::string GifFrameWithData(unsigned width, unsigned height, int minSize, const std::string& subBlocks) {
    std::string gif = "GIF89a" + Little16(width) + Little16(height) + std::string("\xF7\x00\x00", 3);
    for (unsigned i = 0; i < 256; ++i) {
        const std::uint32_t c = GifColour(i);
        gif += {char(c >> 16), char(c >> 8), char(c)};
    }
    return gif + "," + Little16(0) + Little16(0) + Little16(width) + Little16(height) + std::string(1, '\0') +
           char(minSize) + subBlocks + ";";
}

// The LZW encoder of a GIF writer: a clear first and whenever the table is
// full. The code width follows the decoder's table, which runs one code
// behind the encoder's.
std::string LzwEncode(const std::vector<std::uint8_t>& pixels, int minSize) {
    const unsigned clear = 1u << minSize, end = clear + 1;
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0, width = minSize + 1;
    unsigned decoderNext = end + 1;
    bool decoderFresh = true;
    auto emit = [&](unsigned code) {
        bits |= code << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8) bytes += char(bits & 0xFF);
        if (code == clear) {
            width = minSize + 1, decoderNext = end + 1, decoderFresh = true;
            return;
        }
        if (!decoderFresh && decoderNext < 4096 && ++decoderNext == 1u << width && width < 12) ++width;
        decoderFresh = false;
    };
    std::map<std::pair<unsigned, std::uint8_t>, unsigned> table;
    unsigned next = end + 1;
    emit(clear);
    unsigned prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const auto known = table.find({prefix, pixels[i]});
        if (known != table.end()) {
            prefix = known->second;
            continue;
        }
        emit(prefix);
        table[{prefix, pixels[i]}] = next++;
        if (next == 4096) {
            emit(clear);
            table.clear();
            next = end + 1;
        }
        prefix = pixels[i];
    }
    emit(prefix);
    emit(end);
    if (count > 0) bytes += char(bits & 0xFF);
    return bytes;
}

// What fuzzing found (153 bytes): a 256 x 514 frame whose LZW data refers
// past the decoder's table (its sub-blocks even hold a second GIF header);
// SDL_image 2.6 freed a wild pointer on it.
const unsigned char kWildFreeGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x2c, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x47, 0x49, 0x46,
    0x38, 0x39, 0x61, 0x04, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x2c, 0x00,
    0x00, 0x00, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x28, 0x44, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x3b};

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

// A GIF decoder follows each code's links through its table; codes past the
// table, a stream without its end, or more pixels than the frame holds are
// refused before SDL_image sees them. Codes below are {code, width}: with a
// minimum code size of 2, 4 is the clear, 5 the end, 6 the first new entry.
TEST_F(HostileImageTest, GifsWhosePixelDataADecoderCannotFollowAreRefused) {
    const std::string nine = PackCodes({{256, 9}, {0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {257, 9}});
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"wildfree.gif", std::string(reinterpret_cast<const char*>(kWildFreeGif), sizeof kWildFreeGif),
         "pixel data of GIF frame 1 is broken"},
        {"pasttable.gif", GifFrameWithData(4, 1, 2, SubBlocks(PackCodes({{4, 3}, {0, 3}, {7, 3}, {5, 3}}))),
         "pixel data of GIF frame 1"},
        {"entryafterclear.gif", GifFrameWithData(4, 1, 2, SubBlocks(PackCodes({{4, 3}, {6, 3}, {5, 3}}))),
         "pixel data of GIF frame 1"},
        {"endafterclear.gif", GifFrameWithData(4, 1, 2, SubBlocks(PackCodes({{4, 3}, {0, 3}, {4, 3}, {5, 3}}))),
         "pixel data of GIF frame 1"},
        {"endfirst.gif", GifFrameWithData(4, 1, 2, SubBlocks(PackCodes({{5, 3}}))), "pixel data of GIF frame 1"},
        {"noend.gif", GifFrameWithData(4, 1, 2, SubBlocks(PackCodes({{4, 3}, {0, 3}, {1, 3}}))),
         "pixel data of GIF frame 1"},
        {"toomany.gif", GifFrameWithData(2, 1, 2, SubBlocks(PackCodes({{4, 3}, {0, 3}, {1, 3}, {2, 3}, {5, 3}}))),
         "pixel data of GIF frame 1"},
        // 1 0 (1 0) (1 0 1): seven pixels in a frame of six.
        {"longstring.gif", GifFrameWithData(3, 2, 2, SubBlocks(PackCodes({{4, 3}, {1, 3}, {0, 3}, {6, 3}, {8, 4}, {5, 4}}))),
         "pixel data of GIF frame 1"},
        {"codesize1.gif", GifFrameWithData(1, 1, 1, SubBlocks(PackCodes({{2, 2}, {0, 2}, {3, 2}}))),
         "pixel data of GIF frame 1"},
        {"codesize9.gif", GifFrameWithData(1, 1, 9, SubBlocks(PackCodes({{512, 10}, {0, 10}, {513, 10}}))),
         "pixel data of GIF frame 1"},
        // The ninth 9-bit code starts a one-byte sub-block and ends in the next.
        {"threeblocks.gif", GifFrameWithData(8, 1, 8, SubBlocks(nine, {9, 1, 255})), "pixel data of GIF frame 1"},
        // A good frame, then the past-the-table one.
        {"secondframe.gif", Gif(2, 2, {{0, 0, 1, 1}}).substr(0, 6 + 7 + 6 + 15) +
                                GifFrameWithData(4, 1, 2, SubBlocks(PackCodes({{4, 3}, {0, 3}, {7, 3}, {5, 3}}))).substr(6 + 7 + 768),
         "pixel data of GIF frame 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.name, c.bytes);
        std::string said;
        EXPECT_EQ(Decode(c.name, said), nullptr);
        EXPECT_EQ(said.rfind("res: cannot decode " + m_res.File(c.name) + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
    // The same nine codes in one sub-block are a valid picture.
    WriteBytes("oneblock.gif", GifFrameWithData(8, 1, 8, SubBlocks(nine)));
    std::string said;
    EXPECT_NE(Decode("oneblock.gif", said), nullptr) << said;
}

// Valid GIFs pass the walk and decode to their pixels: a code naming the
// entry being made (1 then 6 = 1 1 1), and pictures from an encoder whose
// codes grow to 12 bits and whose table fills and is cleared.
TEST_F(HostileImageTest, GifsFromAnEncoderPassTheWalkAndDecodeToTheirPixels) {
    std::vector<std::uint8_t> noise(256 * 64), bands(200 * 100);
    std::uint32_t state = 12345;
    for (auto& p : noise) p = std::uint8_t((state = state * 1103515245u + 12345u) >> 24);
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = std::uint8_t((i % 200) / 23 % 4);
    const struct {
        const char* name;
        int width, height, minSize;
        std::vector<std::uint8_t> pixels;
        std::string data;  // empty: the encoder's
    } cases[] = {
        {"kwkwk.gif", 3, 1, 2, {1, 1, 1}, SubBlocks(PackCodes({{4, 3}, {1, 3}, {6, 3}, {5, 3}}))},
        {"noise.gif", 256, 64, 8, noise, ""},
        {"bands.gif", 200, 100, 2, bands, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = c.data.empty() ? SubBlocks(LzwEncode(c.pixels, c.minSize)) : c.data;
        WriteBytes(c.name, GifFrameWithData(unsigned(c.width), unsigned(c.height), c.minSize, data));
        std::string said;
        const auto bitmap = Decode(c.name, said);
        ASSERT_NE(bitmap, nullptr) << said;
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.height);
        // SDL_image's own reading, pixel by pixel, shows the encoder's codes are a GIF's.
        SDL_Surface* loaded = IMG_Load(m_res.File(c.name).c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(argb, nullptr) << SDL_GetError();
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const auto* row = static_cast<const std::uint32_t*>(argb->pixels) + y * (argb->pitch / 4);
                wrong += row[x] != GifColour(c.pixels[std::size_t(y) * c.width + x]);
            }
        SDL_FreeSurface(argb);
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace

// A large PNG (a court) is decoded when its pixels are first wanted, to the
// pixels an eager decode gives; one whose data breaks after a sound header
// is said then, naming the file, and stays transparent; small ones decode at
// once, as before.
TEST_F(HostileImageTest, LargePngsDecodeWhenFirstReadToTheSamePixelsAndABrokenOneIsNamedThen) {
    WriteImage("court.png", 400, 240, true);
    WriteImage("badge.png", 30, 22, true);
    std::string said;
    const auto court = Decode("court.png", said);
    ASSERT_NE(court, nullptr) << said;
    EXPECT_FALSE(court->IsDecoded());
    EXPECT_EQ(court->GetWidth(), 400);
    EXPECT_EQ(court->GetHeight(), 240);
    EXPECT_TRUE(court->IsMarkedOpaque()) << "asking for the mark decodes";
    EXPECT_TRUE(court->IsDecoded());
    const std::uint32_t* pixels = court->GetPixels();
    EXPECT_TRUE(std::all_of(pixels, pixels + 400 * 240, [](std::uint32_t p) { return p == 0xFF336699u; }));
    const auto badge = Decode("badge.png", said);
    ASSERT_NE(badge, nullptr) << said;
    EXPECT_TRUE(badge->IsDecoded());

    // The header holds; the compressed pixel data after it does not.
    std::string bytes = ReadBytes("court.png");
    ASSERT_GT(bytes.size(), 80u);
    for (std::size_t i = 41; i < bytes.size() - 12; ++i) bytes[i] = char(0xA5);
    WriteBytes("broken.png", bytes);
    const auto broken = Decode("broken.png", said);
    ASSERT_NE(broken, nullptr) << said;
    EXPECT_EQ(said, "");
    testing::internal::CaptureStderr();
    const std::uint32_t* none = static_cast<const Bitmap&>(*broken).GetPixels();
    said = testing::internal::GetCapturedStderr();
    // (libpng may say a line of its own before ours.)
    EXPECT_NE(said.find("res: cannot decode " + m_res.File("broken.png") + ": "), std::string::npos) << said;
    EXPECT_TRUE(std::all_of(none, none + 400 * 240, [](std::uint32_t p) { return p == 0u; }));
    EXPECT_FALSE(broken->IsMarkedOpaque());
}
