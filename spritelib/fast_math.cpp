// SPDX-License-Identifier: Zlib
// fast_math.cpp: the sine and cosine tables by whole degree, the fast
// approximate distances and the integer box overlap test.
#include <cmath>
#include <climits>
#include <cstdlib>
#include <utility>

#include "spritelib.h"
#include "spritelib_internal.h"

float cos_look[361];
float sin_look[361];

void Build_Sin_Cos_Tables() {
    for (int i = 0; i <= 360; ++i) {
        // The angle in single precision, its cosine and sine in double.
        const float radians = static_cast<float>(i) * 3.14159274f / 180.0f;
        cos_look[i] = static_cast<float>(std::cos(static_cast<double>(radians)));
        sin_look[i] = static_cast<float>(std::sin(static_cast<double>(radians)));
    }
}

int Fast_Distance_2D(int x, int y) {
    // In 64 bits: |INT_MIN| and the sum of two magnitudes do not fit an int.
    const long long ax = std::llabs(x);
    const long long ay = std::llabs(y);
    const long long m = ax < ay ? ax : ay;
    const long long d = ax + ay + (m >> 4) - (m >> 2) - (m >> 1);  // about x + y - 11m/16
    return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

float Fast_Distance_3D(float x, float y, float z) {
    // 22.10 fixed point; 64 bits (saturating) so that large components
    // cannot overflow.
    long long v[3] = {
        spritelib_detail::Trunc_Wide(std::fabs(static_cast<double>(x)) * 1024.0),
        spritelib_detail::Trunc_Wide(std::fabs(static_cast<double>(y)) * 1024.0),
        spritelib_detail::Trunc_Wide(std::fabs(static_cast<double>(z)) * 1024.0),
    };
    if (v[1] < v[0]) std::swap(v[0], v[1]);
    if (v[2] < v[0]) std::swap(v[0], v[2]);
    if (v[2] < v[1]) std::swap(v[1], v[2]);
    return static_cast<float>((v[2] + (v[0] >> 2) + 11 * (v[1] >> 5)) >> 10);
}

int Collision_Test(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
    using spritelib_detail::Shrunk_Half;
    const long long hw1 = Shrunk_Half(w1);
    const long long hh1 = Shrunk_Half(h1);
    const long long hw2 = Shrunk_Half(w2);
    const long long hh2 = Shrunk_Half(h2);
    return spritelib_detail::Boxes_Overlap(x1 + hw1, y1 + hh1, hw1, hh1, x2 + hw2, y2 + hh2, hw2,
                                           hh2);
}
