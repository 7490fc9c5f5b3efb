// SPDX-License-Identifier: Zlib
// bitmap.cpp: offscreen bitmaps: a malloc'ed block of 8- or 16-bit pixels
// with a position, copied between bitmaps, drawn into memory frame buffers,
// scrolled sideways with wrap-around, and raw blocks flipped upside down.
//
// Nothing here clips: every rectangle and position must lie inside the
// bitmaps and buffers it touches.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "spritelib.h"
#include "spritelib_internal.h"

namespace {

using spritelib_detail::Pixel_At;

std::size_t Pixel_Bytes(const BITMAP_IMAGE_TYP* image) {
    return static_cast<std::size_t>(image->bitsPerPixel >> 3);
}

// Start of pixel (x, y) inside a bitmap whose rows are `width` pixels.
unsigned char* Bitmap_Pixel(BITMAP_IMAGE_TYP* image, long long x, long long y, std::size_t bytes) {
    return image->pixels + static_cast<std::size_t>(y * image->width + x) * bytes;
}

template <typename Pixel>
int Draw(BITMAP_IMAGE_TYP* image, unsigned char* buffer, int pitch, int transparent) {
    if (!image || !(image->flags & BITMAP_FLAG_DRAWABLE)) return 0;
    const Pixel* source = reinterpret_cast<const Pixel*>(image->pixels);
    for (int r = 0; r < image->height; ++r, source += image->width) {
        Pixel* dest = Pixel_At<Pixel>(buffer, pitch, image->x, static_cast<long long>(image->y) + r);
        if (!transparent) {
            std::memcpy(dest, source, static_cast<std::size_t>(image->width) * sizeof(Pixel));
            continue;
        }
        for (int c = 0; c < image->width; ++c)
            if (source[c] != 0) dest[c] = source[c];  // colour 0 lets the buffer show through
    }
    return 1;
}

}  // namespace

int Create_Bitmap(BITMAP_IMAGE_TYP* image, int x, int y, int width, int height,
                  int bitsPerPixel) {
    if (!image) return 0;
    const long long bytes =
        static_cast<long long>(width) * height * static_cast<long long>(bitsPerPixel >> 3);
    // A negative size, or one beyond byteCount's range, is a block that
    // cannot be had, like one the allocator refuses.
    const bool sizeOk = width >= 0 && height >= 0 && bitsPerPixel >= 0 && bytes <= INT_MAX;
    image->pixels = sizeOk ? static_cast<unsigned char*>(
                                 spritelib_detail::Lib_Malloc(static_cast<std::size_t>(bytes)))
                           : nullptr;
    // A zero-sized block is valid, whatever malloc(0) gives.
    if (!image->pixels && !(sizeOk && bytes == 0)) return 0;
    image->state = 1;
    image->flags = 0;
    image->x = x;
    image->y = y;
    image->width = width;
    image->height = height;
    image->bitsPerPixel = bitsPerPixel;
    image->byteCount = static_cast<int>(bytes);
    if (bytes > 0) std::memset(image->pixels, 0, static_cast<std::size_t>(bytes));
    return 1;
}

int Destroy_Bitmap(BITMAP_IMAGE_TYP* image) {
    if (!image || !image->pixels) return 0;
    std::free(image->pixels);
    std::memset(image, 0, sizeof *image);
    return 1;
}

int Copy_Bitmap(BITMAP_IMAGE_TYP* dest, int destX, int destY, BITMAP_IMAGE_TYP* source,
                int sourceX, int sourceY, int width, int height) {
    if (!dest || !source) return 0;
    const std::size_t bytes = Pixel_Bytes(source);
    for (int r = 0; r < height; ++r) {
        // memmove: a bitmap may be copied onto an overlapping part of itself.
        std::memmove(Bitmap_Pixel(dest, destX, static_cast<long long>(destY) + r, bytes),
                     Bitmap_Pixel(source, sourceX, static_cast<long long>(sourceY) + r, bytes),
                     static_cast<std::size_t>(width) * bytes);
    }
    return 1;
}

int Draw_Bitmap(BITMAP_IMAGE_TYP* image, unsigned char* buffer, int pitch, int transparent) {
    return Draw<std::uint8_t>(image, buffer, pitch, transparent);
}

int Draw_Bitmap16(BITMAP_IMAGE_TYP* image, unsigned char* buffer, int pitch, int transparent) {
    return Draw<std::uint16_t>(image, buffer, pitch, transparent);
}

int Scroll_Bitmap(BITMAP_IMAGE_TYP* image, int dx, int dy) {
    if (!image || (dx == 0 && dy == 0)) return 0;
    // Only horizontal scrolling exists; an empty bitmap has nothing to move.
    if (dx == 0 || image->width <= 0) return 1;
    const int shift = dx % image->width;  // the sign of dx
    if (shift == 0) return 1;             // a whole number of turns
    const int wrapped = shift > 0 ? shift : -shift;
    const int kept = image->width - wrapped;
    // The columns that wrap round are saved first: at the right for a scroll
    // to the right, at the left for a scroll to the left.
    const int savedFrom = shift > 0 ? kept : 0;
    const int restoredTo = shift > 0 ? 0 : kept;
    BITMAP_IMAGE_TYP saved;
    if (!Create_Bitmap(&saved, 0, 0, wrapped, image->height, image->bitsPerPixel)) return 0;
    Copy_Bitmap(&saved, 0, 0, image, savedFrom, 0, wrapped, image->height);
    const std::size_t bytes = Pixel_Bytes(image);
    for (int r = 0; r < image->height; ++r) {
        unsigned char* row = Bitmap_Pixel(image, 0, r, bytes);
        if (shift > 0) {
            std::memmove(row + wrapped * bytes, row, static_cast<std::size_t>(kept) * bytes);
        } else {
            std::memmove(row, row + wrapped * bytes, static_cast<std::size_t>(kept) * bytes);
        }
    }
    Copy_Bitmap(image, restoredTo, 0, &saved, 0, 0, wrapped, image->height);
    Destroy_Bitmap(&saved);
    return 1;
}

int Flip_Bitmap(unsigned char* pixels, int bytesPerLine, int height) {
    if (bytesPerLine < 0 || height < 0) return 0;
    const std::size_t line = static_cast<std::size_t>(bytesPerLine);
    const std::size_t total = line * static_cast<std::size_t>(height);
    if (total == 0) return 1;
    unsigned char* copy = static_cast<unsigned char*>(spritelib_detail::Lib_Malloc(total));
    if (!copy) return 0;
    std::memcpy(copy, pixels, total);
    for (int i = 0; i < height; ++i)
        std::memcpy(pixels + static_cast<std::size_t>(height - 1 - i) * line, copy + i * line, line);
    std::free(copy);
    return 1;
}
