// SPDX-License-Identifier: Zlib
// HostPng.cpp: a picture as a PNG file, written through an OutputFile so
// that a full disk or a failed rename leaves no half file.
#include "host/HostPng.h"

#include "platform/OspIoFile.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <SDL_image.h>

#include "platform/SdlHandles.h"
#else
#include "platform/OspImagePng.h"
#endif

namespace Osp {
namespace Host {
namespace {

#ifdef __EMSCRIPTEN__
// An SDL stream that only writes, into an OutputFile, so that the encoder's
// every byte goes through its checks. It tells its position (what was
// written), and cannot seek or read.
Sint64 StreamSize(SDL_RWops*) { return -1; }
Sint64 StreamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    if (offset == 0 && whence == RW_SEEK_CUR) return *static_cast<Sint64*>(rw->hidden.unknown.data2);
    return SDL_SetError("the output cannot seek");
}
size_t StreamRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t StreamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<Osp::Io::OutputFile*>(rw->hidden.unknown.data1);
    if (!out->Write(data, size * count)) return 0;
    *static_cast<Sint64*>(rw->hidden.unknown.data2) += Sint64(size * count);
    return count;
}
int StreamClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

// The page has no libpng of its own: its SDL2_image writes the file.
bool SavePng(const std::string& path, const std::uint32_t* pixels, int width, int height, std::string& reason) {
    // SDL only reads the pixels here; the surface does not own them.
    Osp::Sdl::Surface surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height,
                                                                32, width * 4, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        reason = SDL_GetError();
        return false;
    }
    Osp::Io::OutputFile out;
    if (!out.Open(path, Osp::Io::Links::Follow, reason)) return false;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        reason = SDL_GetError();
        return false;
    }
    Sint64 written = 0;
    rw->size = StreamSize;
    rw->seek = StreamSeek;
    rw->read = StreamRead;
    rw->write = StreamWrite;
    rw->close = StreamClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->hidden.unknown.data2 = &written;
    // The stream is closed (freed) by the call, whatever its outcome.
    if (IMG_SavePNG_RW(surface.get(), rw, 1) != 0 && !out.Failed()) {
        reason = SDL_GetError();
        return false;
    }
    return out.Commit(reason);
}
#else
bool WriteOut(void* out, const void* data, std::size_t size) {
    return static_cast<Osp::Io::OutputFile*>(out)->Write(data, size);
}

}  // namespace

// libpng itself, as the desktop decodes: the same bytes SDL2_image wrote,
// without SDL2_image in the process.
bool SavePng(const std::string& path, const std::uint32_t* pixels, int width, int height, std::string& reason) {
    Osp::Io::OutputFile out;
    if (!out.Open(path, Osp::Io::Links::Follow, reason)) return false;
    if (!Osp::Media::detail::EncodePng(pixels, width, height, WriteOut, &out, reason) && !out.Failed())
        return false;
    return out.Commit(reason);
}
#endif

}  // namespace Host
}  // namespace Osp
