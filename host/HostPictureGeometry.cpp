// SPDX-License-Identifier: Zlib
// HostPictureGeometry.cpp: picture placement, point mapping, the remembered
// window size and mode, and the paused picture.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <numeric>
#include <vector>

#include "host/HostPicture.h"
#include "platform/OspHost.h"
#include "platform/OspIoFile.h"
#include "platform/OspLog.h"

namespace Osp {
namespace Host {
namespace {

// Sizes outside these bounds in the size file are taken as damage, not intent.
constexpr int kMinRememberedSize = 100;
// ReadWindowSize checks against this bound before it narrows to int, so int(w) and int(h) cannot
// lose digits.
constexpr int kMaxRememberedSize = 16384;
constexpr int kMaxDefaultScale = 3;

// Floor division that also rounds negative quotients down.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The picture's shape in lowest terms: 5 x 3.
constexpr int kShapeUnit = std::gcd(kPictureWidth, kPictureHeight);
constexpr int kShapeWidth = kPictureWidth / kShapeUnit;
constexpr int kShapeHeight = kPictureHeight / kShapeUnit;

}  // namespace

// Takes only these two words, in lower case. Any other text returns false and leaves mode as it
// was, which ReadWindowSize relies on.
bool ParseScaleMode(const std::string& text, ScaleMode& mode) {
    if (text == "integer") mode = ScaleMode::Integer;
    else if (text == "fill") mode = ScaleMode::Fill;
    else return false;
    return true;
}

// These words end up in the size file, so they must stay the ones ParseScaleMode accepts.
const char* ScaleModeName(ScaleMode mode) { return mode == ScaleMode::Fill ? "fill" : "integer"; }

// Takes the largest multiple of 5 x 3 that fits, so the shape stays exact. A 1000 x 700 window
// gives min(200, 233) = 200 units, a 1000 x 600 picture at (0, 50).
Viewport FillPicture(int windowWidth, int windowHeight) {
    // At least one unit, because WindowToPicture divides by the width and height. In a window
    // smaller than 5 x 3 the viewport is then larger than the window and its offset can be
    // negative.
    const int units = std::max(1, std::min(windowWidth / kShapeWidth, windowHeight / kShapeHeight));
    Viewport v;
    v.width = units * kShapeWidth;
    v.height = units * kShapeHeight;
    v.x = (windowWidth - v.width) / 2;
    v.y = (windowHeight - v.height) / 2;
    return v;
}

Viewport PlacePicture(ScaleMode mode, int windowWidth, int windowHeight) {
    return mode == ScaleMode::Fill ? FillPicture(windowWidth, windowHeight) : FitPicture(windowWidth, windowHeight);
}

// Enlarges by whole factors only: 1000 x 700 gives factor 2, an 800 x 480 picture at (100, 110).
// Only a window smaller than the picture gets a fractional size.
Viewport FitPicture(int windowWidth, int windowHeight) {
    Viewport v;
    const int scale = std::min(windowWidth / kPictureWidth, windowHeight / kPictureHeight);
    if (scale >= 1) {
        v.width = kPictureWidth * scale;
        v.height = kPictureHeight * scale;
    } else if (windowWidth * kPictureHeight <= windowHeight * kPictureWidth) {
        // The width is the tighter side here: a 300 x 300 window gives 300 x 180. The lower bound
        // of 1 keeps later divisions valid.
        v.width = std::max(1, windowWidth);
        v.height = std::max(1, windowWidth * kPictureHeight / kPictureWidth);
    } else {
        // The height is the tighter side: a 500 x 200 window gives 333 x 200.
        v.height = std::max(1, windowHeight);
        v.width = std::max(1, windowHeight * kPictureWidth / kPictureHeight);
    }
    v.x = (windowWidth - v.width) / 2;
    v.y = (windowHeight - v.height) / 2;
    return v;
}

// A point on the bars gives the nearest edge pixel of the picture. The viewport must have a width
// and height above zero, as those from PlacePicture do.
Osp::Graphics::Point WindowToPicture(const Viewport& v, int windowX, int windowY) {
    // With x = 100 and width 800, window column 301 gives 201 * 400 / 800, rounded down to 100.
    // Column 99 gives -1, which the clamp turns into 0.
    const long long px = FloorDiv((long long)(windowX - v.x) * kPictureWidth, v.width);
    const long long py = FloorDiv((long long)(windowY - v.y) * kPictureHeight, v.height);
    return Osp::Graphics::Point(int(std::clamp<long long>(px, 0, kPictureWidth - 1)),
                                int(std::clamp<long long>(py, 0, kPictureHeight - 1)));
}

// The largest whole factor that fits, kept within 1 to 3: 1920 x 1080 fits 4 and gives 3, while an
// area smaller than the picture still gives 1.
int DefaultWindowScale(int usableWidth, int usableHeight) {
    const int fits = std::min(usableWidth / kPictureWidth, usableHeight / kPictureHeight);
    return std::clamp(fits, 1, kMaxDefaultScale);
}

bool ReadWindowSize(const std::string& path, int& width, int& height, ScaleMode& mode) {
    // Only a regular file: a named pipe in its place would hold the window's
    // start for ever. A few bytes are all it ever holds.
    std::string reason;
    std::FILE* file = Osp::Io::OpenRegularFileN(path, reason);
    if (!file) return false;
    char text[256];
    const std::size_t got = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    std::istringstream in(std::string(text, got));
    long long w = 0, h = 0;
    if (!(in >> w >> h)) return false;
    if (w < kMinRememberedSize || h < kMinRememberedSize || w > kMaxRememberedSize || h > kMaxRememberedSize)
        return false;
    width = int(w);
    height = int(h);
    // Files from before the modes hold only the size.
    std::string name;
    if (in >> name) ParseScaleMode(name, mode);
    return true;
}

bool ReadWindowSize(const std::string& path, int& width, int& height) {
    ScaleMode ignored = ScaleMode::Integer;
    return ReadWindowSize(path, width, height, ignored);
}

// Writes one line such as "800 480 integer", in the order ReadWindowSize reads it.
bool WriteWindowSize(const std::string& path, int width, int height, ScaleMode mode) {
    // A file of the data folder: never through a link, never half written.
    std::string reason;
    const std::string text =
        std::to_string(width) + " " + std::to_string(height) + " " + ScaleModeName(mode) + "\n";
    if (Osp::Io::WriteWholeFile(path, text, Osp::Io::Links::Refuse, reason)) return true;
    Osp::Log::Say("host", "cannot write %s: %s", path.c_str(), reason.c_str());
    return false;
}

std::string WindowSizeFile() {
    // The file name is appended directly, so the folder must already end in its separator.
    const std::string home = GetHomeFolder();
    return home.empty() ? std::string() : home + "window-size.txt";
}

void MakePausedPicture(const std::uint32_t* frame, PauseCause cause, std::vector<std::uint32_t>& picture) {
    using namespace Osp::Graphics;
    const std::size_t count = std::size_t(kPictureWidth) * kPictureHeight;
    picture.assign(frame, frame + count);
    for (std::uint32_t& p : picture) p = 0xFF000000u | ((p >> 1) & 0x007F7F7Fu);

    Canvas canvas;
    if (canvas.Construct(picture.data(), kPictureWidth, kPictureHeight, kPictureWidth) != Osp::Base::E_SUCCESS) return;
    Font title, hint;
    if (title.Construct(FONT_STYLE_BOLD, 16) != Osp::Base::E_SUCCESS || !title.GetFace()) return;
    if (hint.Construct(FONT_STYLE_BOLD, 11) != Osp::Base::E_SUCCESS || !hint.GetFace()) return;
    // The focus comes back by itself with the player; only the key undoes a
    // pause by key, so each says what will bring the game back.
    const wchar_t* const line = cause == PauseCause::Key      ? L"P or a click to resume"
                                : cause == PauseCause::Replay ? L"Replay: space to go on"
                                                              : L"The window lost focus: click it to resume";
    // On a plate over the floor strip at the foot of the picture, below
    // every start spot: no waiting ball, aim curve or label runs through it.
    const Rectangle plate = PausedPlateBox();
    canvas.FillRectangle(Color(0, 0, 0, 0xC0), plate);
    int y = plate.y + 1;
    canvas.SetForegroundColor(Color::COLOR_WHITE);
    const auto centred = [&](const Font& font, const wchar_t* text) {
        canvas.SetFont(font);
        const Osp::Base::String s(text);
        canvas.DrawText(Point((kPictureWidth - canvas.GetTextWidth(s)) / 2, y), s);
        y += font.GetFace()->GetLineHeight();
    };
    centred(title, L"PAUSED");
    centred(hint, line);
}

Osp::Graphics::Rectangle PausedPlateBox() {
    constexpr int kTop = 204, kWidth = 280;
    return Osp::Graphics::Rectangle((kPictureWidth - kWidth) / 2, kTop, kWidth, kPictureHeight - 2 - kTop);
}

}  // namespace Host
}  // namespace Osp
