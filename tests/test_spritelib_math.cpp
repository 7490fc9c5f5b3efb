// SPDX-License-Identifier: Zlib
// Matrices, the sine and cosine tables, the fast distances and the frame
// clock.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "spritelib/spritelib.h"

namespace {

std::vector<float> Elements(const MATRIX3X3_TYP& m) {
    return {m.M[0][0], m.M[0][1], m.M[0][2], m.M[1][0], m.M[1][1], m.M[1][2], m.M[2][0], m.M[2][1], m.M[2][2]};
}

TEST(Matrix, InitStoresRowByRow) {
    MATRIX3X2_TYP m;
    EXPECT_EQ(Mat_Init_3X2(&m, 1, 2, 3, 4, 5, 6), 1);
    EXPECT_EQ((std::vector<float>{m.M[0][0], m.M[0][1], m.M[1][0], m.M[1][1], m.M[2][0], m.M[2][1]}),
              (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // Element [r][c] is the (r * 2 + c)-th float of the record.
    EXPECT_EQ(sizeof m, 6 * sizeof(float));
    EXPECT_EQ(reinterpret_cast<const float*>(&m)[3], 4.0f);
}

TEST(Matrix, ProductsTakeRowsOfTheFirstFactorTimesColumnsOfTheSecond) {
    MATRIX3X3_TYP a = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}};
    MATRIX3X3_TYP b = {{{2, 0, 1}, {1, 3, 0}, {0, 1, 4}}};
    MATRIX3X3_TYP ab, ba;
    EXPECT_EQ(Mat_Mul_3X3(&a, &b, &ab), 1);
    EXPECT_EQ(Mat_Mul_3X3(&b, &a, &ba), 1);
    EXPECT_EQ(Elements(ab), (std::vector<float>{4, 9, 13, 13, 21, 28, 22, 34, 47}));
    EXPECT_EQ(Elements(ba), (std::vector<float>{9, 12, 16, 13, 17, 21, 32, 37, 46}));

    MATRIX1X3_TYP row = {{1, -2, 3}};
    MATRIX1X3_TYP rowB;
    EXPECT_EQ(Mat_Mul_1X3_3X3(&row, &b, &rowB), 1);
    EXPECT_EQ((std::vector<float>{rowB.M[0], rowB.M[1], rowB.M[2]}), (std::vector<float>{0, -3, 13}));

    // The point (x, y) is taken as (x, y, 1): the third row translates.
    MATRIX3X2_TYP t;
    Mat_Init_3X2(&t, 2, 1, -1, 3, 10, 20);
    MATRIX1X2_TYP p = {{4, 5}};
    MATRIX1X2_TYP q;
    EXPECT_EQ(Mat_Mul_1X2_3X2(&p, &t, &q), 1);
    EXPECT_EQ(q.M[0], 4 * 2 + 5 * -1 + 10);
    EXPECT_EQ(q.M[1], 4 * 1 + 5 * 3 + 20);
}

TEST(Matrix, SumsInTheOrderOfTheInnerIndex) {
    // Float addition is not associative: (1 + 1e8) - 1e8 is 0 in single
    // precision, while (-1e8 + 1e8) + 1 would be 1.
    MATRIX3X3_TYP a = {{{1, 1e8f, -1e8f}, {0, 0, 0}, {0, 0, 0}}};
    MATRIX3X3_TYP ones = {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    MATRIX3X3_TYP product;
    Mat_Mul_3X3(&a, &ones, &product);
    EXPECT_EQ(product.M[0][0], 0.0f);
    EXPECT_EQ(product.M[0][2], 0.0f);
    MATRIX1X3_TYP row = {{1, 1e8f, -1e8f}};
    MATRIX1X3_TYP out;
    Mat_Mul_1X3_3X3(&row, &ones, &out);
    EXPECT_EQ(out.M[1], 0.0f);
    MATRIX1X2_TYP point = {{1, 1e8f}};
    MATRIX3X2_TYP m;
    Mat_Init_3X2(&m, 1, 0, 1, 0, -1e8f, 0);
    MATRIX1X2_TYP moved;
    Mat_Mul_1X2_3X2(&point, &m, &moved);
    EXPECT_EQ(moved.M[0], 0.0f);
}

TEST(SinCosTables, AreTakenAtTheSinglePrecisionAngle) {
    Build_Sin_Cos_Tables();
    struct Case {
        int degrees;
        float cosine, sine;
    };
    // The angle is formed in float: pi as a float is a little larger than
    // pi, so 90 and 180 degrees overshoot and their small entries are
    // negative (with a double angle they would be about 6e-17 and 1e-16).
    const Case cases[] = {
        {0, 1.0f, 0.0f},
        {45, 0.707106769f, 0.707106769f},
        {60, 0.49999997f, 0.866025448f},  // not 0.5
        {90, -4.37113883e-08f, 1.0f},
        {180, -1.0f, -8.74227766e-08f},
        {360, 1.0f, 1.74845553e-07f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        EXPECT_EQ(cos_look[c.degrees], c.cosine);
        EXPECT_EQ(sin_look[c.degrees], c.sine);
    }
}

TEST(FastDistance, ApproximatesTheLengthInIntegers) {
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {3, 4, 6}, {-3, 4, 6}, {4, -3, 6}, {100, 0, 100}, {0, -100, 100}, {100, 100, 131},
        {0, 0, 0}, {1, 1, 2},  // 2 + 0 - 0 - 0
        {15, 16, 21},          // 31 + 0 - 3 - 7
        // Beyond an int the result saturates rather than wrapping negative.
        {INT_MIN, 0, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, 0, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(Fast_Distance_2D(c.x, c.y), c.expected);
    }
}

TEST(FastDistance, ApproximatesTheLengthIn3DFromFixedPoint) {
    struct Case {
        float x, y, z, expected;
    };
    const Case cases[] = {
        {3, 4, 0, 5}, {-3, 0, -4, 5}, {1, 1, 1, 1}, {0, 0, 0, 0},
        {10, 10, 10, 15},  // 10240 + 2560 + 11 * 320 = 16320, >> 10
        {0.5f, 0, 0, 0},   // 512 >> 10: whole numbers only
        {1000, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ", " << c.z << ")");
        EXPECT_EQ(Fast_Distance_3D(c.x, c.y, c.z), c.expected);
        // The components' order plays no part.
        EXPECT_EQ(Fast_Distance_3D(c.z, c.x, c.y), c.expected);
        EXPECT_EQ(Fast_Distance_3D(c.y, c.z, c.x), c.expected);
    }
}

unsigned int g_fakeNow = 0;
unsigned int Fake_Clock() { return g_fakeNow++; }  // one unit a reading

class Clock : public testing::Test {
protected:
    void TearDown() override {
        Set_Clock_Source(nullptr);
        start_clock_count = 0;
    }
};

TEST_F(Clock, TheRealClockNeverGoesBackAndAPositiveWaitReturns) {
    unsigned int previous = Get_Clock();
    for (int i = 0; i < 1000; ++i) {
        const unsigned int now = Get_Clock();
        EXPECT_LT(now - previous, 0x80000000u) << "went back from " << previous << " to " << now;
        previous = now;
    }
    const unsigned int start = Start_Clock();
    EXPECT_EQ(start_clock_count, start);
    const unsigned int end = Wait_Clock(5);
    EXPECT_GE(end - start, 5u);
}

TEST_F(Clock, CountsMilliseconds) {
    // The readings taken around a real sleep can differ only by what really
    // passed, less at most one for the truncated millisecond at each end.
    const auto before = std::chrono::steady_clock::now();
    const unsigned int first = Get_Clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const unsigned int last = Get_Clock();
    const auto after = std::chrono::steady_clock::now();
    const long long passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(after - before).count();
    EXPECT_GE(last - first, 29u);
    EXPECT_LE(static_cast<long long>(last - first), passed + 1);
}

TEST_F(Clock, WaitsFromTheLastStartInUnsigned32Bits) {
    Set_Clock_Source(Fake_Clock);
    struct Case {
        unsigned int now;
        unsigned long count;
        unsigned int returned;  // a final reading after the test reading that passed
    };
    const Case cases[] = {
        {100, 0, 102},  // Start reads 100; the first test reading, 101, passes
        {100, 5, 106},  // 101 .. 104 are short of 5, 105 passes
        // Readings wrap past 2^32 - 1 and the difference still counts.
        {0xFFFFFFFEu, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.now << " wait " << c.count);
        g_fakeNow = c.now;
        EXPECT_EQ(Start_Clock(), c.now);
        EXPECT_EQ(start_clock_count, c.now);
        EXPECT_EQ(Wait_Clock(c.count), c.returned);
    }
}

}  // namespace
