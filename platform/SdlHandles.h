// SPDX-License-Identifier: Zlib
// SdlHandles.h: SDL's handles as owners that free themselves, so that no
// close order has to be remembered: a member declared after another is
// destroyed before it (a texture before its renderer, a renderer before its
// window).
#pragma once

#include <SDL.h>

#include <memory>

namespace Osp {
namespace Sdl {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

using Window = std::unique_ptr<SDL_Window, WindowDeleter>;
using Renderer = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace Sdl
}  // namespace Osp
