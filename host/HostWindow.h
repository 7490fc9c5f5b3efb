// SPDX-License-Identifier: Zlib
// HostWindow.h: the geometry of the window host: where the 400 x 240
// picture sits in a window of any size, how window points map back to
// picture points, the default window size, and the remembered window size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OspGraphics.h"

namespace Osp {
namespace Host {

// The picture is the phone's whole screen.
constexpr int kPictureWidth = Osp::Graphics::SCREEN_WIDTH;
constexpr int kPictureHeight = Osp::Graphics::SCREEN_HEIGHT;

// The picture's rectangle in window pixels.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = kPictureWidth;
    int height = kPictureHeight;
};

// The picture scaled by the largest whole factor that fits the window, and
// centred (letterboxed); in a window smaller than the picture, shrunk to fit
// with its proportions kept.
Viewport FitPicture(int windowWidth, int windowHeight);

// The picture point under a window point; points outside the picture are
// clamped to its nearest edge, so the result is always on the screen.
Osp::Graphics::Point WindowToPicture(const Viewport& viewport, int windowX, int windowY);

// The whole scale of a new window: the largest up to 3 that fits the usable
// screen area, at least 1.
int DefaultWindowScale(int usableWidth, int usableHeight);

// The window size kept between runs: a text file "WIDTH HEIGHT". Read gives
// false (sizes untouched) for a missing file or implausible sizes.
bool ReadWindowSize(const std::string& path, int& width, int& height);
bool WriteWindowSize(const std::string& path, int width, int height);
// The file's place: in the data folder; empty when there is none.
std::string WindowSizeFile();

// What paused the game: the pause key, which alone can resume it, or the
// window losing focus (or being minimised), which ends when it comes back.
enum class PauseCause { Key, Focus };

// The picture shown while the game is paused: the last frame at half
// brightness with the word PAUSED over its middle and, under it, how to go
// on; a pause by focus says so first (the texts only when a font can be had).
void MakePausedPicture(const std::uint32_t* frame, PauseCause cause, std::vector<std::uint32_t>& picture);

}  // namespace Host
}  // namespace Osp
