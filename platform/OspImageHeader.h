// SPDX-License-Identifier: Zlib
// OspImageHeader.h: the size an image file declares, read from its header
// before anything is decoded. A few kilobytes of PNG can declare a picture
// of gigabytes, and the decoder would allocate it (or crash trying); the
// decoder is only handed files whose declared size is within the limits.
// Internal to the platform's image decoding.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace Osp {
namespace Media {
namespace detail {

// Nothing the game draws comes near: its screen is 400 x 240.
constexpr long long kMaxImageSide = 4096;
// What the decoded picture may take, 4 bytes a pixel.
constexpr long long kMaxDecodedBytes = 64LL << 20;

// Checks the header of the file at hostPath (PNG, JPEG, BMP or GIF, by
// content): true when its declared width and height are each 1 ..
// kMaxImageSide and the pixels fit in kMaxDecodedBytes; otherwise false with
// the reason (too large, a kind whose size cannot be read, a header cut
// short, the file unreadable).
// A GIF is checked frame by frame: its screen and every image descriptor,
// which is what the decoder allocates from, whatever the screen says, and
// each frame's LZW stream, whose codes the decoder follows through its table
// (refused: "the pixel data of GIF frame N is broken").
// shape, when given, receives the declared size and whether it is a PNG.
struct ImageShape {
    long long width = 0;
    long long height = 0;
    bool png = false;
};
bool CheckImageHeader(const std::string& hostPath, std::string& reason, ImageShape* shape = nullptr);
// The same on an open stream, read from its start (fuzzing reads memory).
bool CheckImageStream(std::FILE* file, std::string& reason, ImageShape* shape = nullptr);

}  // namespace detail
}  // namespace Media
}  // namespace Osp
