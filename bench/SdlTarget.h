// SPDX-License-Identifier: Zlib
// SdlTarget.h: SDL2's software renderer drawing into a 400 x 240 surface, the
// yardstick of the line and triangle rasterisers.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace tarvik_bench {

class SdlTarget {
public:
    // bitsPerPixel 8 (a grey palette), 16 (RGB565) or 32 (ARGB8888). Lines
    // are drawn natively, not as points or geometry: the fastest of the
    // renderer's line methods.
    explicit SdlTarget(int bitsPerPixel);
    ~SdlTarget();
    SdlTarget(const SdlTarget&) = delete;
    SdlTarget& operator=(const SdlTarget&) = delete;

    bool Ok() const { return m_renderer != nullptr; }
    const std::string& Error() const { return m_error; }
    SDL_Renderer* Renderer() const { return m_renderer; }
    int BitsPerPixel() const { return m_bpp; }
    // Every pixel back to 0.
    void Clear();
    // Pixels that are not 0.
    long long CountSet() const;
    // The drawing colour used by every draw: a light grey.
    void UseColour();
    static SDL_Color Colour() { return SDL_Color{200, 200, 200, 255}; }

private:
    int m_bpp;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::string m_error;
};

// "8-bit", "16-bit (RGB565)", "32-bit (ARGB8888)".
std::string DepthText(int bitsPerPixel);

}  // namespace tarvik_bench
