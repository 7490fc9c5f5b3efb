// SPDX-License-Identifier: Zlib
// bench_raster.cpp: the library's rasterisers against memset of the same
// bytes and against SDL2's software renderer drawing the same shapes.
//
// Rates are pixels (bytes for memset) per second. Each side counts the pixels
// it really fills, by drawing each shape alone into a cleared buffer once
// before timing, so that a filler that covers a slightly different set of
// pixels is credited with what it drew.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "bench/Bench.h"
#include "bench/SdlTarget.h"
#include "spritelib/span_fill.h"  // the span paths, to time each and name the one in use
#include "spritelib/spritelib.h"

namespace tarvik_bench {
namespace {

constexpr int kPitch8 = kScreenWidth;
constexpr int kPitch16 = kScreenWidth * 2;
constexpr int kColour = 200;  // what SdlTarget's grey maps to in 8 bits

// Small triangles against the same rows written by one memset call each:
// the fillers before their spans were written inline read 0.45 (float) and
// 0.52 (16.16) of it; the goal asks 1.3 times the float figure.
constexpr double kSmallAgainstRows = 0.6;

struct Buffers {
    std::vector<std::uint8_t> pixels8 = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight);
    std::vector<std::uint16_t> pixels16 = std::vector<std::uint16_t>(kScreenWidth * kScreenHeight);
    unsigned char* Bytes8() { return pixels8.data(); }
    unsigned char* Bytes16() { return reinterpret_cast<unsigned char*>(pixels16.data()); }
    void Clear() {
        std::fill(pixels8.begin(), pixels8.end(), 0);
        std::fill(pixels16.begin(), pixels16.end(), 0);
    }
    long long CountSet() const {
        return std::count_if(pixels8.begin(), pixels8.end(), [](std::uint8_t p) { return p != 0; }) +
               std::count_if(pixels16.begin(), pixels16.end(), [](std::uint16_t p) { return p != 0; });
    }
};

Buffers& TheBuffers() {
    static Buffers buffers;
    return buffers;
}

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------

struct Triangle {
    int x1, y1, x2, y2, x3, y3;
};

// The four halves of the screen cut along its two diagonals.
std::vector<Triangle> LargeTriangles() {
    const int r = kScreenWidth - 1, b = kScreenHeight - 1;
    return {{0, 0, r, 0, 0, b}, {r, 0, r, b, 0, b}, {0, 0, r, b, 0, b}, {0, 0, r, 0, r, b}};
}

// 64 triangles about 10 pixels high on an 8 x 8 grid, in three shapes and
// all vertex orders, so that every split case of the fillers is taken.
std::vector<Triangle> SmallTriangles() {
    std::vector<Triangle> out;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const int x = 20 + 45 * i, y = 10 + 28 * j;
            Triangle t;
            switch ((i + j) % 3) {
            case 0: t = {x, y, x + 12, y + 4, x + 4, y + 10}; break;  // split in the middle
            case 1: t = {x, y, x + 11, y, x + 5, y + 10}; break;      // flat top
            default: t = {x + 6, y, x, y + 10, x + 12, y + 10}; break;  // flat bottom
            }
            if (i % 2) std::swap(t.x1, t.x3), std::swap(t.y1, t.y3);
            if (j % 2) std::swap(t.x2, t.x3), std::swap(t.y2, t.y3);
            out.push_back(t);
        }
    }
    return out;
}

struct Line {
    int x0, y0, x1, y1;
};

// 16 lines of `length` pixels (the longer of |dx| and |dy|, plus one),
// centred on the screen, at slopes across the whole octant: x-major and,
// where the screen is tall enough, y-major, in both directions.
std::vector<Line> LinesOf(int length) {
    std::vector<Line> out;
    const int run = length - 1;
    for (int i = 0; i < 16; ++i) {
        const bool yMajor = run < kScreenHeight && i % 2 == 1;
        const int rise = (i / 2) * std::min(run, kScreenHeight - 1) / 8;
        const int dx = yMajor ? rise : run, dy = yMajor ? run : rise;
        const int x0 = (kScreenWidth - 1 - dx) / 2, y0 = (kScreenHeight - 1 - dy) / 2;
        Line l = {x0, y0, x0 + dx, y0 + dy};
        if (i % 4 >= 2) std::swap(l.y0, l.y1);  // the other diagonal direction
        if (i % 3 == 0) std::swap(l.x0, l.x1), std::swap(l.y0, l.y1);  // drawn backwards
        out.push_back(l);
    }
    return out;
}

constexpr int kLineLengths[] = {10, 50, 100, 200, 400};

// An 8-vertex polygon (a regular octagon of radius 100) in the middle.
struct Octagon {
    VERTEX2DF vertices[8];
    POLYGON2D_TYP poly;
    Octagon() {
        for (int k = 0; k < 8; ++k) {
            const double a = (22.5 + 45.0 * k) * 3.14159265358979323846 / 180.0;
            vertices[k] = {static_cast<float>(100.0 * std::cos(a)), static_cast<float>(100.0 * std::sin(a))};
        }
        poly = POLYGON2D_TYP{1, 8, kScreenWidth / 2, kScreenHeight / 2, {0, 0}, kColour, vertices};
    }
};

// ---------------------------------------------------------------------------
// Counting what each side fills
// ---------------------------------------------------------------------------

// Pixels filled by each draw alone, library side.
template <typename Shape, typename Draw>
std::vector<std::size_t> CountEach(const std::vector<Shape>& shapes, Draw draw) {
    std::vector<std::size_t> counts;
    Buffers& buffers = TheBuffers();
    for (const Shape& s : shapes) {
        buffers.Clear();
        draw(s);
        counts.push_back(static_cast<std::size_t>(buffers.CountSet()));
    }
    buffers.Clear();
    return counts;
}

// The same counts as single blocks from the buffer's start: memset of the
// same number of bytes, each shape's in one call.
std::vector<Block> WholeBlocks(const std::vector<std::size_t>& counts) {
    std::vector<Block> blocks;
    for (std::size_t n : counts) blocks.push_back({0, n});
    return blocks;
}

// What each shape fills, row by row, from the first to the last pixel it
// sets on the row: memset of these is the least a filler that writes one
// span per row can take.
template <typename Shape, typename Draw>
std::vector<Block> RowSpans(const std::vector<Shape>& shapes, Draw draw) {
    std::vector<Block> spans;
    Buffers& buffers = TheBuffers();
    for (const Shape& s : shapes) {
        buffers.Clear();
        draw(s);
        for (int y = 0; y < kScreenHeight; ++y) {
            const std::uint8_t* row = buffers.pixels8.data() + y * kScreenWidth;
            int first = 0, last = kScreenWidth - 1;
            while (first < kScreenWidth && row[first] == 0) ++first;
            while (last >= first && row[last] == 0) --last;
            if (first <= last)
                spans.push_back({static_cast<std::size_t>(y * kScreenWidth + first),
                                 static_cast<std::size_t>(last - first + 1)});
        }
    }
    buffers.Clear();
    return spans;
}

std::int64_t Sum(const std::vector<std::size_t>& v) {
    std::int64_t s = 0;
    for (std::size_t n : v) s += static_cast<std::int64_t>(n);
    return s;
}

// Registers the library side: draws every shape once per iteration.
template <typename Shape, typename Draw>
void RegisterLibrary(const std::string& name, const std::vector<Shape>& shapes, Draw draw) {
    const std::int64_t pixels = Sum(CountEach(shapes, draw));
    benchmark::RegisterBenchmark(name.c_str(), [shapes, draw, pixels](benchmark::State& state) {
        for (auto _ : state) {
            for (const Shape& s : shapes) draw(s);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * pixels);
        state.counters["pixels"] = static_cast<double>(pixels);
    });
}

// ---------------------------------------------------------------------------
// SDL2 side
// ---------------------------------------------------------------------------

void SdlTriangles(SDL_Renderer* renderer, const std::vector<Triangle>& triangles) {
    // All triangles in one call: the renderer's cheapest way to take them.
    // Pixel centres lie at +0.5 in SDL's coordinates.
    std::vector<SDL_Vertex> v;
    const SDL_Color c = SdlTarget::Colour();
    for (const Triangle& t : triangles) {
        v.push_back({{t.x1 + 0.5f, t.y1 + 0.5f}, c, {0, 0}});
        v.push_back({{t.x2 + 0.5f, t.y2 + 0.5f}, c, {0, 0}});
        v.push_back({{t.x3 + 0.5f, t.y3 + 0.5f}, c, {0, 0}});
    }
    SDL_RenderGeometry(renderer, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void SdlLines(SDL_Renderer* renderer, const std::vector<Line>& lines) {
    for (const Line& l : lines) SDL_RenderDrawLine(renderer, l.x0, l.y0, l.x1, l.y1);
}

// The lowest of the wanted depths on which the renderer draws the shapes
// at all, 32 when none of them works.
template <typename Shape, typename Draw>
int SdlDepthFor(const std::vector<int>& wanted, const std::vector<Shape>& shapes, Draw draw) {
    for (int bpp : wanted) {
        SdlTarget target(bpp);
        if (!target.Ok()) continue;
        draw(target.Renderer(), shapes);
        if (target.CountSet() > 0) return bpp;
    }
    return 32;
}

template <typename Shape, typename Draw>
void RegisterSdl(const std::string& name, int bpp, const std::vector<Shape>& shapes, Draw draw) {
    benchmark::RegisterBenchmark(name.c_str(), [bpp, shapes, draw](benchmark::State& state) {
        SdlTarget target(bpp);
        if (!target.Ok()) {
            state.SkipWithError(("SDL software renderer: " + target.Error()).c_str());
            return;
        }
        std::int64_t pixels = 0;
        for (const Shape& s : shapes) {
            target.Clear();
            draw(target.Renderer(), std::vector<Shape>{s});
            pixels += target.CountSet();
        }
        target.Clear();
        for (auto _ : state) {
            draw(target.Renderer(), shapes);
            // The renderer queues its commands; only a flush draws them.
            SDL_RenderFlush(target.Renderer());
        }
        state.SetItemsProcessed(state.iterations() * pixels);
        // What it filled per batch, to set beside the library's count.
        state.counters["pixels"] = static_cast<double>(pixels);
    });
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

Ratio RateRow(const std::string& what, const std::string& figure, const std::string& yardstick,
              const std::string& yardText, const std::string& goal,
              std::function<bool(double, double, double)> met) {
    Ratio r;
    r.what = what;
    r.figure = figure;
    r.quantity = Quantity::kRate;
    r.yardstick = yardstick;
    r.yardstickText = yardText;
    r.goalText = goal;
    r.met = met;
    return r;
}

void RegisterHLine(RatioTable& table) {
    benchmark::RegisterBenchmark("BM_HLine_Rows", [](benchmark::State& state) {
        unsigned char* buffer = TheBuffers().Bytes8();
        int colour = 1;
        for (auto _ : state) {
            for (int y = 0; y < kScreenHeight; ++y) HLine(0, kScreenWidth - 1, y, colour, buffer, kPitch8);
            colour = (colour + 1) & 0xff;
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
    });
    table.Add(RateRow("HLine, 240 whole 400-pixel rows, 8-bit", "BM_HLine_Rows", "BM_MemsetRows",
                      "memset of the rows", ">= 1.0", RatioAtLeast(1.0)));
}

// The library's figure for `name` on one span path: the library side timed
// with that path in use, then the path it had put back.
template <typename Shape, typename Draw>
void RegisterOnPath(const std::string& name, spritelib_detail::Span_Path path, const std::vector<Shape>& shapes,
                    Draw draw) {
    const std::int64_t pixels = Sum(CountEach(shapes, draw));
    benchmark::RegisterBenchmark(name.c_str(), [shapes, draw, pixels, path](benchmark::State& state) {
        const spritelib_detail::Span_Path before = spritelib_detail::Current_Span_Path();
        spritelib_detail::Use_Span_Path(path);
        for (auto _ : state) {
            for (const Shape& s : shapes) draw(s);
            benchmark::ClobberMemory();
        }
        spritelib_detail::Use_Span_Path(before);
        state.SetItemsProcessed(state.iterations() * pixels);
    });
}

std::string PathKey(spritelib_detail::Span_Path path) { return spritelib_detail::Span_Path_Id(path); }

std::string Printf(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The goals of the large 16.16 triangles, by span path; none on the others.
double LargeFixedGoal(spritelib_detail::Span_Path path) {
    const std::string id = PathKey(path);
    return id == "Avx512" ? 0.65 : id == "Avx2" ? 0.5 : 0.0;
}

void RegisterTriangles(RatioTable& table) {
    using Filler = void (*)(int, int, int, int, int, int, int, unsigned char*, int);
    const struct {
        const char* name;
        Filler fill;
    } fillers[] = {{"Draw_Triangle_2D", Draw_Triangle_2D}, {"Draw_TriangleFP_2D", Draw_TriangleFP_2D}};
    const struct {
        const char* name;
        const char* text;
        std::vector<Triangle> triangles;
        bool large;
    } sets[] = {{"large", "large (half the screen, 4 per batch)", LargeTriangles(), true},
                {"small", "small (10 pixels high, 64 per batch)", SmallTriangles(), false}};
    const double largeGoal = LargeFixedGoal(spritelib_detail::Current_Span_Path());

    for (const auto& set : sets) {
        const int bpp = SdlDepthFor({8, 16}, set.triangles, SdlTriangles);
        const std::string sdlName = std::string("BM_SDL_RenderGeometry/") + set.name;
        const std::string sdl32Name = std::string("BM_SDL_RenderGeometry/32bit/") + set.name;
        RegisterSdl(sdlName, bpp, set.triangles, SdlTriangles);
        RegisterSdl(sdl32Name, 32, set.triangles, SdlTriangles);
        for (const auto& filler : fillers) {
            const Filler fill = filler.fill;
            auto draw = [fill](const Triangle& t) {
                fill(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, kColour, TheBuffers().Bytes8(), kPitch8);
            };
            const std::string name = std::string("BM_") + filler.name + "/" + set.name;
            const std::string memsetName = std::string("BM_Memset/") + filler.name + "/" + set.name;
            const bool fixed = std::string(filler.name) == "Draw_TriangleFP_2D";
            RegisterLibrary(name, set.triangles, draw);
            RegisterMemsetOf(memsetName, WholeBlocks(CountEach(set.triangles, draw)));
            const std::string what = std::string(filler.name) + ", " + set.text;
            // 16.16 on large triangles: what the span path in use must reach.
            std::string goal;
            std::function<bool(double, double, double)> met;
            if (set.large && fixed && largeGoal > 0.0) {
                goal = ">= " + Printf("%g", largeGoal) + " (" +
                       spritelib_detail::Span_Path_Name(spritelib_detail::Current_Span_Path()) + ")";
                met = RatioAtLeast(largeGoal);
            }
            table.Add(RateRow(what, name, memsetName, "memset of the same bytes", goal, met));
            if (set.large && !fixed) {
                table.Add(RateRow(what, name, "BM_Draw_TriangleFP_2D/large", "Draw_TriangleFP_2D, same triangles",
                                  ">= 0.85", RatioAtLeast(0.85)));
            }
            // A yardstick, not a floor: a filler that writes its rows inline,
            // without a call per row, can pass it. Small triangles have a goal
            // against it.
            const std::string spansName = std::string("BM_MemsetSpans/") + filler.name + "/" + set.name;
            RegisterMemsetOf(spansName, RowSpans(set.triangles, draw));
            const bool rowsGoal = !set.large;
            table.Add(RateRow(what, name, spansName, "yardstick: the same rows, one memset call each",
                              rowsGoal ? ">= 0.6" : "", rowsGoal ? RatioAtLeast(kSmallAgainstRows) : nullptr));
            table.Add(RateRow(what, name, sdlName, "SDL_RenderGeometry, " + DepthText(bpp) + " surface",
                              "> 1", RatioAbove(1.0)));
            table.Add(RateRow(what, name, sdl32Name, "SDL_RenderGeometry, " + DepthText(32) + " surface",
                              "> 1", RatioAbove(1.0)));
            // The 16.16 large triangles on every span path the machine runs.
            if (set.large && fixed) {
                for (spritelib_detail::Span_Path path : spritelib_detail::Runnable_Span_Paths()) {
                    const std::string pathName = name + "/path:" + PathKey(path);
                    RegisterOnPath(pathName, path, set.triangles, draw);
                    const double limit = LargeFixedGoal(path);
                    table.Add(RateRow(what + ", " + spritelib_detail::Span_Path_Name(path) + " path", pathName,
                                      memsetName, "memset of the same bytes",
                                      limit > 0.0 ? ">= " + Printf("%g", limit) : "",
                                      limit > 0.0 ? RatioAtLeast(limit) : nullptr));
                }
            }
        }
    }
}

void RegisterLines(RatioTable& table) {
    const struct {
        const char* name;
        int (*draw)(int, int, int, int, int, unsigned char*, int);
        int bpp;
    } drawers[] = {{"Draw_Clip_Line", Draw_Clip_Line, 8}, {"Draw_Line16", Draw_Line16, 16}};
    for (const auto& drawer : drawers) {
        for (int length : kLineLengths) {
            const std::vector<Line> lines = LinesOf(length);
            const bool eight = drawer.bpp == 8;
            auto fn = drawer.draw;
            auto draw = [fn, eight](const Line& l) {
                Buffers& b = TheBuffers();
                fn(l.x0, l.y0, l.x1, l.y1, kColour, eight ? b.Bytes8() : b.Bytes16(), eight ? kPitch8 : kPitch16);
            };
            const std::string suffix = "/" + std::to_string(length);
            const std::string name = std::string("BM_") + drawer.name + suffix;
            const int bpp = SdlDepthFor({drawer.bpp}, lines, SdlLines);
            const std::string sdlName = "BM_SDL_RenderDrawLine/" + std::to_string(bpp) + "bit" + suffix;
            RegisterLibrary(name, lines, draw);
            RegisterSdl(sdlName, bpp, lines, SdlLines);
            const std::string what = std::string(drawer.name) + ", 16 lines of " + std::to_string(length) + " pixels";
            table.Add(RateRow(what, name, sdlName, "SDL_RenderDrawLine, " + DepthText(bpp) + " surface", "> 1",
                              RatioAbove(1.0)));
            // The 32-bit target, the canvas's own depth, beside the library's.
            const std::string sdl32Name = "BM_SDL_RenderDrawLine/32bit" + suffix;
            if (eight) RegisterSdl(sdl32Name, 32, lines, SdlLines);
            table.Add(RateRow(what, name, sdl32Name, "SDL_RenderDrawLine, " + DepthText(32) + " surface", "> 1",
                              RatioAbove(1.0)));
        }
    }
}

void RegisterPolygon(RatioTable& table) {
    auto octagon = std::make_shared<Octagon>();
    auto draw = [octagon](const int&) { Draw_Filled_Polygon2D(&octagon->poly, TheBuffers().Bytes8(), kPitch8); };
    const std::vector<int> one = {0};
    RegisterLibrary("BM_Draw_Filled_Polygon2D/octagon", one, draw);
    RegisterMemsetOf("BM_Memset/Draw_Filled_Polygon2D/octagon", WholeBlocks(CountEach(one, draw)));
    RegisterMemsetOf("BM_MemsetSpans/Draw_Filled_Polygon2D/octagon", RowSpans(one, draw));
    const char* what = "Draw_Filled_Polygon2D, 8-vertex polygon of radius 100";
    table.Add(RateRow(what, "BM_Draw_Filled_Polygon2D/octagon", "BM_Memset/Draw_Filled_Polygon2D/octagon",
                      "memset of the same bytes", "", nullptr));
    table.Add(RateRow(what, "BM_Draw_Filled_Polygon2D/octagon", "BM_MemsetSpans/Draw_Filled_Polygon2D/octagon",
                      "yardstick: the same rows, one memset call each", "", nullptr));
}

}  // namespace

// The CPU, as the kernel names it, for the notes under the table.
std::string CpuName() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) return line.substr(colon + 2);
        }
    }
    return "unknown";
}

void RegisterRasterBenchmarks(RatioTable& table) {
    table.AddNote([](const Results&) {
        std::string runnable;
        for (spritelib_detail::Span_Path p : spritelib_detail::Runnable_Span_Paths())
            runnable += std::string(runnable.empty() ? "" : ", ") + spritelib_detail::Span_Path_Name(p);
        return "CPU: " + CpuName() + ". Span path in use: " +
               spritelib_detail::Span_Path_Name(spritelib_detail::Current_Span_Path()) + " (runnable: " + runnable +
               ").";
    });
    RegisterHLine(table);
    RegisterTriangles(table);
    RegisterLines(table);
    RegisterPolygon(table);
}

}  // namespace tarvik_bench
