// SPDX-License-Identifier: Zlib
// OspImagePng.cpp: PNG through libpng's own interface.
//
// libpng reports errors by longjmp out of its calls, so everything a jump
// could skip lives outside the setjmp frames here: the vectors belong to the
// callers, and the functions that call setjmp hold only plain values.
#include "platform/OspImagePng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/OspImageHeader.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BGRA bytes are the 0xAARRGGBB word only on little-endian machines");

namespace Osp {
namespace Media {
namespace detail {
namespace {

// libpng's messages, kept for the caller's one line instead of printed.
struct Failure {
    char text[256] = "";
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(failure->text, sizeof failure->text, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Writer {
    PngWrite write;
    void* context;
    bool failed;
};

void OnWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    if (!w->failed && !w->write(w->context, data, size)) w->failed = true;
}

void OnFlush(png_structp) {}

// The setjmp frame of the decoder: only plain values and pointers to the
// caller's objects.
bool Read(png_structp png, png_infop info, std::FILE* file, std::vector<std::uint32_t>& pixels,
          std::vector<png_bytep>& rows, int& width, int& height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_user_limits(png, png_uint_32(kMaxImageSide), png_uint_32(kMaxImageSide));
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    // Every kind of PNG to 8-bit BGRA in memory, which is the 0xAARRGGBB
    // word on this little-endian machine: palettes and small grey depths
    // expanded, tRNS made alpha, 16-bit samples cut to their high byte,
    // grey spread to RGB, opaque pictures given alpha 0xFF.
    png_set_expand(png);
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(w) * 4) png_error(png, "unexpected row layout");
    pixels.assign(std::size_t(w) * h, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data() + std::size_t(y) * w);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    width = int(w);
    height = int(h);
    return true;
}

bool Write(png_structp png, png_infop info, Writer& writer, const std::uint32_t* pixels, int width, int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &writer, OnWrite, OnFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + std::size_t(y) * std::size_t(width)));
    png_write_end(png, nullptr);
    return !writer.failed;
}

}  // namespace

bool DecodePng(std::FILE* file, std::vector<std::uint32_t>& pixels, int& width, int& height, std::string& reason) {
    Failure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        if (png) png_destroy_read_struct(&png, nullptr, nullptr);
        reason = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows;
    const bool ok = Read(png, info, file, pixels, rows, width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        pixels.clear();
        reason = failure.text[0] ? failure.text : "libpng failed";
    }
    return ok;
}

bool EncodePng(const std::uint32_t* pixels, int width, int height, PngWrite write, void* context,
               std::string& reason) {
    Failure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        if (png) png_destroy_write_struct(&png, nullptr);
        reason = "out of memory";
        return false;
    }
    Writer writer{write, context, false};
    const bool ok = Write(png, info, writer, pixels, width, height);
    png_destroy_write_struct(&png, &info);
    if (!ok) reason = writer.failed ? "the file could not be written" : (failure.text[0] ? failure.text : "libpng failed");
    return ok;
}

}  // namespace detail
}  // namespace Media
}  // namespace Osp
