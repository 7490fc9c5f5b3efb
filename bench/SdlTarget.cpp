// SPDX-License-Identifier: Zlib
// SdlTarget.cpp: the SDL2 software renderer over a plain surface.
#include "bench/SdlTarget.h"

#include "bench/Bench.h"

namespace tarvik_bench {

// Sets up a surface in memory with SDL's software renderer on it, for benchmarks to draw into and
// count the pixels set. If a step fails, m_error holds SDL's message and the renderer stays null,
// so Ok() must be checked before drawing, Clear() or CountSet().
SdlTarget::SdlTarget(int bitsPerPixel) : m_bpp(bitsPerPixel) {
    const Uint32 format = bitsPerPixel == 8    ? SDL_PIXELFORMAT_INDEX8
                          : bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565
                                               : SDL_PIXELFORMAT_ARGB8888;
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, bitsPerPixel, format);
    if (!m_surface) {
        m_error = SDL_GetError();
        return;
    }
    if (bitsPerPixel == 8) {
        // A grey ramp, so that colour i maps to index i and 0 stays black.
        SDL_Color grey[256];
        for (int i = 0; i < 256; ++i) grey[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 255};
        SDL_SetPaletteColors(m_surface->format->palette, grey, 0, 256);
    }
    // SDL reads this hint when a renderer is created, so it has to be set first.
    SDL_SetHint(SDL_HINT_RENDER_LINE_METHOD, "2");
    m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_renderer) {
        m_error = SDL_GetError();
        return;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    UseColour();
    Clear();
}

SdlTarget::~SdlTarget() {
    // The renderer draws into the surface, so it goes first.
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void SdlTarget::UseColour() {
    const SDL_Color c = Colour();
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
}

void SdlTarget::Clear() {
    // SDL may queue draws; without the flush, earlier lines could land after the fill, which
    // writes to the surface directly.
    SDL_RenderFlush(m_renderer);
    SDL_FillRect(m_surface, nullptr, 0);
}

long long SdlTarget::CountSet() const {
    SDL_RenderFlush(m_renderer);
    const int bytes = m_surface->format->BytesPerPixel;
    long long set = 0;
    for (int y = 0; y < m_surface->h; ++y) {
        // Rows are stepped by pitch, which may exceed width times bytes.
        const auto* row = static_cast<const std::uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
        for (int x = 0; x < m_surface->w; ++x) {
            bool any = false;
            // A pixel counts once however many of its bytes are set.
            for (int b = 0; b < bytes; ++b) any = any || row[x * bytes + b] != 0;
            if (any) ++set;
        }
    }
    return set;
}

std::string DepthText(int bitsPerPixel) {
    if (bitsPerPixel == 8) return "8-bit";
    if (bitsPerPixel == 16) return "16-bit (RGB565)";
    return "32-bit (ARGB8888)";
}

}  // namespace tarvik_bench
