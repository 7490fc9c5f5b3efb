// SPDX-License-Identifier: Zlib
// Polygons: the filled polygon's edge walkers, the outline, the transforms
// directly and through matrices, and the bounding box.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "spritelib/spritelib.h"
#include "tests/test_spritelib_support.h"

namespace {

using spritelib_test::Rows;
using Screen8 = spritelib_test::GuardedScreen<std::uint8_t>;
using Screen16 = spritelib_test::GuardedScreen<std::uint16_t>;

// The filled polygons run on every span path the machine has.
class FilledPolygon : public spritelib_test::OnEverySpanPath {};
SPRITELIB_ON_EVERY_SPAN_PATH(FilledPolygon);

// A polygon with its own vertex storage, in colour 1.
struct Shape {
    Shape(int ox, int oy, std::vector<VERTEX2DF> v) : vertices(std::move(v)) {
        poly = {1, static_cast<int>(vertices.size()), ox, oy, {0, 0}, 1, vertices.data()};
    }
    Shape(const Shape&) = delete;  // poly points into this shape's vertices
    Shape& operator=(const Shape&) = delete;
    std::vector<VERTEX2DF> vertices;
    POLYGON2D_TYP poly;
};

struct FillCase {
    const char* what;
    int ox, oy;
    std::vector<VERTEX2DF> vertices;
    int x0, y0;
    std::string picture;
};

int Count_Marks(const std::string& p) {
    int n = 0;
    for (char c : p) n += c == '#';
    return n;
}

TEST_P(FilledPolygon, WalksBothChainsDownFromTheTopVertex) {
    const FillCase cases[] = {
        // Rows 6 to 13, columns 6 to 14: the row of the last vertex reached
        // (14) is not filled, the right walker ends on column 14.
        {"square about (10, 10)", 10, 10, {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}, 4, 4,
         Rows({".............", ".............", "..#########..", "..#########..",
               "..#########..", "..#########..", "..#########..", "..#########..",
               "..#########..", "..#########..", ".............", "............."})},
        {"pentagon", 10, 5, {{0, 0}, {8, 3}, {5, 9}, {-6, 6}, {-7, 2}}, 1, 4,
         Rows({"...................", ".....########......", "..##############...",
               "..################.", "..################.", "..###############..",
               "...##############..", "....#############..", "........########...",
               "............###....", "..................."})},
        // The same pentagon listed from another vertex: the top is found
        // wherever it stands in the list.
        {"pentagon, rotated list", 10, 5, {{-7, 2}, {0, 0}, {8, 3}, {5, 9}, {-6, 6}}, 1, 4,
         Rows({"...................", ".....########......", "..##############...",
               "..################.", "..################.", "..###############..",
               "...##############..", "....#############..", "........########...",
               "............###....", "..................."})},
        // Shallow edges: x-major walkers run across several columns a row.
        {"flat triangle", 2, 2, {{0, 0}, {12, 2}, {3, 5}}, 0, 0,
         Rows({"................", "................", "..#######.......", "...############.",
               "...###########..", "....#######.....", ".....###........", "................"})},
        // Vertices 0 and 1 tie for the top: the earlier one starts both
        // walkers, so the horizontal edge is walked first and the right edge
        // is set up again from row 21.
        {"flat-top triangle", 20, 20, {{0, 0}, {10, 0}, {3, 6}}, 18, 19,
         Rows({"..............", "..###########.", "..##########..", "...#######....",
               "...######.....", "....###.......", ".....#........", ".............."})},
        // Vertices are truncated after adding the origin in float.
        {"square of fractional vertices", 10, 10, {{-4.5f, -4.7f}, {4.9f, -4.2f}, {4.2f, 4.9f}, {-4.8f, 4.1f}},
         3, 3,
         Rows({"...............", "...............", "..##########...", "..##########...",
               "..##########...", "..##########...", "..##########...", "..##########...",
               "..##########...", "..##########...", "..##########...", "..............."})},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = static_cast<int>(c.picture.find('\n'));
        const int h = static_cast<int>(c.picture.size()) / (w + 1);
        Shape shape(c.ox, c.oy, c.vertices);
        Screen8 s8;
        Draw_Filled_Polygon2D(&shape.poly, s8.Buffer(), s8.Pitch());
        EXPECT_EQ(s8.Picture(c.x0, c.y0, w, h), c.picture);
        EXPECT_EQ(s8.CountNot(0), Count_Marks(c.picture));
        EXPECT_TRUE(s8.GuardsIntact());
        Screen16 s16;
        Draw_Filled_Polygon2D16(&shape.poly, s16.Buffer(), s16.Pitch());
        EXPECT_EQ(s16.Picture(c.x0, c.y0, w, h), c.picture);
        EXPECT_EQ(s16.CountNot(0), Count_Marks(c.picture));
        EXPECT_TRUE(s16.GuardsIntact());
    }
}

TEST_P(FilledPolygon, IgnoresActiveAndDrawsNothingWithoutAnEdge) {
    Shape square(10, 10, {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}});
    square.poly.active = 0;  // only the outline looks at it
    Screen8 s;
    Draw_Filled_Polygon2D(&square.poly, s.Buffer(), s.Pitch());
    EXPECT_EQ(s.CountNot(0), 72);

    Shape one(10, 10, {{0, 0}});
    POLYGON2D_TYP none = {1, 0, 10, 10, {0, 0}, 1, nullptr};  // no vertex is read
    Screen8 empty;
    Draw_Filled_Polygon2D(&one.poly, empty.Buffer(), empty.Pitch());
    Draw_Filled_Polygon2D(&none, empty.Buffer(), empty.Pitch());
    Screen16 empty16;
    Draw_Filled_Polygon2D16(&one.poly, empty16.Buffer(), empty16.Pitch());
    Draw_Filled_Polygon2D16(&none, empty16.Buffer(), empty16.Pitch());
    EXPECT_EQ(empty.CountNot(0), 0);
    EXPECT_EQ(empty16.CountNot(0), 0);
}

TEST(PolygonOutline, DrawsEachEdgeAndClosesFromTheFirstVertex) {
    // Edges 0-1 and 1-2, then 0-2 drawn from vertex 0: from (1, 1) the
    // closing line takes (2, 2) and (3, 2); drawn the other way it would
    // take (2, 1), (3, 2) and (4, 2).
    Shape tri(1, 1, {{0, 0}, {6, 0}, {4, 2}});
    const std::string expected = Rows({".........", ".#######.", "..##..#..", "....##...", "........."});
    Screen8 s8;
    EXPECT_EQ(Draw_Polygon2D(&tri.poly, s8.Buffer(), s8.Pitch()), 1);
    EXPECT_EQ(s8.Picture(0, 0, 9, 5), expected);
    EXPECT_EQ(s8.CountNot(0), Count_Marks(expected));
    Screen16 s16;
    EXPECT_EQ(Draw_Polygon2D16(&tri.poly, s16.Buffer(), s16.Pitch()), 1);
    EXPECT_EQ(s16.Picture(0, 0, 9, 5), expected);
}

TEST(PolygonOutline, IsClippedAndHonoursActive) {
    // A square much larger than the screen: only the parts of its edges on
    // the screen are drawn, here the left and top edges at 0.
    Shape big(0, 0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    Screen8 s;
    EXPECT_EQ(Draw_Polygon2D(&big.poly, s.Buffer(), s.Pitch()), 1);
    EXPECT_EQ(s.CountNot(0), 400 + 240 - 1);
    EXPECT_TRUE(s.GuardsIntact());

    Shape hidden(10, 10, {{0, 0}, {6, 0}, {4, 2}});
    hidden.poly.active = 0;
    Screen8 none;
    EXPECT_EQ(Draw_Polygon2D(&hidden.poly, none.Buffer(), none.Pitch()), 0);
    Screen16 none16;
    EXPECT_EQ(Draw_Polygon2D16(&hidden.poly, none16.Buffer(), none16.Pitch()), 0);
    EXPECT_EQ(none.CountNot(0), 0);
    EXPECT_EQ(none16.CountNot(0), 0);

    // One vertex: the closing line from it to itself is one pixel.
    Shape dot(7, 8, {{0, 0}});
    Screen8 one;
    EXPECT_EQ(Draw_Polygon2D(&dot.poly, one.Buffer(), one.Pitch()), 1);
    EXPECT_EQ(one.CountNot(0), 1);
    EXPECT_EQ(one.At(7, 8), 1);
}

class Transform : public testing::Test {
protected:
    static void SetUpTestSuite() { Build_Sin_Cos_Tables(); }
};

TEST_F(Transform, RotationTurnsClockwiseOnTheScreenByWholeDegrees) {
    struct Case {
        int theta;
        float x, y;  // where (10, 0) goes
    };
    const Case cases[] = {
        {0, 10, 0}, {90, 0, 10}, {-90, 0, -10}, {270, 0, -10}, {180, -10, 0},
        {-360, 10, 0}, {360, 10, 0}, {45, 7.0710678f, 7.0710678f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "theta " << c.theta);
        for (auto rotate : {Rotate_Polygon2D, Rotate_Polygon2D_Mat}) {
            Shape s(0, 0, {{10, 0}});
            EXPECT_EQ(rotate(&s.poly, c.theta), 1);
            EXPECT_NEAR(s.vertices[0].x, c.x, 1e-5);
            EXPECT_NEAR(s.vertices[0].y, c.y, 1e-5);
        }
    }
    // A negative angle is one turn less, read from the same table entry.
    Shape minus(0, 0, {{3, 7}}), plus(0, 0, {{3, 7}});
    Rotate_Polygon2D(&minus.poly, -90);
    Rotate_Polygon2D(&plus.poly, 270);
    EXPECT_EQ(minus.vertices[0].x, plus.vertices[0].x);
    EXPECT_EQ(minus.vertices[0].y, plus.vertices[0].y);
}

TEST_F(Transform, MatrixFormsGiveTheDirectResultsExactly) {
    const std::vector<VERTEX2DF> start = {{10, 0}, {-3.25f, 7.5f}, {0.1f, -0.3f}, {123.456f, -98.7f}};
    for (int theta : {-359, -90, -1, 0, 1, 17, 90, 133, 359, 360}) {
        SCOPED_TRACE(testing::Message() << "theta " << theta);
        Shape direct(0, 0, start), matrix(0, 0, start);
        Rotate_Polygon2D(&direct.poly, theta);
        Rotate_Polygon2D_Mat(&matrix.poly, theta);
        for (std::size_t i = 0; i < start.size(); ++i) {
            EXPECT_EQ(matrix.vertices[i].x, direct.vertices[i].x) << "vertex " << i;
            EXPECT_EQ(matrix.vertices[i].y, direct.vertices[i].y) << "vertex " << i;
        }
    }
    const float scales[][2] = {{2, 3}, {-1, 0.5f}, {0.1f, 10}, {0, 1}};
    for (const auto& k : scales) {
        SCOPED_TRACE(testing::Message() << "scale " << k[0] << ", " << k[1]);
        Shape direct(0, 0, start), matrix(0, 0, start);
        EXPECT_EQ(Scale_Polygon2D(&direct.poly, k[0], k[1]), 1);
        EXPECT_EQ(Scale_Polygon2D_Mat(&matrix.poly, k[0], k[1]), 1);
        for (std::size_t i = 0; i < start.size(); ++i) {
            EXPECT_EQ(direct.vertices[i].x, start[i].x * k[0]);
            EXPECT_EQ(direct.vertices[i].y, start[i].y * k[1]);
            EXPECT_EQ(matrix.vertices[i].x, direct.vertices[i].x);
            EXPECT_EQ(matrix.vertices[i].y, direct.vertices[i].y);
        }
    }
}

TEST_F(Transform, TranslationMovesTheOriginOnly) {
    struct Case {
        int ox, oy, dx, dy;
        int direct_x, direct_y;  // Translate_Polygon2D
        int mat_x, mat_y;        // Translate_Polygon2D_Mat, through floats
    };
    const Case cases[] = {
        {10, 20, -3, 5, 7, 25, 7, 25},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {-5, -6, 2, 3, -3, -3, -3, -3},
        // 2^24 + 1 has no float: the matrix form loses the 1.
        {16777217, 0, 0, 1, 16777217, 1, 16777216, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.ox << ", " << c.oy << ") by (" << c.dx << ", " << c.dy << ")");
        Shape direct(c.ox, c.oy, {{1.5f, -2.5f}}), matrix(c.ox, c.oy, {{1.5f, -2.5f}});
        EXPECT_EQ(Translate_Polygon2D(&direct.poly, c.dx, c.dy), 1);
        EXPECT_EQ(Translate_Polygon2D_Mat(&matrix.poly, c.dx, c.dy), 1);
        EXPECT_EQ(direct.poly.originX, c.direct_x);
        EXPECT_EQ(direct.poly.originY, c.direct_y);
        EXPECT_EQ(matrix.poly.originX, c.mat_x);
        EXPECT_EQ(matrix.poly.originY, c.mat_y);
        for (const Shape* s : {&direct, &matrix}) {
            EXPECT_EQ(s->vertices[0].x, 1.5f);
            EXPECT_EQ(s->vertices[0].y, -2.5f);
        }
    }
}

TEST_F(Transform, NullPolygonsAreRefused) {
    EXPECT_EQ(Translate_Polygon2D(nullptr, 1, 1), 0);
    EXPECT_EQ(Rotate_Polygon2D(nullptr, 10), 0);
    EXPECT_EQ(Scale_Polygon2D(nullptr, 2, 2), 0);
    EXPECT_EQ(Translate_Polygon2D_Mat(nullptr, 1, 1), 0);
    EXPECT_EQ(Rotate_Polygon2D_Mat(nullptr, 10), 0);
    EXPECT_EQ(Scale_Polygon2D_Mat(nullptr, 2, 2), 0);
}

TEST(BoundingBox, AlwaysIncludesTheOriginAndNeedsAVertex) {
    struct Case {
        std::vector<VERTEX2DF> vertices;
        float minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {{{5, 1}, {9, 3}, {7, 2}}, 0, 9, 0, 3},  // x in 5..9: minX is 0
        {{{-5, -1}, {-9, -3}}, -9, 0, -3, 0},
        {{{-2.5f, 4}, {3.5f, -6}}, -2.5f, 3.5f, -6, 4},
        {{{0, 0}}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Shape s(100, 100, c.vertices);  // the origin does not enter the box
        float minX = 99, maxX = 99, minY = 99, maxY = 99;
        EXPECT_EQ(Find_Bounding_Box_Poly2D(&s.poly, minX, maxX, minY, maxY), 1);
        EXPECT_EQ((std::vector<float>{minX, maxX, minY, maxY}),
                  (std::vector<float>{c.minX, c.maxX, c.minY, c.maxY}));
    }
    POLYGON2D_TYP empty = {1, 0, 0, 0, {0, 0}, 1, nullptr};
    float minX = 99, maxX = 98, minY = 97, maxY = 96;
    EXPECT_EQ(Find_Bounding_Box_Poly2D(&empty, minX, maxX, minY, maxY), 0);
    EXPECT_EQ((std::vector<float>{minX, maxX, minY, maxY}), (std::vector<float>{99, 98, 97, 96}));
}

}  // namespace
