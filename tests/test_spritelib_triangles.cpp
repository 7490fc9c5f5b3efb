// SPDX-License-Identifier: Zlib
// Triangles of the float, 16.16 fixed-point and 16-bit families, checked
// row by row as pictures on screens framed by guard pixels ('g' in a
// picture is a guard pixel left alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "spritelib/spritelib.h"
#include "tests/test_spritelib_support.h"

namespace {

using spritelib_test::Rows;
using spritelib_test::ScopedClip;
using Screen8 = spritelib_test::GuardedScreen<std::uint8_t>;
using Screen16 = spritelib_test::GuardedScreen<std::uint16_t>;
using Filler = void (*)(int, int, int, int, int, int, int, unsigned char*, int);

// The filler tests run on every span path the machine has.
class Triangle : public spritelib_test::OnEverySpanPath {};
SPRITELIB_ON_EVERY_SPAN_PATH(Triangle);

struct Tri {
    int x1, y1, x2, y2, x3, y3;
};

void Draw(Filler fill, const Tri& t, Screen8& s) {
    fill(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, 1, s.Buffer(), s.Pitch());
}

struct PictureCase {
    const char* what;
    Filler fill;
    Tri tri;
    int x0, y0;           // top-left of the picture
    std::string picture;  // its width and height follow from the rows
};

int Picture_Width(const std::string& p) { return static_cast<int>(p.find('\n')); }
int Picture_Height(const std::string& p) { return static_cast<int>(std::count(p.begin(), p.end(), '\n')); }

void Expect_Pictures(const PictureCase* first, const PictureCase* last) {
    for (const PictureCase* c = first; c != last; ++c) {
        SCOPED_TRACE(c->what);
        Screen8 s;
        Draw(c->fill, c->tri, s);
        EXPECT_EQ(s.Picture(c->x0, c->y0, Picture_Width(c->picture), Picture_Height(c->picture)),
                  c->picture);
        // Nothing outside the picture was touched.
        int inside = 0;
        for (char ch : c->picture) inside += ch == '#';
        EXPECT_EQ(s.CountNot(0), inside);
        EXPECT_TRUE(s.GuardsIntact());
    }
}

TEST_P(Triangle, FlatTopAndFlatBottomFillRowByRow) {
    // The float flat-top filler starts its right edge half a pixel further
    // right; the fixed-point one rounds both ends instead. The two families
    // agree on the first and last rows and differ in between.
    const PictureCase cases[] = {
        {"float, flat top", Draw_Triangle_2D, {10, 10, 20, 10, 15, 20}, 9, 10,
         Rows({".###########.",  // 10: 10..20
               ".##########..",  // 11: 10..19
               "..#########..",  // 12: 11..19
               "..########...", "...#######...", "...######....", "....#####....",
               "....####.....", ".....###.....", ".....##......",
               "......#......"})},  // 20: 15 only
        {"float, flat bottom", Draw_Triangle_2D, {15, 10, 10, 20, 20, 20}, 9, 10,
         Rows({"......#......",  // 10: 15
               ".....##......",  // 11: 14, 15
               ".....###.....",  // 12: 14..16
               "....####.....", "....#####....", "...######....", "...#######...",
               "..########...", "..#########..", ".##########..",
               ".###########."})},  // 20: 10..20
        {"fixed point, flat top", Draw_TriangleFP_2D, {10, 10, 20, 10, 15, 20}, 9, 10,
         Rows({".###########.", "..##########.", "..#########..", "...########..",
               "...#######...", "....######...", "....#####....", ".....####....",
               ".....###.....", "......##.....", "......#......"})},
        {"fixed point, flat bottom", Draw_TriangleFP_2D, {15, 10, 10, 20, 20, 20}, 9, 10,
         Rows({"......#......", "......##.....", ".....###.....", ".....####....",
               "....#####....", "....######...", "...#######...", "...########..",
               "..#########..", "..##########.", ".###########."})},
        // The flat fillers called directly, with the flat edge's y ignored.
        {"Draw_Top_Tri directly", Draw_Top_Tri, {10, 10, 20, 999, 15, 20}, 9, 10,
         Rows({".###########.", ".##########..", "..#########..", "..########...",
               "...#######...", "...######....", "....#####....", "....####.....",
               ".....###.....", ".....##......", "......#......"})},
        {"Draw_Bottom_Tri directly", Draw_Bottom_Tri, {15, 10, 20, -999, 10, 20}, 9, 10,
         Rows({"......#......", ".....##......", ".....###.....", "....####.....",
               "....#####....", "...######....", "...#######...", "..########...",
               "..#########..", ".##########..", ".###########."})},
    };
    Expect_Pictures(std::begin(cases), std::end(cases));
}

TEST_P(Triangle, SplitsAtTheMiddleVertexAndFillsItsRowTwice) {
    // (14, 10), (10, 16), (19, 19): the long edge crosses row 16 at
    // 14 + T(6 * 5 / 9 + 0.5) = 17. The float family's left edge reaches
    // row 16 a hair left of 10 (six float additions of -2/3), so column 9
    // is filled there.
    // (14, 10), (19, 14), (8, 20): q = 4 * -6 / 10 = -2.4 and
    // T(-2.4 + 0.5) = -1, so the split column is 13.
    const PictureCase cases[] = {
        {"float, split right of the middle vertex", Draw_Triangle_2D, {14, 10, 10, 16, 19, 19}, 9, 10,
         Rows({".....#......", "....##......", "...###......", "..####......", "..#####.....",
               ".######.....", "#########...", "....######..", ".......###..", "..........#."})},
        {"float, split left of the middle vertex", Draw_Triangle_2D, {14, 10, 19, 14, 8, 20}, 7, 10,
         Rows({".......#......", "......##......", "......####....", "......#####...",
               "......#######.", ".....######...", "....#####.....", "...####.......",
               "..###.........", ".##...........", ".#............"})},
        {"fixed point, split right of the middle vertex", Draw_TriangleFP_2D,
         {14, 10, 10, 16, 19, 19}, 9, 10,
         Rows({".....#......", "....##......", "....###.....", "...####.....", "..######....",
               "..#######...", ".########...", "....######..", ".......###..", "..........#."})},
        {"fixed point, split left of the middle vertex", Draw_TriangleFP_2D,
         {14, 10, 19, 14, 8, 20}, 7, 10,
         Rows({".......#......", ".......###....", ".......####...", "......######..",
               "......#######.", ".....######...", "....#####.....", "....####......",
               "...###........", "..##..........", ".#............"})},
    };
    Expect_Pictures(std::begin(cases), std::end(cases));
}

TEST_P(Triangle, VertexOrderDoesNotMatter) {
    const std::array<std::array<int, 2>, 3> v = {{{14, 10}, {10, 16}, {19, 19}}};
    for (Filler fill : {Draw_Triangle_2D, Draw_TriangleFP_2D}) {
        Screen8 reference;
        Draw(fill, {v[0][0], v[0][1], v[1][0], v[1][1], v[2][0], v[2][1]}, reference);
        std::array<int, 3> order = {0, 1, 2};
        do {
            SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2]);
            Screen8 s;
            Draw(fill, {v[order[0]][0], v[order[0]][1], v[order[1]][0], v[order[1]][1],
                        v[order[2]][0], v[order[2]][1]},
                 s);
            EXPECT_EQ(s.Picture(8, 9, 14, 12), reference.Picture(8, 9, 14, 12));
            EXPECT_EQ(s.CountNot(0), reference.CountNot(0));
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_P(Triangle, IsCutAtTheScreenEdges) {
    const PictureCase cases[] = {
        // Both edges advanced by the four rows above the screen.
        {"float, above row 0", Draw_Triangle_2D, {8, -4, 2, 6, 14, 6}, 0, -2,
         Rows({"gggggggggggggggg", "gggggggggggggggg", ".....#####......", ".....#######....",
               "....########....", "...#########....", "...##########...", "..###########...",
               "..#############."})},
        {"fixed point, above row 0", Draw_TriangleFP_2D, {8, -4, 2, 6, 14, 6}, 0, -2,
         Rows({"gggggggggggggggg", "gggggggggggggggg", "......######....", ".....#######....",
               "....########....", "....#########...", "...###########..", "...############.",
               "..#############."})},
        // Rows 0 to 2 lie wholly left of column 0 and are skipped; on row 3
        // the right end -0.375 truncates to 0, so column 0 is filled.
        {"float, left of column 0", Draw_Triangle_2D, {-3, 0, -10, 8, 4, 8}, -4, 0,
         Rows({"gggg......", "gggg......", "gggg......", "gggg#.....", "gggg#.....",
               "gggg##....", "gggg###...", "gggg####..", "gggg#####."})},
        {"fixed point, left of column 0", Draw_TriangleFP_2D, {-3, 0, -10, 8, 4, 8}, -4, 0,
         Rows({"gggg......", "gggg......", "gggg......", "gggg#.....", "gggg##....",
               "gggg##....", "gggg###...", "gggg####..", "gggg#####."})},
        {"float, past the bottom right corner", Draw_Triangle_2D, {395, 235, 405, 236, 398, 245},
         392, 232,
         Rows({"........gg", "........gg", "........gg", "...#....gg", "...#####gg", "...#####gg",
               "...#####gg", "....####gg", "gggggggggg"})},
        {"fixed point, past the bottom right corner", Draw_TriangleFP_2D,
         {395, 235, 405, 236, 398, 245}, 392, 232,
         Rows({"........gg", "........gg", "........gg", "...#....gg", "...#####gg", "...#####gg",
               "....####gg", "....####gg", "gggggggggg"})},
    };
    Expect_Pictures(std::begin(cases), std::end(cases));
}

TEST_P(Triangle, CoversTheScreenWhenFarLargerThanIt) {
    // Edges reaching 100000 pixels out: the fixed-point slopes exceed 16.16
    // in 32 bits, and the float edges are advanced 100000 rows at once.
    const Tri huge[] = {
        {-100000, -100000, 100000, -100000, 0, 100000},
        {0, -100000, -100000, 100000, 100000, 100000},
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN, 0, INT_MAX},
    };
    for (Filler fill : {Draw_Triangle_2D, Draw_TriangleFP_2D}) {
        for (const Tri& t : huge) {
            SCOPED_TRACE(testing::Message() << (fill == Draw_Triangle_2D ? "float " : "fixed point ")
                                            << t.x1 << ", " << t.y1);
            Screen8 s;
            Draw(fill, t, s);
            EXPECT_EQ(s.CountNot(1), 0);
            EXPECT_TRUE(s.GuardsIntact());
        }
    }
}

TEST_P(Triangle, FastAndClippedPathsMayDifferByOnePixelAtTheRightEnd) {
    // The same triangle twice. With the full clip rectangle all three x are
    // inside and the fast path measures each row from the unrounded edges.
    // Clipped to columns 0..30 from row 4, the apex at x = 32 sends it down
    // the clipped path, which truncates both ends: rows whose right edge has
    // a larger fraction than the left edge gain a pixel, although every
    // filled pixel lies inside both rectangles.
    const Tri t = {32, 0, 2, 16, 20, 16};
    Screen8 fast;
    Draw(Draw_Triangle_2D, t, fast);
    Screen8 clipped;
    {
        const ScopedClip clip(0, 4, 30, 239);
        Draw(Draw_Triangle_2D, t, clipped);
    }
    EXPECT_EQ(fast.Picture(0, 4, 34, 13),
              Rows({"........................#####.....", "......................######......",
                    "....................#######.......", "..................########........",
                    ".................##########.......", "...............###########........",
                    ".............############.........", "...........#############..........",
                    ".........##############...........", ".......###############............",
                    ".....################.............", "...#################..............",
                    "..###################............."}));
    EXPECT_EQ(clipped.Picture(0, 0, 34, 17),
              Rows({"..................................", "..................................",
                    "..................................", "..................................",
                    "........................######....", "......................#######.....",
                    "....................########......", "..................#########.......",
                    ".................##########.......", "...............###########........",
                    ".............############.........", "...........#############..........",
                    ".........###############..........", ".......################...........",
                    ".....#################............", "...##################.............",
                    "..###################............."}));
}

TEST_P(Triangle, DrawsNothingForDegenerateOrRejectedTriangles) {
    struct Case {
        const char* what;
        Filler fill;
        Tri tri;
    };
    const Case cases[] = {
        {"all y equal", Draw_Triangle_2D, {10, 5, 50, 5, 30, 5}},
        {"all x equal", Draw_Triangle_2D, {10, 5, 10, 50, 10, 30}},
        {"wholly above", Draw_Triangle_2D, {10, -30, 50, -1, 30, -20}},
        {"wholly below", Draw_Triangle_2D, {10, 240, 50, 260, 30, 300}},
        {"wholly left", Draw_Triangle_2D, {-1, 10, -50, 50, -30, 100}},
        {"wholly right", Draw_Triangle_2D, {400, 10, 450, 50, 430, 100}},
        {"fixed point, all y equal", Draw_TriangleFP_2D, {10, 5, 50, 5, 30, 5}},
        {"fixed point, all x equal", Draw_TriangleFP_2D, {10, 5, 10, 50, 10, 30}},
        {"fixed point, wholly right", Draw_TriangleFP_2D, {400, 10, 450, 50, 430, 100}},
        // Called directly with no height, the float fillers would divide by
        // zero; they draw nothing.
        {"flat top of zero height", Draw_Top_Tri, {10, 10, 20, 10, 15, 10}},
        {"flat bottom of zero height", Draw_Bottom_Tri, {15, 10, 10, 10, 20, 10}},
        // The fixed-point fillers refuse when the flat edge's own y meets the
        // apex row, whatever the other y.
        {"fixed-point flat top, y2 on the apex row", Draw_Top_TriFP, {10, 10, 20, 20, 15, 20}},
        {"fixed-point flat bottom, y2 on the apex row", Draw_Bottom_TriFP, {15, 10, 10, 10, 20, 20}},
        {"fixed-point flat top of zero height", Draw_Top_TriFP, {10, 10, 20, 0, 15, 10}},
        {"fixed-point flat bottom of zero height", Draw_Bottom_TriFP, {15, 10, 10, 0, 20, 10}},
        // A flat filler given its apex on the wrong side has no rows.
        {"flat top with the apex above", Draw_Top_Tri, {10, 20, 20, 20, 15, 10}},
        {"flat bottom with the apex below", Draw_Bottom_Tri, {15, 20, 10, 10, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen8 s;
        Draw(c.fill, c.tri, s);
        EXPECT_EQ(s.CountNot(0), 0);
        EXPECT_TRUE(s.GuardsIntact());
    }
}

TEST(Triangle16, WritesNoPixel) {
    const Filler fillers[] = {Draw_Triangle_2D16, Draw_Top_Tri16, Draw_Bottom_Tri16};
    const Tri tris[] = {{15, 10, 10, 20, 20, 20}, {10, 10, 20, 10, 15, 20}, {14, 10, 10, 16, 19, 19},
                        {-100000, -100000, 100000, -100000, 0, 100000}};
    for (Filler fill : fillers) {
        for (const Tri& t : tris) {
            Screen16 s;
            fill(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, 1, s.Buffer(), s.Pitch());
            EXPECT_EQ(s.CountNot(0), 0);
            EXPECT_TRUE(s.GuardsIntact());
        }
    }
}

}  // namespace
