// SPDX-License-Identifier: Zlib
// OspGraphics.h: our stand-in for the phone framework's graphics area
// (Osp::Graphics): points, rectangles, colours, bitmaps, fonts and the
// software canvas every frame is drawn on.
//
// Pixel layout, wherever a buffer crosses this interface: one 32-bit word per
// pixel, 0xAARRGGBB in native byte order, rows top to bottom, row pitch given
// in pixels. Bitmaps carry straight (not premultiplied) alpha; the canvas
// surface is opaque (alpha 0xFF) and blends what is drawn on it.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/OspBase.h"

namespace Osp {
namespace Graphics {

// The phone's screen in pixels: every form fills it.
constexpr int SCREEN_WIDTH = 400;
constexpr int SCREEN_HEIGHT = 240;

using Osp::Base::result;

// Short-lived values; no invariants.
struct Point {
    int x = 0;
    int y = 0;
    Point() = default;
    Point(int px, int py) : x(px), y(py) {}
};

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Rectangle() = default;
    Rectangle(int rx, int ry, int w, int h) : x(rx), y(ry), width(w), height(h) {}
};

class Color {
public:
    Color() = default;
    Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0xFF)
        : m_argb((std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b) {}
    explicit Color(std::uint32_t argb) : m_argb(argb) {}
    std::uint32_t GetRGB32() const { return m_argb; }  // 0xAARRGGBB
    std::uint8_t GetAlpha() const { return std::uint8_t(m_argb >> 24); }
    std::uint8_t GetRed() const { return std::uint8_t(m_argb >> 16); }
    std::uint8_t GetGreen() const { return std::uint8_t(m_argb >> 8); }
    std::uint8_t GetBlue() const { return std::uint8_t(m_argb); }
    bool operator==(const Color& o) const { return m_argb == o.m_argb; }
    bool operator!=(const Color& o) const { return m_argb != o.m_argb; }

    static const Color COLOR_WHITE;  // 0xFFFFFFFF
    static const Color COLOR_RED;    // 0xFFFF0000
    static const Color COLOR_BLACK;  // 0xFF000000

private:
    std::uint32_t m_argb = 0xFF000000u;
};

// The values the decoder is asked for. 1 drops the alpha channel (the
// phone's 16-bit format had none); 2 keeps it.
enum BitmapPixelFormat {
    BITMAP_PIXEL_FORMAT_MIN = 0,
    BITMAP_PIXEL_FORMAT_RGB565 = 1,
    BITMAP_PIXEL_FORMAT_ARGB8888 = 2,
    BITMAP_PIXEL_FORMAT_MAX
};

// An image in memory, owned by whoever created it (sprites only borrow).
class Bitmap : public Osp::Base::Object {
public:
    Bitmap() = default;
    ~Bitmap() override = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // A transparent width x height image; E_INVALID_ARG unless both are > 0.
    result Construct(int width, int height, BitmapPixelFormat format = BITMAP_PIXEL_FORMAT_ARGB8888);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    BitmapPixelFormat GetPixelFormat() const { return m_format; }

    // Host side: a width x height bitmap whose pixels are made when they are
    // first read or written: `decode` is then handed the bitmap, transparent
    // at its size, and fills it (the image decoder's way of leaving a large
    // picture undecoded until it is shown). It runs once; when it fails, the
    // bitmap stays transparent.
    result ConstructDeferred(int width, int height, BitmapPixelFormat format, std::function<bool(Bitmap&)> decode);
    bool IsDecoded() const { return !m_decode; }

    // Host side: width * height pixels, pitch = width. Writable access drops
    // the opaque mark below.
    std::uint32_t* GetPixels() {
        Settle();
        m_opaque = false;
        Renew();
        return m_pixels.data();
    }
    const std::uint32_t* GetPixels() const {
        Settle();
        return m_pixels.data();
    }
    std::uint32_t GetPixel(int x, int y) const {
        assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
        Settle();
        return m_pixels[std::size_t(y) * m_width + x];
    }
    void SetPixel(int x, int y, std::uint32_t argb) {
        assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
        Settle();
        m_opaque = m_opaque && (argb >> 24) == 0xFFu;
        m_pixels[std::size_t(y) * m_width + x] = argb;
        Renew();
    }

    // Host side: marks the bitmap opaque when every pixel's alpha is 0xFF (a
    // scan of all of them; the decoder calls it once at load). A marked
    // bitmap is drawn by copying its rows, without reading any alpha; a write
    // that could make a pixel translucent drops the mark.
    void MarkIfOpaque();
    bool IsMarkedOpaque() const {
        Settle();
        return m_opaque;
    }
    // Host side: a number no other state of any bitmap has had: it changes
    // whenever the pixels may have changed (made, decoded, written through
    // SetPixel, writable GetPixels handed out, marked). Whoever keeps the
    // writable pointer and writes through it later calls MarkIfOpaque after
    // writing, as the opaque mark needs anyway, so equal numbers mean equal
    // pixels.
    std::uint64_t GetGeneration() const {
        Settle();
        return m_generation;
    }

    // Host side: each row's drawn runs, for drawing it over a surface: the
    // pixels [begin, end) of the row, copied when `copy` (all opaque),
    // blended otherwise (transparent ones among them left alone); the
    // transparent pixels around the runs are in none. Worked out at the first
    // call after the pixels changed (or when a translucent bitmap is marked,
    // see MarkIfOpaque). Row y's runs are
    // Runs()[RowStarts()[y] .. RowStarts()[y + 1]).
    struct Run {
        int begin;
        int end;
        bool copy;
    };
    const std::vector<Run>& Runs() const {
        SettleRuns();
        return m_runs;
    }
    const std::vector<std::size_t>& RowStarts() const {
        SettleRuns();
        return m_rowStarts;
    }

private:
    void Settle() const {
        if (m_decode) Decode();
    }
    void Decode() const;
    void Renew() const;
    void SettleRuns() const {
        Settle();
        if (m_runsGeneration != m_generation) FindRuns();
    }
    void FindRuns() const;

    // Mutable for a deferred bitmap only, whose first read makes its pixels.
    mutable bool m_opaque = false;
    mutable std::uint64_t m_generation = 0;
    int m_width = 0;
    int m_height = 0;
    BitmapPixelFormat m_format = BITMAP_PIXEL_FORMAT_ARGB8888;
    mutable std::vector<std::uint32_t> m_pixels;
    mutable std::function<bool(Bitmap&)> m_decode;
    mutable std::vector<Run> m_runs;
    mutable std::vector<std::size_t> m_rowStarts;
    mutable std::uint64_t m_runsGeneration = 0;  // m_generation when the runs were found
};

enum FontStyle {
    FONT_STYLE_MIN = 0,
    FONT_STYLE_PLAIN = 1,
    FONT_STYLE_BOLD = 2,
    FONT_STYLE_ITALIC = 4,
};

// Host side: a loaded TrueType face at one size, shared by every Font that
// asked for it and every canvas it was set on. Faces are cached for the life
// of the process, so constructing a Font again is a map look-up. Main thread
// only.
class FontFace {
public:
    // One rendered text: width x height coverage values 0 (empty) .. 255
    // (inside a glyph), row pitch = width bytes. height is the face's line box
    // height, the first row the top of the line box.
    struct Coverage {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> alpha;
    };

    // The face for a style and framework size, opened on first use; null when
    // no face could be opened (one "font:" line on stderr per distinct request).
    // The file is the one the host's font variable names when set, else fontconfig's match for DejaVu
    // Sans in the style, then for any sans.
    static std::shared_ptr<FontFace> Acquire(int style, int size);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Null for empty text or when rendering fails. The last few texts are kept,
    // so drawing the same text every frame renders it once.
    std::shared_ptr<const Coverage> Render(const Osp::Base::String& text);
    int GetTextWidth(const Osp::Base::String& text) const;
    int GetLineHeight() const;
    const std::string& GetFile() const;
    int GetPointSize() const;  // TrueType size in pixels per em

    struct Impl;  // the SDL_ttf handle and the text cache

private:
    explicit FontFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// A font request. The loaded face is shared, so a canvas that was given this
// font keeps drawing with it after the Font object is destroyed.
class Font : public Osp::Base::Object {
public:
    Font() = default;
    ~Font() override = default;
    // style: bits of FontStyle (the game passes 3, plain | bold, drawn bold);
    // size: the framework's size, about twice the width of a digit in pixels.
    // Fails (and says why on stderr once, prefixed "font:") when no face is found.
    result Construct(int style, int size);
    int GetSize() const { return m_size; }
    int GetStyle() const { return m_style; }
    // Host side: the face, null before a successful Construct.
    const std::shared_ptr<FontFace>& GetFace() const { return m_face; }

private:
    int m_style = 0;
    int m_size = 0;
    std::shared_ptr<FontFace> m_face;
};

// Host side: what the owner of a surface keeps from frame to frame for the
// canvases drawn over it, so that a frame which starts, as the last one did,
// by covering the whole surface with the same opaque ground (the same
// unchanged opaque bitmap at the same place, or one opaque colour) puts that
// ground back only where anything was drawn over it since, instead of
// copying all of it. The picture is the same pixel for pixel: everything a
// remembering canvas writes lies inside the rectangles noted here.
class SurfaceMemory {
public:
    SurfaceMemory() = default;
    ~SurfaceMemory();
    SurfaceMemory(const SurfaceMemory&) = delete;
    SurfaceMemory& operator=(const SurfaceMemory&) = delete;

    // A frame starts: the surface is owed a clear to opaque black before its
    // first draw (Canvas::DeferClear's flag, kept here).
    void DeferClear() { m_clearPending = true; }
    bool IsClearPending() const { return m_clearPending; }
    // The surface was written behind the canvases' back (or is new): the
    // next ground is drawn whole.
    void Forget();
    // The owner did the clear itself (nothing drew): the same, with no clear owed.
    void ClearedByOwner() {
        m_clearPending = false;
        Forget();
    }
    // Rectangles drawn over the ground since it was last drawn (clipped to
    // the surface, possibly overlapping); empty when nothing is known.
    const std::vector<Rectangle>& Drawn() const { return m_drawn; }
    bool Knows() const { return m_ground.kind != Ground::None; }
    // Host side, for whoever shows the surface (one taker at a time): what
    // may have changed since `taker` last asked about this surface, one word
    // a row (rows sized to the surface's height), bit b standing for the
    // columns [b * blockWidth, (b + 1) * blockWidth); the pixels under clear
    // bits hold what they held then. False when that is not known (no memory
    // keeps this surface, another taker asked last, or something wrote it
    // unremembered): then any pixel may have changed.
    static bool TakeChanged(const void* taker, const std::uint32_t* surface, std::vector<std::uint32_t>& rows,
                            int& blockWidth);
    // For tests and benchmarks: off, every canvas draws every ground whole
    // (the picture a remembering canvas must match); on by default.
    static void SetRestoring(bool on);
    static bool IsRestoring();
    // How many grounds were put back only where drawn over, since the start.
    static long long GroundsPutBack();

private:
    friend class Canvas;
    struct Ground {
        enum Kind { None, Picture, Colour } kind = None;
        std::uint64_t generation = 0;  // the bitmap's, for Picture
        long long x = 0, y = 0;        // the bitmap's top-left on the surface
        std::uint32_t colour = 0;      // for Colour
        bool operator==(const Ground& o) const {
            return kind == o.kind && generation == o.generation && x == o.x && y == o.y && colour == o.colour;
        }
    };
    // Beyond this many rectangles a new one is merged with the one it grows least.
    static constexpr std::size_t kMaxRectangles = 512;
    void Note(const Rectangle& drawn);
    // The box [x0, x1) x [y0, y1) of the surface is being written.
    void Touch(int x0, int y0, int x1, int y1) {
        if (m_allTouched || x1 <= x0) return;
        y0 = std::max(y0, 0);
        y1 = std::min(y1, int(m_touched.size()));
        const int first = std::max(x0, 0) / m_blockWidth, last = std::min(x1 - 1, m_width - 1) / m_blockWidth;
        if (first > last) return;
        const std::uint32_t bits = (last >= 31 ? ~0u : (1u << (last + 1)) - 1u) & ~((1u << first) - 1u);
        for (int y = y0; y < y1; ++y) m_touched[std::size_t(y)] |= bits;
    }
    // The surface this memory keeps, for TakeChanged to find.
    void Keep(const std::uint32_t* surface, int width, int height, int pitch);

    bool m_clearPending = false;
    // Rows written since the last taker asked; all of them when m_allTouched.
    std::vector<std::uint32_t> m_touched;
    int m_blockWidth = 1;
    bool m_allTouched = true;
    const void* m_taker = nullptr;
    Ground m_ground;
    const std::uint32_t* m_surface = nullptr;  // the surface the ground lies on
    int m_width = 0, m_height = 0, m_pitch = 0;
    std::vector<Rectangle> m_drawn;
};

// The drawing surface of a frame: bitmaps (alpha blended), scaled bitmaps,
// text and lines, all clipped to the surface. Font, foreground colour and
// line width persist from call to call until changed.
class Canvas : public Osp::Base::Object {
public:
    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // An own, opaque black surface of the rectangle's size (the position is kept
    // but ignored for drawing).
    result Construct(const Rectangle& rect);
    // Host side: draw into a surface owned by somebody else (a window's frame
    // buffer); pixels must stay valid for the canvas's lifetime.
    result Construct(std::uint32_t* pixels, int width, int height, int pitchPixels);
    // A canvas of the size with no surface at all: every draw checks its
    // arguments as usual and then draws nothing, so that a run which needs
    // no picture (a replay being verified) spends nothing on one. The state
    // (font, colour, line width) is kept as on any canvas.
    result ConstructDiscarding(int width, int height);
    bool IsDiscarding() const { return m_discard; }

    // Top-left corner at the point, unscaled.
    result DrawBitmap(const Point& point, const Bitmap& bitmap);
    // Scaled to fill the rectangle: each axis that shrinks averages the source
    // pixels under a destination pixel by their covered area, each axis that
    // grows repeats the nearest source pixel. E_INVALID_ARG for an empty
    // rectangle.
    result DrawBitmap(const Rectangle& rect, const Bitmap& bitmap);
    // The top-left of the text's line box at the point, in the current font
    // and foreground colour. E_INVALID_STATE when no font has been set.
    result DrawText(const Point& point, const Osp::Base::String& text);
    // Both end points included; lines wider than 1 are centred on the ideal line.
    result DrawLine(const Point& from, const Point& to);

    result SetFont(const Font& font);
    void SetForegroundColor(const Color& color) { m_foreground = color; }
    Color GetForegroundColor() const { return m_foreground; }
    result SetLineWidth(int width);  // E_OUT_OF_RANGE unless width >= 1
    int GetLineWidth() const { return m_lineWidth; }
    // Fills the whole surface with an opaque colour.
    result Clear(const Color& color = Color::COLOR_BLACK);
    // The rectangle, clipped to the surface, in the colour blended with its
    // own alpha (an opaque colour is written as it is), row by row; the
    // foreground colour and line width are not used or changed.
    // E_INVALID_ARG for an empty rectangle.
    result FillRectangle(const Color& color, const Rectangle& rect);

    // Host side: the surface still has to be cleared to opaque black before
    // anything is drawn on it, and *pending says so until it is done. The
    // first draw does it, or skips it when that draw covers every pixel with
    // opaque ones (an opaque bitmap over the whole surface, or a Clear);
    // whoever owns the flag clears the surface itself if it is still set
    // after the canvas is gone. pending must outlive the canvas.
    void DeferClear(bool* pending) { m_clearPending = pending; }
    // Host side: the same, with the clear's flag in the owner's memory, which
    // this canvas keeps up to date (see SurfaceMemory) and uses to draw a
    // ground only where it was drawn over. memory must outlive the canvas.
    void Remember(SurfaceMemory* memory) {
        m_memory = memory;
        m_clearPending = memory ? &memory->m_clearPending : nullptr;
    }

    // Host side, for hosts and tests.
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetPitchPixels() const { return m_pitch; }
    const std::uint32_t* GetPixels() const {
        SettleClear(false);
        return m_pixels;
    }
    std::uint32_t GetPixel(int x, int y) const {
        assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
        SettleClear(false);
        return m_pixels[std::size_t(y) * m_pitch + x];
    }
    // Width in pixels that DrawText would use for the text in the current font.
    int GetTextWidth(const Osp::Base::String& text) const;

private:
    using Ground = SurfaceMemory::Ground;
    // Does a deferred clear before a draw, or drops it when the draw covers
    // the whole surface with opaque pixels.
    void SettleClear(bool drawCoversSurface) const {
        if (m_clearPending && *m_clearPending) ClearDeferred(drawCoversSurface);
    }
    void ClearDeferred(bool drawCoversSurface) const;
    // A draw is about to write inside the clipped box [x0, x1) x [y0, y1).
    void Drawing(long long x0, long long y0, long long x1, long long y1) const {
        if (m_memory && m_memory->m_ground.kind != Ground::None) {
            m_memory->Note(Rectangle(int(x0), int(y0), int(x1 - x0), int(y1 - y0)));
            m_memory->Touch(int(x0), int(y0), int(x1), int(y1));
        }
    }
    // A draw covers the whole surface with this opaque ground: true when the
    // ground was put back only where drawn over (the draw is done), false
    // when the caller draws it whole. Either way it is the remembered ground
    // from here on, with nothing drawn over it.
    bool Reground(const Ground& ground, const Bitmap* picture) const;

    std::vector<std::uint32_t> m_own;
    std::uint32_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    Color m_foreground = Color::COLOR_WHITE;
    int m_lineWidth = 1;
    std::shared_ptr<FontFace> m_face;
    bool* m_clearPending = nullptr;
    SurfaceMemory* m_memory = nullptr;
    bool m_discard = false;
};

}  // namespace Graphics
}  // namespace Osp
