// SPDX-License-Identifier: Zlib
// The desktop reads and writes PNG with libpng itself: every picture comes
// out as SDL2_image (and SDL's conversion to ARGB) made it, and a written
// file has the bytes SDL2_image wrote.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/OspImagePng.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Media::detail::DecodePng;
using Osp::Media::detail::EncodePng;

// A picture as 0xAARRGGBB values with rows packed end to end, so pixel (x, y) is at y * width + x.
// The default is an empty 0 by 0 picture, which both loaders below return when they cannot open
// the file.
struct Argb {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
};

// EXPECT is used here because gtest's ASSERT macros need a void function. The early return keeps a
// null FILE away from DecodePng, and the file stays this function's to close, whether decoding
// succeeded or not.
Argb OursOf(const std::string& path) {
    Argb out;
    std::string why;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (!f) return out;
    EXPECT_TRUE(DecodePng(f, out.pixels, out.width, out.height, why)) << why;
    std::fclose(f);
    return out;
}

// IMG_Load picks a surface format to suit the file, so the result is converted to ARGB8888 before
// its pixels can be compared as 32-bit numbers with ours.
Argb SdlImageOf(const std::string& path) {
    Argb out;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    EXPECT_NE(loaded, nullptr) << IMG_GetError();
    if (!loaded) return out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    out.width = argb->w;
    out.height = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        // SDL rows lie pitch bytes apart, which may be more than 4 * w. The step is therefore
        // taken in bytes, and only w pixels of the row are copied, which drops any padding.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                 std::size_t(y) * argb->pitch);
        out.pixels.insert(out.pixels.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return out;
}

void ExpectSame(const Argb& ours, const Argb& theirs) {
    EXPECT_EQ(ours.width, theirs.width);
    EXPECT_EQ(ours.height, theirs.height);
    // The loop below indexes both vectors by our size, so unequal sizes have to stop here. Two
    // empty pictures pass, but then the loader that failed has already marked the test as failed.
    ASSERT_EQ(ours.pixels.size(), theirs.pixels.size());
    for (std::size_t i = 0; i < ours.pixels.size(); ++i)
        if (ours.pixels[i] != theirs.pixels[i]) {
            ADD_FAILURE() << "pixel " << i << ": " << std::hex << ours.pixels[i] << " against " << theirs.pixels[i];
            // One differing pixel is enough to report; going on could print a message for
            // thousands of them.
            return;
        }
}

// A small PNG of the given kind, written by libpng, with a pattern that
// uses every sample value the depth has room for.
void WriteKind(const std::string& path, int colorType, int depth, bool interlaced, bool transparency) {
    // 13 is no multiple of 8, so the packed depths end in a partly used byte: at depth 1 a row is
    // 13 bits in 2 bytes, with 3 bits left over.
    const int w = 13, h = 7;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The number of palette entries: 4 at depth 2, 256 at depth 8. A full palette means that
    // whatever index the byte pattern below produces has an entry.
    const int levels = 1 << std::min(depth, 8);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(static_cast<std::size_t>(levels));
        // The casts wrap modulo 256, which scatters the colours: entry 7 gets red 259 - 256 = 3,
        // green 178 and blue 637 - 512 = 125.
        for (int i = 0; i < levels; ++i)
            palette[std::size_t(i)] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 91)};
        png_set_PLTE(png, info, palette.data(), levels);
        if (transparency) {
            std::vector<png_byte> alpha(static_cast<std::size_t>(levels));
            // An even ramp from clear to opaque. With 256 entries, entry i simply gets alpha i, so
            // partial alpha is tested as well as 0 and 255.
            for (int i = 0; i < levels; ++i) alpha[std::size_t(i)] = png_byte(i * 255 / (levels - 1));
            png_set_tRNS(png, info, alpha.data(), levels, nullptr);
        }
    } else if (transparency) {
        png_color_16 key{};
        // libpng reads gray for grey pictures and the other three for RGB, so filling them all
        // serves both kinds.
        key.red = key.green = key.blue = key.gray = png_uint_16(1);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_byte> image(rowBytes * h);
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y) {
        rows[std::size_t(y)] = image.data() + std::size_t(y) * rowBytes;
        // The pattern fills bytes, not samples, so the two halves of a 16-bit sample differ:
        // grey16 starts with bytes 1 and 30, the sample 0x011E. The first byte of the picture
        // equals the channel count.
        for (std::size_t b = 0; b < rowBytes; ++b) rows[std::size_t(y)][b] = png_byte((y * 53 + int(b) * 29 + channels) & 0xFF);
    }
    // This call makes the Adam7 passes itself when interlacing is on, going over the rows
    // repeatedly, which is why the whole image is built first.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The writer callback for EncodePng: out is the std::string given as its user pointer, and true
// means the bytes were taken.
bool AppendTo(void* out, const void* data, std::size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return true;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(PngTest, TheGamesPicturesDecodeToSdlImagesPixels) {
    int count = 0;
    for (const char* folder : {TARVIK_TEST_RES, TARVIK_TEST_SOURCE_DIR "/dist/icons"})
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".png") continue;
            SCOPED_TRACE(entry.path().string());
            ExpectSame(OursOf(entry.path().string()), SdlImageOf(entry.path().string()));
            ++count;
        }
    // Guards against a pass that compared next to nothing because the folders held no pictures.
    EXPECT_GE(count, 20);
}

TEST(PngTest, EveryKindOfPngDecodesToSdlImagesPixels) {
    tarvik_test::TempDir dir;
    const struct {
        const char* name;
        int type, depth;
        bool interlaced, transparency;
    } kinds[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},     {"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, true, false},      {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey8key", PNG_COLOR_TYPE_GRAY, 8, false, true},   {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},       {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"rgb8key", PNG_COLOR_TYPE_RGB, 8, true, true},      {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false}, {"palette8", PNG_COLOR_TYPE_PALETTE, 8, true, false},
        {"palette8alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = dir.File(std::string(k.name) + ".png");
        WriteKind(path, k.type, k.depth, k.interlaced, k.transparency);
        if (std::string(k.name) != "grey8key") {
            ExpectSame(OursOf(path), SdlImageOf(path));
            continue;
        }
        // SDL_image 2.6 gets 8-bit grey with a transparent key wrong (an
        // opaque 0xFF000008 for the keyed first pixel, grey 1): libpng's
        // answer is the PNG rule, the grey as RGB and the key's pixels clear.
        Argb rule;
        rule.width = 13;
        rule.height = 7;
        for (int y = 0; y < rule.height; ++y)
            for (int x = 0; x < rule.width; ++x) {
                // Repeats WriteKind's pattern for one channel and one byte per pixel, so the two
                // must change together. Pixel (0, 0) is grey 1, the key, and becomes 0x00010101;
                // pixel (1, 0) is grey 30 and becomes 0xFF1E1E1E.
                const std::uint32_t grey = std::uint32_t(y * 53 + x * 29 + 1) & 0xFFu;
                rule.pixels.push_back((grey == 1 ? 0u : 0xFF000000u) | grey << 16 | grey << 8 | grey);
            }
        ExpectSame(OursOf(path), rule);
    }
}

TEST(PngTest, AWrittenPictureHasTheBytesSdlImageWrote) {
    tarvik_test::TempDir dir;
    for (const char* name : {"background1.png", "ball.png", "timeup.png"}) {
        SCOPED_TRACE(name);
        const Argb picture = OursOf(std::string(TARVIK_TEST_RES) + "/" + name);
        std::string ours, why;
        ASSERT_TRUE(EncodePng(picture.pixels.data(), picture.width, picture.height, AppendTo, &ours, why)) << why;
        // The surface borrows the picture's pixels without copying, so the picture must outlive
        // it; SDL_FreeSurface leaves them alone.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.pixels.data()),
                                                            picture.width, picture.height, 32, picture.width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        ASSERT_EQ(IMG_SavePNG(s, dir.File(name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        // Equal bytes take the same chunks, filters and compression, not just equal pixels. A
        // plain comparison also keeps two binary files out of the failure message.
        EXPECT_TRUE(ours == ReadAll(dir.File(name))) << "the files differ";
    }
}

TEST(PngTest, ABrokenBodyOrAWriterThatFailsIsRefusedWithAReason) {
    tarvik_test::TempDir dir;
    std::string png = ReadAll(std::string(TARVIK_TEST_RES) + "/ball.png");
    // The front half still has the PNG signature, so the refusal comes from what is missing
    // further on.
    png.resize(png.size() / 2);
    // The temporary stream closes at the end of this statement, so the cut file is complete on
    // disk before it is opened below.
    std::ofstream(dir.File("cut.png"), std::ios::binary) << png;
    Argb out;
    std::string why;
    std::FILE* f = std::fopen(dir.File("cut.png").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(DecodePng(f, out.pixels, out.width, out.height, why));
    std::fclose(f);
    EXPECT_FALSE(why.empty());
    // A failed decode must not hand back the rows it had managed to read.
    EXPECT_TRUE(out.pixels.empty());

    const std::uint32_t pixel = 0xFF102030u;
    std::string ignored;
    // Without this the first failure's reason could pass for the second's.
    why.clear();
    EXPECT_FALSE(EncodePng(&pixel, 1, 1, [](void*, const void*, std::size_t) { return false; }, &ignored, why));
    EXPECT_EQ(why, "the file could not be written");
}
