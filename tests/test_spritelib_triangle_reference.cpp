// SPDX-License-Identifier: Zlib
// The triangle fillers against a plain copy of their arithmetic: sort, split,
// slopes, the rows skipped above the clip rectangle, and each row's ends on
// the fast and the clipped path, written pixel by pixel. The fillers are
// tuned for speed (set-up folded, rows dispatched by width, spans written by
// vector stores); any change of a single pixel in any of that shows here as
// a difference from the copy, on random triangles, random clip rectangles
// and every span path the machine runs.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "spritelib/spritelib.h"
#include "tests/test_spritelib_support.h"

namespace {

using spritelib_test::ScopedClip;
using Filler = void (*)(int, int, int, int, int, int, int, unsigned char*, int);

// A 400 x 240 screen with a frame of guard bytes that no filler may touch.
constexpr int kWidth = 400, kHeight = 240, kGuard = 8;
// The pitch counts bytes, which here equals pixels because a pixel is one byte: 400 + 2 * 8 = 416.
constexpr int kPitch = kWidth + 2 * kGuard;
constexpr std::size_t kBytes = std::size_t(kPitch) * (kHeight + 2 * kGuard);
constexpr unsigned char kBackground = 0x3C;

// Address of pixel (0, 0): 8 * 416 + 8 = 3336 bytes into the vector, so coordinates from -8 up to
// 7 past the far edges still land inside it.
unsigned char* Origin(std::vector<unsigned char>& v) { return v.data() + kGuard * kPitch + kGuard; }

// ---------------------------------------------------------------------------
// The reference: the fillers' rules in their plainest form.
// ---------------------------------------------------------------------------

struct Ref_Target {
    // Points at pixel (0, 0), not at the start of the allocation; rows are kPitch bytes apart.
    unsigned char* buffer;
    unsigned char color;
};

// Both ends are inclusive, and right < left writes nothing. There is no clipping here, so callers
// must have cut y, left and right to the clip rectangle first.
void Ref_Span(const Ref_Target& t, long long y, long long left, long long right) {
    for (long long x = left; x <= right; ++x) t.buffer[y * kPitch + x] = t.color;
}

bool Ref_Inside_X(long long x) { return min_clip_x <= x && x <= max_clip_x; }

// Cuts left..right to the clip columns and returns false when no column is left, in which case the
// caller must skip the row. An empty rectangle also ends in false: with columns 300..100, the span
// 50..350 becomes 300..350 and then fails because 300 > 100. The final comparison catches ends
// that arrived reversed.
bool Ref_Clip(long long& left, long long& right) {
    if (left < min_clip_x) {
        if (right < min_clip_x) return false;
        left = min_clip_x;
    }
    if (right > max_clip_x) {
        if (left > max_clip_x) return false;
        right = max_clip_x;
    }
    return left <= right;
}

// Truncates toward zero, so -0.375 becomes column 0. The clamp comes before the cast because
// converting an out-of-range float is undefined. The upper limit is 2^31, as a float cannot hold
// INT_MAX exactly, so the result is then lowered to INT_MAX.
long long Ref_Float_Column(float x) {
    const float lo = -2147483648.0f, hi = 2147483648.0f;
    const long long v = static_cast<long long>(x < lo ? lo : (x > hi ? hi : x));
    return v > INT_MAX ? INT_MAX : v;
}

// Walks rows y1..y3, both included, with the left edge going from sl to el and the right edge from
// sr to er. The right edge starts at rightStart, but its slope still comes from sr, so an offset
// start keeps its offset on every row. If y3 is above y1 the loop has no rows.
void Ref_Float_Flat(int y1, int y3, int sl, int sr, int el, int er, float rightStart, const Ref_Target& t) {
    if (y3 == y1) return;
    // Widened before subtracting, since the difference of two ints can overflow, as with INT_MIN
    // and INT_MAX.
    const float h = static_cast<float>(static_cast<long long>(y3) - y1);
    const float dl = static_cast<float>(static_cast<long long>(el) - sl) / h;
    const float dr = static_cast<float>(static_cast<long long>(er) - sr) / h;
    // Chosen once for the whole flat triangle, from its four end columns; the two paths can give
    // different right ends for the same row.
    const bool fast = Ref_Inside_X(sl) && Ref_Inside_X(sr) && Ref_Inside_X(el) && Ref_Inside_X(er);
    float xs = static_cast<float>(sl), xe = rightStart;
    long long first = y1;
    if (y1 < min_clip_y) {
        // The skipped rows are applied as one multiplication, not as repeated additions. The two
        // round differently in float, and the pixels depend on which is used.
        const float skipped = static_cast<float>(static_cast<long long>(min_clip_y) - y1);
        xs += dl * skipped;
        xe += dr * skipped;
        first = min_clip_y;
    }
    const long long last = y3 < max_clip_y ? y3 : max_clip_y;
    // The edges are accumulated by addition, so their rounding error is part of the expected
    // result; recomputing each row from y would move some ends by a pixel.
    for (long long y = first; y <= last; ++y, xs += dl, xe += dr) {
        long long left, right;
        if (fast) {
            // U(xe - xs + 1.0) pixels from U(xs).
            const double width = static_cast<double>(xe - xs) + 1.0;
            // The row's width is measured from the unrounded edges. For the flat top (10, 10),
            // (20, 10), (15, 20), row 11 has xs = 10.5 and xe = 20.0: the width 10.5 gives 10
            // pixels from column 10, so 10..19.
            left = xs > -1.0f ? static_cast<long long>(xs) : 0;
            right = width >= 1.0 ? left + static_cast<long long>(width) - 1 : left - 1;
            // Even with all four end columns inside, accumulated rounding can carry an edge
            // slightly past the rectangle.
            if (left < min_clip_x) left = min_clip_x;
            if (right > max_clip_x) right = max_clip_x;
            if (right < left) continue;
        } else {
            // Each end is truncated on its own, so the row with xs = 10.5 and xe = 20.0 becomes
            // 10..20, one pixel wider than on the fast path.
            left = Ref_Float_Column(xs);
            right = Ref_Float_Column(xe);
            if (!Ref_Clip(left, right)) continue;
        }
        Ref_Span(t, y, left, right);
    }
}

// The same walk in 16.16 fixed point, held in 64 bits because a slope across the whole int range
// needs about 48. The caller must ensure y1 != y3, as the height is a divisor.
void Ref_Fixed_Flat(int y1, int y3, int sl, int sr, int el, int er, const Ref_Target& t) {
    const long long h = static_cast<long long>(y3) - y1;
    const long long dl = (static_cast<long long>(el) - sl) * 65536 / h;
    const long long dr = (static_cast<long long>(er) - sr) * 65536 / h;
    const bool fast = Ref_Inside_X(sl) && Ref_Inside_X(sr) && Ref_Inside_X(el) && Ref_Inside_X(er);
    const long long first = y1 < min_clip_y ? min_clip_y : y1;
    const long long last = y3 < max_clip_y ? y3 : max_clip_y;
    // Must come before the edges are advanced: once a visible row exists, first - y1 is at most
    // the height, which keeps dl * (first - y1) within 64 bits.
    if (first > last) return;
    long long xs = sl * 65536LL + dl * (first - y1), xe = sr * 65536LL + dr * (first - y1);
    for (long long y = first; y <= last; ++y, xs += dl, xe += dr) {
        long long left = (xs + 0x8000) >> 16, right;
        if (fast) {
            // Rounds the width rather than the right end. Edges at 10.4 and 20.6 give left 10 and
            // width term 10, so 10..20; the clipped path rounds 20.6 by itself and ends at 21.
            right = left + ((xe - xs + 0x8000) >> 16);
            if (right > max_clip_x) right = max_clip_x;
            if (left < min_clip_x) left = min_clip_x;
            if (right < left) continue;
        } else {
            right = (xe + 0x8000) >> 16;
            if (!Ref_Clip(left, right)) continue;
        }
        Ref_Span(t, y, left, right);
    }
}

// The apex is (x1, y1) and the flat edge lies on y3. Its ends may come in either order, so they
// are sorted here.
void Ref_Bottom(int x1, int y1, int x2, int x3, int y3, const Ref_Target& t) {
    Ref_Float_Flat(y1, y3, x1, x1, std::min(x2, x3), std::max(x2, x3), static_cast<float>(x1), t);
}
// The flat edge is on y1 and the apex at (x3, y3). The right edge starts half a pixel further
// right, which Ref_Bottom does not do.
void Ref_Top(int x1, int y1, int x2, int x3, int y3, const Ref_Target& t) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    Ref_Float_Flat(y1, y3, left, right, x3, x3, static_cast<float>(right + 0.5), t);
}
// y2 is used only for the refusal test, and y3 alone sets the height. The y1 == y3 test also
// protects the division in Ref_Fixed_Flat.
void Ref_Bottom_FP(int x1, int y1, int y2, int x2, int x3, int y3, const Ref_Target& t) {
    if (y1 == y2 || y1 == y3) return;
    Ref_Fixed_Flat(y1, y3, x1, x1, std::min(x2, x3), std::max(x2, x3), t);
}
void Ref_Top_FP(int x1, int y1, int x2, int y2, int x3, int y3, const Ref_Target& t) {
    if (y1 == y3 || y2 == y3) return;
    Ref_Fixed_Flat(y1, y3, std::min(x1, x2), std::max(x1, x2), x3, x3, t);
}

// Conversion to long long that saturates at 2^62 either way, leaving room for the caller to add an
// int without overflow.
long long Ref_Trunc_Wide(double v) {
    const double limit = 4611686018427387904.0;
    if (v >= limit) return 1LL << 62;
    if (v <= -limit) return -(1LL << 62);
    return static_cast<long long>(v);
}

// Sorts the vertices by y, rejects triangles wholly outside the rectangle, then draws one flat
// triangle or splits at the middle vertex into two. Each half picks its fast or clipped path for
// itself.
void Ref_Triangle(bool fixed, int x1, int y1, int x2, int y2, int x3, int y3, const Ref_Target& t) {
    if ((x1 == x2 && x2 == x3) || (y1 == y2 && y2 == y3)) return;
    // Three compare-and-swap steps leave y1 <= y2 <= y3, which the y rejection and the flat tests
    // below rely on.
    if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
    if (y3 < y1) std::swap(x1, x3), std::swap(y1, y3);
    if (y3 < y2) std::swap(x2, x3), std::swap(y2, y3);
    if (y3 < min_clip_y || y1 > max_clip_y) return;
    if (x1 < min_clip_x && x2 < min_clip_x && x3 < min_clip_x) return;
    if (x1 > max_clip_x && x2 > max_clip_x && x3 > max_clip_x) return;
    if (y1 == y2) {
        if (fixed) Ref_Top_FP(x1, y1, x2, y1, x3, y3, t);
        else Ref_Top(x1, y1, x2, x3, y3, t);
    } else if (y2 == y3) {
        if (fixed) Ref_Bottom_FP(x1, y1, y2, x2, x3, y2, t);
        else Ref_Bottom(x1, y1, x2, x3, y2, t);
    } else {
        // Offset from x1 at which the long edge crosses row y2, computed in float with the product
        // taken before the division.
        const float q = static_cast<float>(static_cast<long long>(y2) - y1) *
                        static_cast<float>(static_cast<long long>(x3) - x1) /
                        static_cast<float>(static_cast<long long>(y3) - y1);
        // Adding 0.5 and truncating toward zero rounds positive offsets to nearest but not
        // negative ones: 4.375 gives 4, while -3.25 gives -2.
        const long long wide = x1 + Ref_Trunc_Wide(static_cast<double>(q) + 0.5);
        const int xs = static_cast<int>(wide > INT_MAX ? INT_MAX : (wide < INT_MIN ? INT_MIN : wide));
        if (fixed) {
            // Both halves include row y2, so that row ends up as the union of two spans.
            Ref_Bottom_FP(x1, y1, y2, xs, x2, y2, t);
            Ref_Top_FP(x2, y2, xs, y2, x3, y3, t);
        } else {
            Ref_Bottom(x1, y1, xs, x2, y2, t);
            Ref_Top(x2, y2, xs, x3, y3, t);
        }
    }
}

// The six public fillers and their references.
enum class Which { kTriangle, kTop, kBottom, kTriangleFP, kTopFP, kBottomFP };

struct Named_Filler {
    const char* name;
    Which which;
    Filler fill;
};

constexpr Named_Filler kFillers[] = {
    {"Draw_Triangle_2D", Which::kTriangle, Draw_Triangle_2D},
    {"Draw_Top_Tri", Which::kTop, Draw_Top_Tri},
    {"Draw_Bottom_Tri", Which::kBottom, Draw_Bottom_Tri},
    {"Draw_TriangleFP_2D", Which::kTriangleFP, Draw_TriangleFP_2D},
    {"Draw_Top_TriFP", Which::kTopFP, Draw_Top_TriFP},
    {"Draw_Bottom_TriFP", Which::kBottomFP, Draw_Bottom_TriFP},
};

// v holds x1, y1, x2, y2, x3, y3. The float flat fillers ignore v[3], the second vertex's y, while
// the fixed-point ones need it for their refusal test.
void Ref_Draw(Which which, const int v[6], const Ref_Target& t) {
    switch (which) {
    case Which::kTriangle: Ref_Triangle(false, v[0], v[1], v[2], v[3], v[4], v[5], t); break;
    case Which::kTriangleFP: Ref_Triangle(true, v[0], v[1], v[2], v[3], v[4], v[5], t); break;
    // Called directly, a float flat filler with no height draws nothing.
    case Which::kTop: Ref_Top(v[0], v[1], v[2], v[4], v[5], t); break;
    case Which::kBottom: Ref_Bottom(v[0], v[1], v[2], v[4], v[5], t); break;
    case Which::kTopFP: Ref_Top_FP(v[0], v[1], v[2], v[3], v[4], v[5], t); break;
    // v[3] goes before v[2] because Ref_Bottom_FP takes y2 ahead of x2.
    case Which::kBottomFP: Ref_Bottom_FP(v[0], v[1], v[3], v[2], v[4], v[5], t); break;
    }
}

// ---------------------------------------------------------------------------
// Random cases
// ---------------------------------------------------------------------------

class Triangle_Reference : public spritelib_test::OnEverySpanPath {};
SPRITELIB_ON_EVERY_SPAN_PATH(Triangle_Reference);

// A coordinate: mostly on and around the screen, where the rows are; some
// of the hostile ints, where the wide arithmetic matters.
int Coordinate(spritelib_test::Int_Source& source, int size, int spread) {
    // With size 400 and spread 60, one draw in eight is any int, one in eight lies in -1600..1599,
    // and the rest lie in -60..459.
    switch (source.Raw() % 8) {
    case 0: return source.Next();
    case 1: return static_cast<int>(source.Raw() % (8 * size)) - 4 * size;
    default: return static_cast<int>(source.Raw() % (size + 2 * spread)) - spread;
    }
}

TEST_P(Triangle_Reference, EveryFillerDrawsThePixelsOfItsPlainArithmetic) {
    // Seeded afresh for each span path, so every path sees the same sequence of cases.
    spritelib_test::Int_Source source(spritelib_test::Fuzz_Seed());
    std::vector<unsigned char> blank(kBytes, kBackground), got(kBytes), want(kBytes);
    constexpr int kCases = 30000;
    for (int n = 0; n < kCases; ++n) {
        // Small triangles (the short-span paths), screen-sized ones and
        // everything between; a quarter of them under a random clip
        // rectangle, which sends most of them down the clipped path.
        const int spread = (n % 3 == 0) ? 20 : ((n % 3 == 1) ? 60 : 300);
        int v[6];
        const int cx = static_cast<int>(source.Raw() % kWidth), cy = static_cast<int>(source.Raw() % kHeight);
        for (int k = 0; k < 3; ++k) {
            if (spread == 20) {
                v[2 * k] = cx + static_cast<int>(source.Raw() % 41) - 20;
                v[2 * k + 1] = cy + static_cast<int>(source.Raw() % 41) - 20;
            } else {
                v[2 * k] = Coordinate(source, kWidth, spread);
                v[2 * k + 1] = Coordinate(source, kHeight, spread);
            }
        }
        // Shared x or y values make the flat and split cases common.
        if (source.Raw() % 4 == 0) v[3] = v[1];
        // Follows the copy into v[3], so when both happen all three y are equal and nothing may be
        // drawn.
        if (source.Raw() % 4 == 0) v[5] = v[3];
        if (source.Raw() % 8 == 0) v[2] = v[0];
        int clip[4] = {0, 0, kWidth - 1, kHeight - 1};
        if (source.Raw() % 4 == 0) {
            clip[0] = static_cast<int>(source.Raw() % kWidth);
            clip[2] = static_cast<int>(source.Raw() % kWidth);
            clip[1] = static_cast<int>(source.Raw() % kHeight);
            clip[3] = static_cast<int>(source.Raw() % kHeight);
            // Mostly ordered; sometimes empty.
            if (source.Raw() % 8 != 0) {
                if (clip[0] > clip[2]) std::swap(clip[0], clip[2]);
                if (clip[1] > clip[3]) std::swap(clip[1], clip[3]);
            }
        }
        const Named_Filler& f = kFillers[source.Raw() % (sizeof kFillers / sizeof kFillers[0])];
        // The low byte is 1..255 and up to two higher bits are set at random; the reference keeps
        // only the low byte, so the filler must ignore the rest.
        const int color = static_cast<int>(source.Raw() % 255) + 1 + (static_cast<int>(source.Raw() % 4) << 8);
        // Must stay alive across both draws, since the filler and the reference read the same clip
        // globals.
        const ScopedClip scoped(clip[0], clip[1], clip[2], clip[3]);
        std::memcpy(got.data(), blank.data(), kBytes);
        std::memcpy(want.data(), blank.data(), kBytes);
        f.fill(v[0], v[1], v[2], v[3], v[4], v[5], color, Origin(got), kPitch);
        Ref_Draw(f.which, v, {Origin(want), static_cast<unsigned char>(color)});
        // Compares the frame as well as the screen, so a stray write into the guard bytes also
        // fails.
        if (std::memcmp(got.data(), want.data(), kBytes) != 0) {
            std::size_t i = 0;
            while (got[i] == want[i]) ++i;
            // Turns the byte index back into screen coordinates: 3336 is row 8, column 8 of the
            // buffer, hence (0, 0). A hit in the frame shows as a negative or too large
            // coordinate.
            const long long y = static_cast<long long>(i / kPitch) - kGuard, x = static_cast<long long>(i % kPitch) - kGuard;
            FAIL() << f.name << "(" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ", " << v[4] << ", "
                   << v[5] << ") clipped to " << clip[0] << ".." << clip[2] << " x " << clip[1] << ".." << clip[3]
                   << ": first difference at (" << x << ", " << y << "), got " << int(got[i]) << ", expected "
                   << int(want[i]) << " (case " << n << ")";
        }
    }
}

}  // namespace
