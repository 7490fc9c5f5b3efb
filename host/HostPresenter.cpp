// SPDX-License-Identifier: Zlib
// HostPresenter.cpp: the picture into the window surface.
#include "host/HostPresenter.h"

#include "platform/OspLog.h"

#include <cstring>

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

void Presenter::Show(const std::uint32_t* picture, const Decoration* decoration) {
    // The copy follows every picture, shown or not: the next one is compared
    // with it, and a picture that could not go to the screen is sent whole
    // next time (m_barsStale).
    // The canvases' memory of the surface tells what can have changed since
    // this presenter last took it, so that only that is compared; it holds
    // only while nothing else was shown in between.
    const bool hinted = picture != m_shown.Bare() &&
                        Osp::Graphics::SurfaceMemory::TakeChanged(this, picture, m_maybeChanged.rows,
                                                                  m_maybeChanged.blockWidth) &&
                        picture == m_lastPicture;
    m_lastPicture = picture;
    const std::uint32_t* source = m_shown.Take(picture, decoration, m_changed, hinted ? &m_maybeChanged : nullptr);
    m_sent.clear();
    if (!m_window) return;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface) {
        m_barsStale = true;
        Osp::Log::SayOnce("window surface", "video", "cannot draw in the window (%s)", SDL_GetError());
        return;
    }
    const SDL_PixelFormat* f = surface->format;
    const bool direct =
        f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0x00FF00u && f->Bmask == 0x0000FFu;
    SDL_Surface* target = direct ? surface : Scratch(surface->w, surface->h);
    if (!target) return;
    const Viewport v = PlacePicture(m_scale, target->w, target->h);
    if (v.x < 0 || v.y < 0 || v.x + v.width > target->w || v.y + v.height > target->h) return;
    const bool whole = m_barsStale || !direct || surface != m_lastSurface || v.x != m_lastViewport.x ||
                       v.y != m_lastViewport.y || v.width != m_lastViewport.width ||
                       v.height != m_lastViewport.height;
    if (!whole && m_changed.empty()) return;  // the screen shows this picture already
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        m_barsStale = true;
        return;
    }
    auto* pixels = static_cast<std::uint32_t*>(target->pixels);
    const int pitch = target->pitch / 4;
    if (whole) {
        ClearOutside(pixels, target->w, target->h, pitch, v);
        m_scaler.Draw(m_scale, source, pixels, pitch, v);
    } else {
        for (const RowSpan& rows : m_changed) {
            const Viewport out = m_scaler.DrawChanged(m_scale, source, pixels, pitch, v, rows);
            if (out.width > 0 && out.height > 0)
                m_sent.push_back(SDL_Rect{v.x + out.x, v.y + out.y, out.width, out.height});
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (!direct) SDL_BlitSurface(target, nullptr, surface, nullptr);
    int failed = 0;
    if (whole) {
        m_sent.push_back(SDL_Rect{0, 0, surface->w, surface->h});
        failed = SDL_UpdateWindowSurface(m_window);
    } else {
        failed = SDL_UpdateWindowSurfaceRects(m_window, m_sent.data(), int(m_sent.size()));
    }
    // On failure the whole window is drawn again next time.
    m_barsStale = failed != 0;
    m_lastSurface = surface;
    m_lastViewport = v;
}

}  // namespace Host
}  // namespace Osp
