// SPDX-License-Identifier: Zlib
// OspImage.cpp: the image decoder: PNG by libpng, BMP by SDL, the rest
// (JPEG, GIF) by SDL2_image, loaded only when such a file comes (the page
// links SDL2_image and uses it for all).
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
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <png.h>

#include "platform/OspImagePng.h"
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Osp {
namespace Media {

namespace {

// A decoded picture: straight-alpha 0xAARRGGBB words, row after row.
struct Argb {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
};

// An SDL surface of any format as ARGB words; false with SDL's reason.
bool FromSurface(SDL_Surface* loaded, Argb& out, std::string& reason) {
    // Colour-keyed and palette images come out with their transparency as alpha.
    Osp::Sdl::Surface argb(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) {
        reason = SDL_GetError();
        return false;
    }
    out.width = argb->w;
    out.height = argb->h;
    out.pixels.resize(std::size_t(argb->w) * std::size_t(argb->h));
    SDL_LockSurface(argb.get());
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(out.pixels.data() + std::size_t(y) * argb->w,
                    static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch,
                    std::size_t(argb->w) * sizeof(std::uint32_t));
    SDL_UnlockSurface(argb.get());
    return true;
}

#ifdef __EMSCRIPTEN__
// The page links its own SDL_image, with every codec it has built in.
bool DecodeOther(SDL_RWops* stream, Argb& out, std::string& reason) {
    static const bool started = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), true);
    (void)started;
    Osp::Sdl::Surface loaded(IMG_Load_RW(stream, 1));
    if (!loaded) {
        reason = IMG_GetError();
        return false;
    }
    return FromSurface(loaded.get(), out, reason);
}
#else
// JPEG and GIF, which the game never ships but the framework decodes: by
// SDL_image, opened at the first such file. Debian's SDL_image brings
// libjpeg, libtiff, libwebp and more with it; a game that shows only PNGs
// never maps them.
bool DecodeOther(SDL_RWops* stream, Argb& out, std::string& reason) {
    using Load = SDL_Surface* (*)(SDL_RWops*, int);
    using Init = int (*)(int);
    static const Load load = []() -> Load {
        void* library = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        if (auto init = reinterpret_cast<Init>(dlsym(library, "IMG_Init"))) init(IMG_INIT_JPG);
        return reinterpret_cast<Load>(dlsym(library, "IMG_Load_RW"));
    }();
    if (!load) {
        SDL_RWclose(stream);
        reason = "no decoder for this kind of image (SDL_image, libsdl2-image-2.0-0, cannot be loaded)";
        return false;
    }
    Osp::Sdl::Surface loaded(load(stream, 1));
    if (!loaded) {
        reason = SDL_GetError();
        return false;
    }
    return FromSurface(loaded.get(), out, reason);
}
#endif

// The picture in the open file, by its content: on the desktop a PNG by
// libpng, a BMP by SDL itself, anything else by SDL_image. Closes the file.
bool DecodePixels(std::FILE* file, Argb& out, std::string& reason) {
#ifndef __EMSCRIPTEN__
    unsigned char head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        reason = std::strerror(errno);
        std::fclose(file);
        return false;
    }
    if (got == sizeof head && png_sig_cmp(head, 0, sizeof head) == 0) {
        const bool ok = detail::DecodePng(file, out.pixels, out.width, out.height, reason);
        std::fclose(file);
        return ok;
    }
#endif
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) {
        reason = SDL_GetError();
        std::fclose(file);
        return false;
    }
#ifndef __EMSCRIPTEN__
    if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
        Osp::Sdl::Surface loaded(SDL_LoadBMP_RW(stream, 1));
        if (!loaded) {
            reason = SDL_GetError();
            return false;
        }
        return FromSurface(loaded.get(), out, reason);
    }
#endif
    return DecodeOther(stream, out, reason);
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
    Argb argb;
    std::string reason;
    if (!DecodePixels(file, argb, reason)) {
        Osp::Log::Say("res", "cannot decode %s: %s", hostPath.c_str(), reason.c_str());
        return false;
    }
    if (sized && (argb.width != bitmap.GetWidth() || argb.height != bitmap.GetHeight())) {
        Osp::Log::Say("res", "cannot decode %s: it decodes to %d x %d pixels, not the %d x %d of its header",
                      hostPath.c_str(), argb.width, argb.height, bitmap.GetWidth(), bitmap.GetHeight());
        return false;
    }
    if (!sized && Osp::Base::IsFailed(bitmap.Construct(argb.width, argb.height, format))) {
        Osp::Log::Say("res", "cannot decode %s: empty image", hostPath.c_str());
        return false;
    }
    const bool dropAlpha = format == Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
    std::uint32_t* pixels = bitmap.GetPixels();
    std::memcpy(pixels, argb.pixels.data(), argb.pixels.size() * sizeof(std::uint32_t));
    if (dropAlpha)
        for (std::size_t i = 0; i < argb.pixels.size(); ++i) pixels[i] |= 0xFF000000u;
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
