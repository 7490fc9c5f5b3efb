// SPDX-License-Identifier: Zlib
// OspImage.cpp: the image decoder, on SDL2_image.
//
// Promises: a decoded bitmap holds straight-alpha 0xAARRGGBB pixels (SDL's
// ARGB8888 is that word in native order); asked for the 16-bit format, every
// pixel is made opaque, as the phone's format had no alpha. Failures give
// null and one "res:" line naming the host file. A file whose header
// declares a picture larger than the limits is refused before decoding. A
// large PNG is decoded when its pixels are first wanted (a court when it is
// first drawn); a failure then is said the same way, and it stays
// transparent.
#include "platform/OspHost.h"
#include "platform/OspImageHeader.h"
#include "platform/OspIoFile.h"
#include "platform/OspLog.h"
#include "platform/OspMedia.h"
#include "platform/SdlHandles.h"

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

namespace {

// PNGs of at least this many pixels (the courts, 400 x 240) are decoded
// when first drawn, not when loaded: of the four courts one is shown, and
// the others take their memory and start-up time only if the player picks
// them. Their headers are checked at load all the same.
constexpr long long kDeferredPixels = 256LL * 256LL;

// Decodes the open file, whose header was checked, into the bitmap, which
// has the size its header declared (sized) or is made here; false with the
// reason said. Closes the file.
bool DecodeInto(std::FILE* file, const std::string& hostPath, Osp::Graphics::BitmapPixelFormat format,
                Osp::Graphics::Bitmap& bitmap, bool sized) {
    StartCodecs();
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) std::fclose(file);
    Osp::Sdl::Surface loaded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!loaded) {
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), IMG_GetError());
        return false;
    }
    // Colour-keyed and palette images come out with their transparency as alpha.
    Osp::Sdl::Surface argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) {
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), SDL_GetError());
        return false;
    }
    if (sized && (argb->w != bitmap.GetWidth() || argb->h != bitmap.GetHeight())) {
        Osp::Log::Say("res", "cannot decode %s: it decodes to %d x %d pixels, not the %d x %d of its header",
                      hostPath.c_str(), argb->w, argb->h, bitmap.GetWidth(), bitmap.GetHeight());
        return false;
    }
    if (!sized && Osp::Base::IsFailed(bitmap.Construct(argb->w, argb->h, format))) {
        Osp::Log::Say("res", "cannot decode %s: empty image", hostPath.c_str());
        return false;
    }
    const bool dropAlpha = format == Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
    std::uint32_t* pixels = bitmap.GetPixels();
    SDL_LockSurface(argb.get());
    for (int y = 0; y < argb->h; ++y) {
        const auto* src = static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch;
        std::uint32_t* dst = pixels + std::size_t(y) * argb->w;
        std::memcpy(dst, src, std::size_t(argb->w) * sizeof(std::uint32_t));
        if (dropAlpha)
            for (int x = 0; x < argb->w; ++x) dst[x] |= 0xFF000000u;
    }
    SDL_UnlockSurface(argb.get());
    bitmap.MarkIfOpaque();
    return true;
}

// Opens the file and checks its header; null with the reason said. The
// header is checked and the pixels decoded from one opened file, so that
// what was checked is what is decoded.
std::FILE* OpenChecked(const std::string& hostPath, detail::ImageShape* shape) {
    std::string refused;
    std::FILE* file = Osp::Io::OpenRegularFileN(hostPath, refused);
    if (!file) {
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), refused.c_str());
        return nullptr;
    }
    if (!detail::CheckImageStream(file, refused, shape) || std::fseek(file, 0, SEEK_SET) != 0) {
        if (refused.empty()) refused = std::strerror(errno);
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), refused.c_str());
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace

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
    detail::ImageShape shape;
    std::FILE* file = OpenChecked(hostPath, &shape);
    if (!file) return nullptr;
    auto bitmap = std::make_unique<Osp::Graphics::Bitmap>();
    if (shape.png && shape.width * shape.height >= kDeferredPixels) {
        // Opened and checked again when decoded: the file may have changed.
        std::fclose(file);
        bitmap->ConstructDeferred(int(shape.width), int(shape.height), format,
                                  [hostPath, format](Osp::Graphics::Bitmap& b) {
                                      std::FILE* again = OpenChecked(hostPath, nullptr);
                                      return again && DecodeInto(again, hostPath, format, b, true);
                                  });
        return bitmap.release();
    }
    if (!DecodeInto(file, hostPath, format, *bitmap, false)) return nullptr;
    return bitmap.release();
}

}  // namespace Media
}  // namespace Osp
