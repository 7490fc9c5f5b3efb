// SPDX-License-Identifier: Zlib
// HostPresenter.h: puts a 400 x 240 picture on an SDL window's own surface,
// scaled by our scalers (HostPicture.h) in the chosen mode, with black bars
// around it. No renderer: SDL's framebuffer acceleration is off, so no GL
// library is loaded. The presenter keeps a copy of the picture it showed
// last; a new one is compared with it row by row, and only the rows that
// changed are scaled and sent to the screen (nothing at all for the same
// picture), unless the bars or the picture's place have changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/HostPicture.h"
#include "platform/SdlHandles.h"

namespace Osp {
namespace Host {

class Presenter {
public:
    // The window must outlive the presenter's use of it; null shows nothing.
    void SetWindow(SDL_Window* window) {
        m_window = window;
        m_barsStale = true;
    }
    void SetScale(ScaleMode mode);
    ScaleMode Scale() const { return m_scale; }
    // The bars need drawing again (the window was resized or exposed).
    void BarsStale() { m_barsStale = true; }
    // Where the picture sits in the window now.
    Viewport Placed() const;
    // The picture point under a window point.
    Osp::Graphics::Point ToPicture(int windowX, int windowY) const;
    // Scales the picture (kPictureWidth x kPictureHeight 0xAARRGGBB, pitch
    // kPictureWidth) into the window surface and presents what changed.
    // `picture` may be Shown().
    void Show(const std::uint32_t* picture) { Show(picture, nullptr); }
    // Something drawn over the picture in a few fixed rows (the on-screen
    // buttons), by `draw` on the presenter's own copy: those rows are drawn
    // and sent again when a row among them changed, every row when `key`
    // changes or the decoration comes or goes. Shown() stays the bare picture.
    using Decoration = ShownPicture::Decoration;
    void Show(const std::uint32_t* picture, const Decoration* decoration);
    // The picture last given to Show (black before the first).
    const std::uint32_t* Shown() const { return m_shown.Bare(); }
    // The window rectangles the last Show sent (none: nothing changed).
    const std::vector<SDL_Rect>& Sent() const { return m_sent; }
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
    ShownPicture m_shown;  // the picture last given to Show
    std::vector<RowSpan> m_changed;      // its rows that differed from the one before
    const std::uint32_t* m_lastPicture = nullptr;  // the buffer last given to Show
    MaybeChanged m_maybeChanged;                   // what a canvas wrote in it since
    std::vector<SDL_Rect> m_sent;
};

}  // namespace Host
}  // namespace Osp
