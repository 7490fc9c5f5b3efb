// SPDX-License-Identifier: Zlib
// HostPicture.h: the geometry of the window host: where the 400 x 240
// picture sits in a window of any size in each scaling mode, how window
// points map back to picture points, the scalers that draw it there, the
// default window size, and the remembered window size and mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/OspGraphics.h"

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

// How the picture fills the window.
enum class ScaleMode {
    Integer,  // the largest whole factor: crisp, letterboxed
    Fill,     // the largest rectangle of the picture's shape: sharp bilinear
};
// "integer" or "fill"; false (mode untouched) for anything else.
bool ParseScaleMode(const std::string& text, ScaleMode& mode);
const char* ScaleModeName(ScaleMode mode);

// The picture scaled by the largest whole factor that fits the window, and
// centred (letterboxed); in a window smaller than the picture, shrunk to fit
// with its proportions kept.
Viewport FitPicture(int windowWidth, int windowHeight);
// The largest rectangle of exactly the picture's 5:3 shape that fits the
// window (whole multiples of 5 x 3 pixels), centred; at least 5 x 3.
Viewport FillPicture(int windowWidth, int windowHeight);
Viewport PlacePicture(ScaleMode mode, int windowWidth, int windowHeight);

// A run of rows, [from, to); where it tells a change, the columns
// [left, right) hold every changed pixel of those rows.
struct RowSpan {
    int from = 0;
    int to = 0;
    int left = 0;
    int right = kPictureWidth;
};

// What changed since the picture last shown: `shown` holds a copy of it
// (kPictureWidth x kPictureHeight words). Every row of `picture` that differs
// is copied into `shown`, and `changed` receives the runs of changed rows,
// top to bottom, each with the columns its changes lie in; runs closer than
// `joinGap` rows are joined (the rows between are unchanged, so drawing them
// again shows the same). A picture identical to the last one gives no runs and
// copies nothing; `picture` may be `shown`. With `maybe`, only the pixels it
// names are compared: the others are known to hold what `shown` holds.
// `height` rows less than the picture's compare the first rows only.
struct MaybeChanged {
    std::vector<std::uint32_t> rows;  // a word a row; bit b: columns [b * blockWidth, (b + 1) * blockWidth)
    int blockWidth = 1;
};
void TakeChangedRows(const std::uint32_t* picture, std::uint32_t* shown, int joinGap,
                     std::vector<RowSpan>& changed, const MaybeChanged* maybe = nullptr,
                     int height = kPictureHeight);

// What a host shows, kept to compare the next picture with, and what it
// draws over it in a few fixed rows (the on-screen buttons) on a copy of its
// own, so that neither the frame nor the picture is copied whole.
class ShownPicture {
public:
    // Drawn by `draw` over rows `rows` only; `key` tells one look from another.
    struct Decoration {
        RowSpan rows;
        int key = 0;
        std::function<void(std::uint32_t* picture)> draw;
    };
    // Runs closer than this are joined (TakeChangedRows).
    static constexpr int kJoinGap = 4;
    // Takes the next picture and its decoration (or none): `changed`
    // receives the runs of rows whose shown pixels differ from the last
    // picture's (every row for the first picture, and when the decoration
    // comes, goes or changes its key); gives the picture to show.
    // `maybe`: as for TakeChangedRows, against the last picture taken.
    const std::uint32_t* Take(const std::uint32_t* picture, const Decoration* decoration,
                              std::vector<RowSpan>& changed, const MaybeChanged* maybe = nullptr);
    // The last picture taken, without its decoration (black before the first).
    const std::uint32_t* Bare() const { return m_bare.empty() ? nullptr : m_bare.data(); }

private:
    std::vector<std::uint32_t> m_bare;
    std::vector<std::uint32_t> m_decorated;
    std::vector<std::uint32_t> m_before;  // the decoration's rows as last shown
    bool m_first = true;
    bool m_wasDecorated = false;
    int m_key = 0;
};

// Draws the picture (kPictureWidth x kPictureHeight words 0xAARRGGBB, pitch
// kPictureWidth) into dest (destWidth x destHeight 32-bit words 0x__RRGGBB,
// pitch destPitch words) at `viewport`, which must lie inside dest; every
// written word has alpha 0xFF. Integer: each dest pixel takes the picture
// pixel that WindowToPicture maps it to. Fill: "sharp bilinear", the picture
// enlarged by the largest whole factor, then smoothed to the viewport's size,
// so only the seams between picture pixels are blended. The bars are left
// alone; ClearOutside blacks them.
class PictureScaler {
public:
    void Draw(ScaleMode mode, const std::uint32_t* picture, std::uint32_t* dest, int destPitch,
              const Viewport& viewport);
    // Only the viewport rows that picture rows firstRow..lastRow show, or
    // blend into: the same pixels Draw writes there, nothing elsewhere.
    // Gives those rows, relative to the viewport's top, as [from, to).
    RowSpan DrawRows(ScaleMode mode, const std::uint32_t* picture, std::uint32_t* dest, int destPitch,
                     const Viewport& viewport, int firstRow, int lastRow);
    // The same for a changed run, narrowed to the window columns its picture
    // columns show where the scale allows (a whole factor); gives the window
    // rectangle written, relative to the viewport.
    Viewport DrawChanged(ScaleMode mode, const std::uint32_t* picture, std::uint32_t* dest, int destPitch,
                         const Viewport& viewport, const RowSpan& changed);

private:
    // One output coordinate of the smoothed picture: the two picture pixels
    // it lies between and the second's weight out of 256.
    struct Tap {
        int first;
        int second;
        int weight;
    };
    void Prepare(ScaleMode mode, const Viewport& viewport);
    // The viewport rows whose taps reach picture rows firstRow..lastRow.
    RowSpan RowsShowing(int firstRow, int lastRow) const;
    void DrawSmooth(const std::uint32_t* picture, std::uint32_t* dest, int destPitch, RowSpan rows);
    // Picture columns [left, right), multiples of 4.
    void DrawWholeFactor(const std::uint32_t* picture, std::uint32_t* dest, int destPitch, const Viewport& v,
                         int factor, int firstRow, int lastRow, int left = 0, int right = kPictureWidth);
    void SmoothRow(const std::uint32_t* row, std::uint32_t* out) const;

    ScaleMode m_mode = ScaleMode::Integer;
    Viewport m_prepared{0, 0, 0, 0};
    std::vector<Tap> m_columns;  // one per viewport column
    std::vector<Tap> m_rows;     // one per viewport row
    std::vector<std::uint32_t> m_rowA, m_rowB;
};
// Blacks every word of dest outside the viewport.
void ClearOutside(std::uint32_t* dest, int destWidth, int destHeight, int destPitch, const Viewport& viewport);

// The picture point under a window point; points outside the picture are
// clamped to its nearest edge, so the result is always on the screen.
Osp::Graphics::Point WindowToPicture(const Viewport& viewport, int windowX, int windowY);

// The whole scale of a new window: the largest up to 3 that fits the usable
// screen area, at least 1.
int DefaultWindowScale(int usableWidth, int usableHeight);

// The window size kept between runs: a text file "WIDTH HEIGHT [MODE]". Read
// gives false (sizes untouched) for a missing file or implausible sizes; a
// missing or unknown mode leaves `mode` untouched.
bool ReadWindowSize(const std::string& path, int& width, int& height);
bool ReadWindowSize(const std::string& path, int& width, int& height, ScaleMode& mode);
bool WriteWindowSize(const std::string& path, int width, int height, ScaleMode mode = ScaleMode::Integer);
// The file's place: in the data folder; empty when there is none.
std::string WindowSizeFile();

// What paused the game: the pause key, which alone can resume it, or the
// window losing focus (or being minimised), which ends when it comes back.
enum class PauseCause { Key, Focus, Replay };

// The picture shown while the game is paused: the last frame at half
// brightness with the word PAUSED and, under it, how to go on (a pause by
// focus says so), at the foot of the picture (the texts only when a font can
// be had).
void MakePausedPicture(const std::uint32_t* frame, PauseCause cause, std::vector<std::uint32_t>& picture);
// Where the paused picture's words stand: a plate at the foot of the picture.
Osp::Graphics::Rectangle PausedPlateBox();

}  // namespace Host
}  // namespace Osp
