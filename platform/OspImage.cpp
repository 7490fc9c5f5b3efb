// SPDX-License-Identifier: Zlib
// OspImage.cpp: the image decoder, on SDL2_image.
//
// Promises: a decoded bitmap holds straight-alpha 0xAARRGGBB pixels (SDL's
// ARGB8888 is that word in native order); asked for the 16-bit format, every
// pixel is made opaque, as the phone's format had no alpha. Failures give
// null and one "res:" line naming the host file. A file whose header
// declares a picture larger than the limits is refused before decoding.
#include "OspHost.h"
#include "OspImageHeader.h"
#include "OspIoFile.h"
#include "OspLog.h"
#include "OspMedia.h"
#include "SdlHandles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Osp {
namespace Media {

namespace {

// PNG and JPEG need their codecs started; a codec that fails to start only
// shows up later as a decode failure of such a file, which is reported there.
void StartCodecs() {
    static bool started = false;
    if (started) return;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    started = true;
}

}  // namespace

result Image::Construct() { return Osp::Base::E_SUCCESS; }

Osp::Graphics::Bitmap* Image::DecodeN(const Osp::Base::String& path,
                                      Osp::Graphics::BitmapPixelFormat format) const {
    std::string hostPath;
    if (!Osp::Host::ResolvePath(path, hostPath)) {
        Osp::Log::Say("res", "refused path %s", path.ToUtf8().c_str());
        return nullptr;
    }
    if (format != Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565 && format != Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888) {
        Osp::Log::Say("res", "cannot decode %s: unsupported pixel format %d", hostPath.c_str(), int(format));
        return nullptr;
    }
    std::string refused;
    // The header is checked and the pixels decoded from one opened file, so
    // that what was checked is what is decoded.
    std::FILE* file = Osp::Io::OpenRegularFileN(hostPath, refused);
    if (!file) {
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), refused.c_str());
        return nullptr;
    }
    if (!detail::CheckImageStream(file, refused) || std::fseek(file, 0, SEEK_SET) != 0) {
        if (refused.empty()) refused = std::strerror(errno);
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), refused.c_str());
        std::fclose(file);
        return nullptr;
    }
    StartCodecs();
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) std::fclose(file);
    Osp::Sdl::Surface loaded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!loaded) {
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), IMG_GetError());
        return nullptr;
    }
    // Colour-keyed and palette images come out with their transparency as alpha.
    Osp::Sdl::Surface argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) {
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), SDL_GetError());
        return nullptr;
    }

    auto* bitmap = new Osp::Graphics::Bitmap();
    if (Osp::Base::IsFailed(bitmap->Construct(argb->w, argb->h, format))) {
        Osp::Log::Say("res", "cannot decode %s: empty image", hostPath.c_str());
        delete bitmap;
        return nullptr;
    }
    const bool dropAlpha = format == Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
    SDL_LockSurface(argb.get());
    for (int y = 0; y < argb->h; ++y) {
        const auto* src = static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch;
        std::uint32_t* dst = bitmap->GetPixels() + std::size_t(y) * argb->w;
        std::memcpy(dst, src, std::size_t(argb->w) * sizeof(std::uint32_t));
        if (dropAlpha)
            for (int x = 0; x < argb->w; ++x) dst[x] |= 0xFF000000u;
    }
    SDL_UnlockSurface(argb.get());
    bitmap->MarkIfOpaque();
    return bitmap;
}

}  // namespace Media
}  // namespace Osp
