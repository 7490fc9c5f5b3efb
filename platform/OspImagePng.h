// SPDX-License-Identifier: Zlib
// OspImagePng.h: PNG files read and written with libpng itself (internal to
// the platform and its hosts). The desktop decodes every picture the game
// ships this way, so that SDL_image, and the JPEG, TIFF and WebP libraries
// Debian's build of it loads with it, are not in the process at all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Osp {
namespace Media {
namespace detail {

// Decodes the PNG read from `file` (from its current position) into
// straight-alpha 0xAARRGGBB words, row after row: palettes, grey, 16-bit
// samples and tRNS transparency come out as 8-bit ARGB, with no gamma
// applied (the picture's bytes as they are stored). A picture wider or
// taller than the limits is refused. False with libpng's reason.
bool DecodePng(std::FILE* file, std::vector<std::uint32_t>& pixels, int& width, int& height, std::string& reason);

// Writes 0xAARRGGBB pixels as an 8-bit RGBA PNG through `write`, which
// returns false when the bytes could not go out. False with the reason.
using PngWrite = bool (*)(void* context, const void* data, std::size_t size);
bool EncodePng(const std::uint32_t* pixels, int width, int height, PngWrite write, void* context,
               std::string& reason);

}  // namespace detail
}  // namespace Media
}  // namespace Osp
