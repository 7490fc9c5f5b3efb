// SPDX-License-Identifier: Zlib
// fuzz_image: the image-header check on libFuzzer's inputs, and the decoder
// behind it. Whatever the check lets through is decoded (as the game's loader
// would) and must come out within the limits; a decoder that allocates more
// than the header declared shows as an allocation past -malloc_limit_mb.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/OspImageHeader.h"
#include "platform/OspImagePng.h"

using Osp::Media::detail::kMaxImageSide;

// SDL keeps its error text in a buffer it makes on the first error and never
// frees: that is SDL's, once per process, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\nleak:libSDL2_image"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    std::string reason;
    const bool accepted = Osp::Media::detail::CheckImageStream(stream, reason);
    std::fclose(stream);
    if (!accepted) {
        if (reason.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
    if (surface && (surface->w > kMaxImageSide || surface->h > kMaxImageSide)) std::abort();
    SDL_FreeSurface(surface);
    // The desktop decodes PNGs with libpng itself: the same limits, and a
    // picture exactly as large as it says.
    if (std::FILE* png = fmemopen(const_cast<std::uint8_t*>(data), size, "rb")) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        if (Osp::Media::detail::DecodePng(png, pixels, width, height, reason) &&
            (width > kMaxImageSide || height > kMaxImageSide || pixels.size() != std::size_t(width) * height))
            std::abort();
        std::fclose(png);
    }
    return 0;
}
