// SPDX-License-Identifier: Zlib
// matrix.cpp: the small float matrices and their products.
//
// Every element of a product is summed from 0 in the order k = 0, 1, 2, so
// results are reproducible to the bit; a product must not share storage with
// a factor, which it reads while writing.
#include <cassert>

#include "spritelib.h"

int Mat_Init_3X2(MATRIX3X2_TYP* m, float m00, float m01, float m10, float m11, float m20,
                 float m21) {
    assert(m);
    m->M[0][0] = m00;
    m->M[0][1] = m01;
    m->M[1][0] = m10;
    m->M[1][1] = m11;
    m->M[2][0] = m20;
    m->M[2][1] = m21;
    return 1;
}

int Mat_Mul_3X3(MATRIX3X3_TYP* a, MATRIX3X3_TYP* b, MATRIX3X3_TYP* product) {
    assert(a && b && product);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += a->M[r][k] * b->M[k][c];
            product->M[r][c] = sum;
        }
    }
    return 1;
}

int Mat_Mul_1X3_3X3(MATRIX1X3_TYP* a, MATRIX3X3_TYP* b, MATRIX1X3_TYP* product) {
    assert(a && b && product);
    for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k) sum += a->M[k] * b->M[k][c];
        product->M[c] = sum;
    }
    return 1;
}

int Mat_Mul_1X2_3X2(MATRIX1X2_TYP* a, MATRIX3X2_TYP* b, MATRIX1X2_TYP* product) {
    assert(a && b && product);
    for (int c = 0; c < 2; ++c) {
        float sum = 0.0f;
        sum += a->M[0] * b->M[0][c];
        sum += a->M[1] * b->M[1][c];
        sum += b->M[2][c];  // the point's implied third coordinate is 1
        product->M[c] = sum;
    }
    return 1;
}
