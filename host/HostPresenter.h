// SPDX-License-Identifier: Zlib
// HostPresenter.h: puts a 400 x 240 picture on an SDL window's own surface,
// scaled by our scalers (HostPicture.h) in the chosen mode, with black bars
// around it. No renderer: SDL's framebuffer acceleration is off, so no GL
// library is loaded. Only the picture's rectangle goes to the screen unless
// the bars have changed.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "HostPicture.h"
#include "SdlHandles.h"

namespace Osp {
namespace Host {

class Presenter {
public:
    // The window must outlive the presenter's use of it; null shows nothing.
    void SetWindow(SDL_Window* window) { m_window = window; }
    void SetScale(ScaleMode mode);
    ScaleMode Scale() const { return m_scale; }
    // The bars need drawing again (the window was resized or exposed).
    void BarsStale() { m_barsStale = true; }
    // Where the picture sits in the window now.
    Viewport Placed() const;
    // The picture point under a window point.
    Osp::Graphics::Point ToPicture(int windowX, int windowY) const;
    // Scales the picture (kPictureWidth x kPictureHeight 0xAARRGGBB, pitch
    // kPictureWidth) into the window surface and presents it.
    void Show(const std::uint32_t* picture);
    // Lets go of the scratch surface (before the window goes).
    void Release() { m_scratch.reset(); }

private:
    // An XRGB surface of the window's size, for window surfaces of other formats.
    SDL_Surface* Scratch(int width, int height);

    SDL_Window* m_window = nullptr;
    Osp::Sdl::Surface m_scratch;  // only for window surfaces not in XRGB
    PictureScaler m_scaler;
    ScaleMode m_scale = ScaleMode::Integer;
    // What the window surface showed last: the bars need drawing again when
    // the surface, the picture's place or the screen (exposed) changed.
    const SDL_Surface* m_lastSurface = nullptr;
    Viewport m_lastViewport;
    bool m_barsStale = true;
};

}  // namespace Host
}  // namespace Osp
