// SPDX-License-Identifier: Zlib
// test_spritelib_hostile.h: the properties the raster operations keep under
// hostile arguments, shared by the randomised tests and the fuzz targets
// (fuzz/), so that both check exactly the same thing.
//
// A case is a small screen of 8- or 16-bit pixels framed by guard pixels, a
// clip rectangle inside that screen, six int arguments from anywhere in the
// int range and a colour. Each buffer is allocated at its exact size, so a
// stray access beyond the guards lands in AddressSanitizer's red zone, and
// one inside them changes a guard pixel. Run_Case returns an empty string
// when the operation kept its contract and otherwise says what went wrong.
//
// Needs no test framework: the fuzz targets link it without GoogleTest.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "spritelib/spritelib.h"

namespace hostile {

enum class Op {
    ClipLine,
    DrawClipLine,
    DrawClipLine16,
    HLine,
    HLine16,
    VLine,
    VLine16,
    Triangle2D,
    TopTri,
    BottomTri,
    TriangleFP2D,
    TopTriFP,
    BottomTriFP,
    Triangle2D16,
    TopTri16,
    BottomTri16,
    ColorScan,
    ColorScan16,
    Polygon2D,
    Polygon2D16,
    kCount
};

inline const char* Op_Name(Op op) {
    static const char* const names[] = {
        "Clip_Line",          "Draw_Clip_Line",   "Draw_Clip_Line16", "HLine",
        "HLine16",            "VLine",            "VLine16",          "Draw_Triangle_2D",
        "Draw_Top_Tri",       "Draw_Bottom_Tri",  "Draw_TriangleFP_2D", "Draw_Top_TriFP",
        "Draw_Bottom_TriFP",  "Draw_Triangle_2D16", "Draw_Top_Tri16", "Draw_Bottom_Tri16",
        "Color_Scan",         "Color_Scan16",     "Draw_Polygon2D",   "Draw_Polygon2D16"};
    return names[static_cast<int>(op)];
}

// For test reports: the operation's library name.
inline void PrintTo(Op op, std::ostream* os) { *os << Op_Name(op); }

// Everything one call needs. The screen is width x height; the clip
// rectangle lies inside it (as the library requires of its callers).
struct Raster_Case {
    int width = 1;
    int height = 1;
    bool oddPitch = false;  // 16-bit buffers: a pitch with one spare byte
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int v[6] = {0, 0, 0, 0, 0, 0};  // the int arguments before colour and buffer
    int color = 1;
    // Colour scans: the range or pair to look for, and one pixel of the
    // screen that holds a match (when plant is set).
    int low = 0, high = 0;
    bool plant = false;
    int plantX = 0, plantY = 0;
    // Polygon outlines: the origin is v[0], v[1]; `active` is v[2] & 1.
    static constexpr int kMostVertices = 8;
    int vertexCount = 0;
    VERTEX2DF vertices[kMostVertices] = {};
};

// Draws a case from any source with Next() (an int anywhere in the int
// range, weighted toward edges) and Raw() (uniform 64 bits). Every few
// cases take the full 400 x 240 screen and its default clip rectangle.
template <typename Source>
Raster_Case Make_Case(Source& src) {
    Raster_Case c;
    const auto below = [&](int n) { return static_cast<int>(src.Raw() % static_cast<std::uint64_t>(n)); };
    if (below(128) == 0) {
        c.width = 400;
        c.height = 240;
        c.maxX = 399;
        c.maxY = 239;
    } else {
        c.width = 1 + below(40);
        c.height = 1 + below(30);
        if (below(3) == 0) {
            c.maxX = c.width - 1;
            c.maxY = c.height - 1;
        } else {
            c.minX = below(c.width);
            c.maxX = c.minX + below(c.width - c.minX);
            c.minY = below(c.height);
            c.maxY = c.minY + below(c.height - c.minY);
        }
    }
    c.oddPitch = below(2) == 0;
    const int edges[4] = {c.minX, c.maxX, c.minY, c.maxY};
    for (int& value : c.v) {
        // A third of the arguments sit on or next to a clip edge, where
        // off-by-one faults live; the rest come from the whole range.
        value = below(3) == 0 ? edges[below(4)] + below(7) - 3 : src.Next();
    }
    c.color = static_cast<int>(static_cast<std::uint32_t>(src.Raw()));
    c.low = below(256);
    c.high = below(8) == 0 ? below(256) : c.low + below(256 - c.low);
    c.plant = below(3) != 0;
    c.plantX = below(c.width);
    c.plantY = below(c.height);
    c.vertexCount = below(Raster_Case::kMostVertices + 1);
    for (VERTEX2DF& vertex : c.vertices) {
        // Near the screen with fractions, anywhere an int reaches, beyond
        // what an int holds (those saturate), or landing next to a clip
        // edge once the origin is added.
        float* const both[2] = {&vertex.x, &vertex.y};
        for (int axis = 0; axis < 2; ++axis) {
            float& f = *both[axis];
            switch (below(4)) {
            case 0: f = static_cast<float>(below(80000) - 40000) / 64.0f; break;
            case 1: f = static_cast<float>(src.Next()); break;
            case 2: f = below(2) ? 1.0e30f : -1.0e30f; break;
            default:
                f = static_cast<float>(edges[2 * axis + below(2)] + below(7) - 3) - static_cast<float>(c.v[axis]);
                break;
            }
        }
    }
    return c;
}

// A screen of Pixel framed by kGuard pixels on every side. The frame holds
// `guard`, the screen `fill`; Changed() lists what a call altered.
template <typename Pixel>
class Field {
public:
    static constexpr int kGuard = 4;

    Field(int width, int height, bool oddPitch, Pixel guard, Pixel fill)
        : m_width(width), m_height(height), m_stride(width + 2 * kGuard),
          m_rows(height + 2 * kGuard), m_oddPitch(oddPitch && sizeof(Pixel) == 2),
          m_pixels(new Pixel[Size()]), m_pristine(new Pixel[Size()]) {
        std::fill_n(m_pixels.get(), Size(), guard);
        for (int y = 0; y < height; ++y) std::fill_n(&At(0, y), width, fill);
        std::memcpy(m_pristine.get(), m_pixels.get(), Size() * sizeof(Pixel));
    }

    unsigned char* Buffer() { return reinterpret_cast<unsigned char*>(&At(0, 0)); }
    int Pitch() const { return m_stride * static_cast<int>(sizeof(Pixel)) + (m_oddPitch ? 1 : 0); }
    // x in -kGuard .. width + kGuard - 1, y in -kGuard .. height + kGuard - 1.
    Pixel& At(int x, int y) {
        return m_pixels[static_cast<std::size_t>(y + kGuard) * m_stride + static_cast<std::size_t>(x + kGuard)];
    }

    // Calls visit(x, y, value) for every pixel, frame included, that differs
    // from what it held at construction; returns how many there were.
    template <typename Visit>
    long Changed(Visit visit) {
        long n = 0;
        const std::size_t rowBytes = static_cast<std::size_t>(m_stride) * sizeof(Pixel);
        for (int r = 0; r < m_rows; ++r) {
            const Pixel* now = &m_pixels[static_cast<std::size_t>(r) * m_stride];
            const Pixel* was = &m_pristine[static_cast<std::size_t>(r) * m_stride];
            if (std::memcmp(now, was, rowBytes) == 0) continue;
            for (int i = 0; i < m_stride; ++i) {
                if (now[i] == was[i]) continue;
                ++n;
                visit(i - kGuard, r - kGuard, now[i]);
            }
        }
        return n;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    std::size_t Size() const { return static_cast<std::size_t>(m_stride) * m_rows; }

    int m_width, m_height, m_stride, m_rows;
    bool m_oddPitch;
    std::unique_ptr<Pixel[]> m_pixels;
    std::unique_ptr<Pixel[]> m_pristine;
};

// Puts the case's clip rectangle and screen size in force. The tests put
// the library's own back afterwards (ScopedClip of the sprite tests).
inline void Apply_Globals(const Raster_Case& c) {
    min_clip_x = c.minX;
    min_clip_y = c.minY;
    max_clip_x = c.maxX;
    max_clip_y = c.maxY;
    screen_width = c.width;
    screen_height = c.height;
}

// A case of the given screen and clip rectangle, all else at its default.
inline Raster_Case Screen_Case(int width, int height, int minX, int minY, int maxX, int maxY) {
    Raster_Case c;
    c.width = width;
    c.height = height;
    c.minX = minX;
    c.minY = minY;
    c.maxX = maxX;
    c.maxY = maxY;
    return c;
}

namespace detail {

inline std::string Describe(const Raster_Case& c) {
    std::ostringstream s;
    s << "screen " << c.width << "x" << c.height << (c.oddPitch ? " (odd pitch)" : "") << ", clip (" << c.minX
      << ", " << c.minY << ")-(" << c.maxX << ", " << c.maxY << "), args";
    for (int value : c.v) s << " " << value;
    s << ", colour " << c.color;
    return s.str();
}

inline bool In_Clip(const Raster_Case& c, long long x, long long y) {
    return c.minX <= x && x <= c.maxX && c.minY <= y && y <= c.maxY;
}

// The documented clipping, written out on 128-bit integers: each outside
// endpoint moves onto the edge its region code names (a corner tries its
// horizontal edge first), by base + offset scaled along the segment and
// truncated toward zero, plus one when that is negative for the first
// endpoint and for any corner. Visible only when all four results are
// inside.
struct Model_Clip {
    using Wide = __int128;
    const Raster_Case& c;

    int Code(Wide x, Wide y) const {
        int code = y < c.minY ? 8 : (y > c.maxY ? 4 : 0);
        return code | (x < c.minX ? 1 : (x > c.maxX ? 2 : 0));
    }
    static Wide Moved(Wide base, Wide num, Wide den, bool half) {
        const Wide v = base + num / den;
        return half && v < 0 ? v + 1 : v;
    }
    // Endpoint (px, py) moved toward (qx, qy).
    void Move(int code, bool first, Wide& px, Wide& py, Wide qx, Wide qy) const {
        if (code == 0) return;
        const bool corner = (code & 3) && (code & 12);
        const bool half = first || corner;
        if (code & 12) {
            const Wide edgeY = (code & 8) ? c.minY : c.maxY;
            const Wide x = Moved(px, (qx - px) * (edgeY - py), qy - py, half);
            if (!corner || (c.minX <= x && x <= c.maxX)) {
                px = x;
                py = edgeY;
                return;
            }
        }
        const Wide edgeX = (code & 1) ? c.minX : c.maxX;
        py = Moved(py, (qy - py) * (edgeX - px), qx - px, half);
        px = edgeX;
    }
    // 1 and the clipped endpoints, or 0 and the endpoints as given.
    int Run(int& x0, int& y0, int& x1, int& y1) const {
        const int c0 = Code(x0, y0);
        const int c1 = Code(x1, y1);
        if (c0 & c1) return 0;
        Wide ax = x0, ay = y0, bx = x1, by = y1;
        Move(c0, true, ax, ay, x1, y1);
        Move(c1, false, bx, by, x0, y0);
        if (Code(ax, ay) || Code(bx, by)) return 0;
        x0 = static_cast<int>(ax);
        y0 = static_cast<int>(ay);
        x1 = static_cast<int>(bx);
        y1 = static_cast<int>(by);
        return 1;
    }
};

inline std::string Check_Clip_Line(const Raster_Case& c) {
    int x0 = c.v[0], y0 = c.v[1], x1 = c.v[2], y1 = c.v[3];
    const int got = Clip_Line(x0, y0, x1, y1);
    int ex0 = c.v[0], ey0 = c.v[1], ex1 = c.v[2], ey1 = c.v[3];
    const int want = Model_Clip{c}.Run(ex0, ey0, ex1, ey1);
    if (got == want && x0 == ex0 && y0 == ey0 && x1 == ex1 && y1 == ey1) return "";
    std::ostringstream s;
    s << "returned " << got << " with (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << "), expected " << want
      << " with (" << ex0 << ", " << ey0 << ")-(" << ex1 << ", " << ey1 << ")";
    return s.str();
}

// Collects the first fault among the changed pixels of a writer.
class Fault {
public:
    void Note(const std::string& what) {
        if (m_text.empty()) m_text = what;
    }
    template <typename Pixel>
    void Pixel_Fault(const char* what, int x, int y, Pixel value) {
        if (!m_text.empty()) return;
        std::ostringstream s;
        s << what << " at (" << x << ", " << y << "), value " << static_cast<unsigned>(value);
        m_text = s.str();
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// A writer's field: guard and screen start equal, at a value the colour
// cannot have, so that every written pixel shows.
template <typename Pixel>
Field<Pixel> Writer_Field(const Raster_Case& c) {
    const Pixel color = static_cast<Pixel>(c.color);
    const Pixel background = static_cast<Pixel>(color ^ 0x5A);
    return Field<Pixel>(c.width, c.height, c.oddPitch, background, background);
}

// Every changed pixel must be inside the clip rectangle, hold the colour
// and satisfy `allowed`; returns the changed count through `count`.
template <typename Pixel, typename Allowed>
void Check_Writes(const Raster_Case& c, Field<Pixel>& field, Fault& fault, long& count, Allowed allowed) {
    const Pixel color = static_cast<Pixel>(c.color);
    count = field.Changed([&](int x, int y, Pixel value) {
        if (!In_Clip(c, x, y)) fault.Pixel_Fault("wrote outside the clip rectangle", x, y, value);
        else if (value != color) fault.Pixel_Fault("wrote a colour other than the low bits", x, y, value);
        else if (!allowed(x, y)) fault.Pixel_Fault("wrote a pixel the operation does not cover", x, y, value);
    });
}

template <typename Pixel>
std::string Check_Clipped_Line(const Raster_Case& c) {
    Field<Pixel> field = Writer_Field<Pixel>(c);
    const auto draw = sizeof(Pixel) == 1 ? Draw_Clip_Line : Draw_Clip_Line16;
    Fault fault;
    if (draw(c.v[0], c.v[1], c.v[2], c.v[3], c.color, field.Buffer(), field.Pitch()) != 1) fault.Note("did not return 1");
    int x0 = c.v[0], y0 = c.v[1], x1 = c.v[2], y1 = c.v[3];
    const bool visible = Model_Clip{c}.Run(x0, y0, x1, y1) == 1;
    const auto within = [](long long v, long long a, long long b) { return (a <= v && v <= b) || (b <= v && v <= a); };
    long count = 0;
    Check_Writes(c, field, fault, count, [&](int x, int y) { return visible && within(x, x0, x1) && within(y, y0, y1); });
    if (visible && fault.Text().empty()) {
        const long long dx = x1 > x0 ? x1 - x0 : x0 - x1;
        const long long dy = y1 > y0 ? y1 - y0 : y0 - y1;
        const long long expected = (dx > dy ? dx : dy) + 1;
        const Pixel color = static_cast<Pixel>(c.color);
        if (field.At(x0, y0) != color || field.At(x1, y1) != color) fault.Note("missed an endpoint of the visible part");
        else if (count != expected) fault.Note("wrote " + std::to_string(count) + " pixels, not " + std::to_string(expected));
    }
    return fault.Text();
}

// HLine, VLine, VLine16 and HLine16: the span ordered and cut to the clip
// rectangle, exactly (nothing at all for HLine16).
template <typename Pixel>
std::string Check_Span(const Raster_Case& c, bool horizontal, bool writes) {
    Field<Pixel> field = Writer_Field<Pixel>(c);
    const int a = c.v[0] < c.v[1] ? c.v[0] : c.v[1];
    const int b = c.v[0] < c.v[1] ? c.v[1] : c.v[0];
    const int at = c.v[2];
    if (horizontal) {
        (sizeof(Pixel) == 1 ? HLine : HLine16)(c.v[0], c.v[1], at, c.color, field.Buffer(), field.Pitch());
    } else {
        (sizeof(Pixel) == 1 ? VLine : VLine16)(c.v[0], c.v[1], at, c.color, field.Buffer(), field.Pitch());
    }
    const long long lo = a > (horizontal ? c.minX : c.minY) ? a : (horizontal ? c.minX : c.minY);
    const long long hi = b < (horizontal ? c.maxX : c.maxY) ? b : (horizontal ? c.maxX : c.maxY);
    const bool across = horizontal ? (c.minY <= at && at <= c.maxY) : (c.minX <= at && at <= c.maxX);
    const long long expected = writes && across && lo <= hi ? hi - lo + 1 : 0;
    Fault fault;
    long count = 0;
    Check_Writes(c, field, fault, count, [&](int x, int y) {
        const int along = horizontal ? x : y;
        const int other = horizontal ? y : x;
        return expected > 0 && other == at && lo <= along && along <= hi;
    });
    if (fault.Text().empty() && count != expected)
        fault.Note("filled " + std::to_string(count) + " pixels, not " + std::to_string(expected));
    return fault.Text();
}

using Tri_Fn = void (*)(int, int, int, int, int, int, int, unsigned char*, int);

// The triangle fillers: only clip pixels in the colour; the 16-bit family
// writes nothing. Where every coordinate is small enough for float edges to
// be exact, nothing may land outside the vertices' box widened by one
// column each side (the rounding the fillers allow themselves).
template <typename Pixel>
std::string Check_Triangle(const Raster_Case& c, Tri_Fn fill, int shape, bool writes) {
    Field<Pixel> field = Writer_Field<Pixel>(c);
    fill(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.color, field.Buffer(), field.Pitch());
    // shape 0: three vertices; 1: flat top (y2 is y1); 2: flat bottom (y2 is y3).
    const int ys[3] = {c.v[1], shape == 0 ? c.v[3] : (shape == 1 ? c.v[1] : c.v[5]), c.v[5]};
    const int xs[3] = {c.v[0], c.v[2], c.v[4]};
    bool small = true;
    long long minX = LLONG_MAX, maxX = LLONG_MIN, minY = LLONG_MAX, maxY = LLONG_MIN;
    for (int i = 0; i < 3; ++i) {
        small = small && xs[i] > -4096 && xs[i] < 4096 && ys[i] > -4096 && ys[i] < 4096;
        minX = xs[i] < minX ? xs[i] : minX;
        maxX = xs[i] > maxX ? xs[i] : maxX;
        minY = ys[i] < minY ? ys[i] : minY;
        maxY = ys[i] > maxY ? ys[i] : maxY;
    }
    Fault fault;
    long count = 0;
    Check_Writes(c, field, fault, count, [&](int x, int y) {
        return writes && (!small || (minX - 1 <= x && x <= maxX + 1 && minY <= y && y <= maxY));
    });
    return fault.Text();
}

// The rectangle a scan visits: corners clamped to the screen, not reordered.
struct Scan_Rect {
    explicit Scan_Rect(const Raster_Case& c)
        : x0(Clamp(c.v[0], c.width)), y0(Clamp(c.v[1], c.height)), x1(Clamp(c.v[2], c.width)),
          y1(Clamp(c.v[3], c.height)) {}
    static int Clamp(int v, int size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); }
    bool Contains(int x, int y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
    bool Any() const { return x0 <= x1 && y0 <= y1; }
    int x0, y0, x1, y1;
};

// The scans: the frame outside the screen holds matching pixels and the
// screen non-matching ones but for the planted pixel, so any read outside
// the screen, or a wrong clamp, shows in the result.
inline std::string Check_Scan8(const Raster_Case& c) {
    const bool matchable = c.low <= c.high;
    // A screen value outside low..high, unless the range takes every byte.
    const bool everything = c.low == 0 && c.high == 255;
    const std::uint8_t fill = c.low > 0 ? 0 : 255;
    const std::uint8_t guard = static_cast<std::uint8_t>(c.low);
    Field<std::uint8_t> field(c.width, c.height, false, guard, fill);
    if (c.plant && matchable) field.At(c.plantX, c.plantY) = static_cast<std::uint8_t>(c.high);
    const int got = Color_Scan(c.v[0], c.v[1], c.v[2], c.v[3], static_cast<unsigned char>(c.low),
                               static_cast<unsigned char>(c.high), field.Buffer(), field.Pitch());
    const Scan_Rect rect(c);
    const bool planted = c.plant && matchable && rect.Contains(c.plantX, c.plantY);
    const int want = planted || (everything && rect.Any());
    if (got == want) return "";
    return "returned " + std::to_string(got) + ", expected " + std::to_string(want) + " (planted " +
           (c.plant ? std::to_string(c.plantX) + ", " + std::to_string(c.plantY) : std::string("nothing")) + ")";
}

inline std::string Check_Scan16(const Raster_Case& c) {
    const std::uint16_t color0 = static_cast<std::uint16_t>(c.color);
    const std::uint16_t color1 = static_cast<std::uint16_t>(static_cast<unsigned>(c.color) >> 16);
    std::uint16_t fill = static_cast<std::uint16_t>(color0 + 1);
    while (fill == color0 || fill == color1) ++fill;
    Field<std::uint16_t> field(c.width, c.height, c.oddPitch, c.low & 1 ? color0 : color1, fill);
    if (c.plant) field.At(c.plantX, c.plantY) = c.high & 1 ? color0 : color1;
    const int got = Color_Scan16(c.v[0], c.v[1], c.v[2], c.v[3], color0, color1, field.Buffer(), field.Pitch());
    const Scan_Rect rect(c);
    const int want = c.plant && rect.Contains(c.plantX, c.plantY);
    if (got == want) return "";
    return "returned " + std::to_string(got) + ", expected " + std::to_string(want);
}

// The outline: drawn only while active, only clip pixels in the colour, and
// where every vertex lands near the screen, only inside their box.
template <typename Pixel>
std::string Check_Polygon(const Raster_Case& c) {
    Field<Pixel> field = Writer_Field<Pixel>(c);
    VERTEX2DF vertices[Raster_Case::kMostVertices];
    std::copy(c.vertices, c.vertices + Raster_Case::kMostVertices, vertices);
    POLYGON2D_TYP poly{};
    poly.active = c.v[2] & 1;
    poly.vertexCount = c.vertexCount;
    poly.originX = c.v[0];
    poly.originY = c.v[1];
    poly.color = c.color;
    poly.vertices = vertices;
    const int got = (sizeof(Pixel) == 1 ? Draw_Polygon2D : Draw_Polygon2D16)(&poly, field.Buffer(), field.Pitch());
    Fault fault;
    if (got != (poly.active ? 1 : 0)) fault.Note("returned " + std::to_string(got));
    bool near = true;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i < c.vertexCount; ++i) {
        // On the screen at the truncated float sums.
        const double x = std::trunc(static_cast<double>(static_cast<float>(c.v[0]) + vertices[i].x));
        const double y = std::trunc(static_cast<double>(static_cast<float>(c.v[1]) + vertices[i].y));
        near = near && std::fabs(x) < 4096.0 && std::fabs(y) < 4096.0;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    long count = 0;
    Check_Writes(c, field, fault, count, [&](int x, int y) {
        return poly.active && (!near || (minX <= x && x <= maxX && minY <= y && y <= maxY));
    });
    if (!std::equal(vertices, vertices + Raster_Case::kMostVertices, c.vertices,
                    [](const VERTEX2DF& a, const VERTEX2DF& b) { return std::memcmp(&a, &b, sizeof a) == 0; }))
        fault.Note("changed the vertices");
    return fault.Text();
}

}  // namespace detail

// Runs one operation on one case with the case's clip rectangle and screen
// in force (left so afterwards); empty when every property held.
inline std::string Run_Case(Op op, const Raster_Case& c) {
    using namespace detail;
    Apply_Globals(c);
    std::string fault;
    switch (op) {
    case Op::ClipLine: fault = Check_Clip_Line(c); break;
    case Op::DrawClipLine: fault = Check_Clipped_Line<std::uint8_t>(c); break;
    case Op::DrawClipLine16: fault = Check_Clipped_Line<std::uint16_t>(c); break;
    case Op::HLine: fault = Check_Span<std::uint8_t>(c, true, true); break;
    case Op::HLine16: fault = Check_Span<std::uint16_t>(c, true, false); break;
    case Op::VLine: fault = Check_Span<std::uint8_t>(c, false, true); break;
    case Op::VLine16: fault = Check_Span<std::uint16_t>(c, false, true); break;
    case Op::Triangle2D: fault = Check_Triangle<std::uint8_t>(c, Draw_Triangle_2D, 0, true); break;
    case Op::TopTri: fault = Check_Triangle<std::uint8_t>(c, Draw_Top_Tri, 1, true); break;
    case Op::BottomTri: fault = Check_Triangle<std::uint8_t>(c, Draw_Bottom_Tri, 2, true); break;
    case Op::TriangleFP2D: fault = Check_Triangle<std::uint8_t>(c, Draw_TriangleFP_2D, 0, true); break;
    case Op::TopTriFP: fault = Check_Triangle<std::uint8_t>(c, Draw_Top_TriFP, 1, true); break;
    case Op::BottomTriFP: fault = Check_Triangle<std::uint8_t>(c, Draw_Bottom_TriFP, 2, true); break;
    case Op::Triangle2D16: fault = Check_Triangle<std::uint16_t>(c, Draw_Triangle_2D16, 0, false); break;
    case Op::TopTri16: fault = Check_Triangle<std::uint16_t>(c, Draw_Top_Tri16, 1, false); break;
    case Op::BottomTri16: fault = Check_Triangle<std::uint16_t>(c, Draw_Bottom_Tri16, 2, false); break;
    case Op::ColorScan: fault = Check_Scan8(c); break;
    case Op::ColorScan16: fault = Check_Scan16(c); break;
    case Op::Polygon2D: fault = Check_Polygon<std::uint8_t>(c); break;
    case Op::Polygon2D16: fault = Check_Polygon<std::uint16_t>(c); break;
    case Op::kCount: break;
    }
    if (fault.empty()) return fault;
    return std::string(Op_Name(op)) + ": " + fault + " [" + Describe(c) + "]";
}

}  // namespace hostile
