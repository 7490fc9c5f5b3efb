// SPDX-License-Identifier: Zlib
// HostPresenter.cpp: the picture into the window surface.
#include "HostPresenter.h"

#include "OspLog.h"

namespace Osp {
namespace Host {

void Presenter::SetScale(ScaleMode mode) {
    // Another mode can make the picture smaller, and the old one's pixels would then stay visible
    // around it.
    m_scale = mode;
    m_barsStale = true;
}

Viewport Presenter::Placed() const {
    int w = 0, h = 0;
    // Without a window the size stays 0 x 0, for which PlacePicture still returns a viewport that
    // ToPicture can divide by.
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    return PlacePicture(m_scale, w, h);
}

Osp::Graphics::Point Presenter::ToPicture(int windowX, int windowY) const {
    return WindowToPicture(Placed(), windowX, windowY);
}

SDL_Surface* Presenter::Scratch(int width, int height) {
    // Reused until the size changes. Creation can fail, so the result may be null.
    if (!m_scratch || m_scratch->w != width || m_scratch->h != height)
        m_scratch.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    return m_scratch.get();
}

void Presenter::Show(const std::uint32_t* picture) {
    if (!m_window) return;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface) {
        Osp::Log::SayOnce("window surface", "video", "cannot draw in the window (%s)", SDL_GetError());
        return;
    }
    const SDL_PixelFormat* f = surface->format;
    // The scalers write 0xAARRGGBB words, so they can draw straight into the surface only with
    // this layout.
    const bool direct =
        f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0x00FF00u && f->Bmask == 0x0000FFu;
    SDL_Surface* target = direct ? surface : Scratch(surface->w, surface->h);
    if (!target) return;
    const Viewport v = PlacePicture(m_scale, target->w, target->h);
    // A window too small for the smallest viewport would have the scalers write outside the
    // surface.
    if (v.x < 0 || v.y < 0 || v.x + v.width > target->w || v.y + v.height > target->h) return;
    const bool bars = m_barsStale || surface != m_lastSurface || v.x != m_lastViewport.x ||
                      v.y != m_lastViewport.y || v.width != m_lastViewport.width ||
                      v.height != m_lastViewport.height;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    auto* pixels = static_cast<std::uint32_t*>(target->pixels);
    // SDL gives the pitch in bytes, the scalers count in pixels.
    const int pitch = target->pitch / 4;
    // The blit below copies the whole scratch surface, bars included, so they must be valid there
    // in every frame.
    if (bars || !direct) ClearOutside(pixels, target->w, target->h, pitch, v);
    m_scaler.Draw(m_scale, picture, pixels, pitch, v);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (!direct) SDL_BlitSurface(target, nullptr, surface, nullptr);
    const SDL_Rect rect{v.x, v.y, v.width, v.height};
    if (bars ? SDL_UpdateWindowSurface(m_window) : SDL_UpdateWindowSurfaceRects(m_window, &rect, 1))
        return;  // failed: the bars are drawn again next time
    m_barsStale = false;
    // Kept only for comparison and not dereferenced, since SDL may have replaced the surface by
    // then.
    m_lastSurface = surface;
    m_lastViewport = v;
}

}  // namespace Host
}  // namespace Osp
