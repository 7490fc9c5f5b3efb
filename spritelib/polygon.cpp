// SPDX-License-Identifier: Zlib
// polygon.cpp: 2D polygon transforms (direct and through matrices), the
// outline and the bounding box.
//
// Vertices are floats relative to the integer origin; the transforms change
// the vertices, the translation only the origin.
#include <cassert>

#include "spritelib.h"
#include "spritelib_internal.h"

using spritelib_detail::Trunc_Int;

namespace {

// Table index for theta in -360..360; one turn is added to a negative angle.
int Table_Index(int theta) {
    assert(theta >= -360 && theta <= 360);
    return theta < 0 ? theta + 360 : theta;
}

// Replaces every vertex by its product with m, taken as (x, y, 1).
void Transform_Vertices(POLYGON2D_TYP* poly, MATRIX3X2_TYP* m) {
    for (int i = 0; i < poly->vertexCount; ++i) {
        MATRIX1X2_TYP point = {{poly->vertices[i].x, poly->vertices[i].y}};
        MATRIX1X2_TYP moved;
        Mat_Mul_1X2_3X2(&point, m, &moved);
        poly->vertices[i].x = moved.M[0];
        poly->vertices[i].y = moved.M[1];
    }
}

using Line_Drawer = int (*)(int, int, int, int, int, unsigned char*, int);

int Outline(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch, Line_Drawer line) {
    if (!poly->active) return 0;
    const int n = poly->vertexCount;
    if (n < 1) return 1;  // nothing to outline, and no last vertex to close on
    auto sx = [&](int i) { return Trunc_Int(static_cast<float>(poly->originX) + poly->vertices[i].x); };
    auto sy = [&](int i) { return Trunc_Int(static_cast<float>(poly->originY) + poly->vertices[i].y); };
    for (int i = 0; i < n - 1; ++i) line(sx(i), sy(i), sx(i + 1), sy(i + 1), poly->color, buffer, pitch);
    line(sx(0), sy(0), sx(n - 1), sy(n - 1), poly->color, buffer, pitch);
    return 1;
}

}  // namespace

int Translate_Polygon2D(POLYGON2D_TYP* poly, int dx, int dy) {
    if (!poly) return 0;
    poly->originX += dx;
    poly->originY += dy;
    return 1;
}

int Rotate_Polygon2D(POLYGON2D_TYP* poly, int theta) {
    if (!poly) return 0;
    const int t = Table_Index(theta);
    const float c = cos_look[t];
    const float s = sin_look[t];
    for (int i = 0; i < poly->vertexCount; ++i) {
        const float x = poly->vertices[i].x;
        const float y = poly->vertices[i].y;
        poly->vertices[i].x = x * c - y * s;
        poly->vertices[i].y = x * s + y * c;
    }
    return 1;
}

int Scale_Polygon2D(POLYGON2D_TYP* poly, float sx, float sy) {
    if (!poly) return 0;
    for (int i = 0; i < poly->vertexCount; ++i) {
        poly->vertices[i].x *= sx;
        poly->vertices[i].y *= sy;
    }
    return 1;
}

int Translate_Polygon2D_Mat(POLYGON2D_TYP* poly, int dx, int dy) {
    if (!poly) return 0;
    MATRIX3X2_TYP m;
    Mat_Init_3X2(&m, 1.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(dx), static_cast<float>(dy));
    MATRIX1X2_TYP origin = {{static_cast<float>(poly->originX), static_cast<float>(poly->originY)}};
    MATRIX1X2_TYP moved;
    Mat_Mul_1X2_3X2(&origin, &m, &moved);
    poly->originX = Trunc_Int(moved.M[0]);
    poly->originY = Trunc_Int(moved.M[1]);
    return 1;
}

int Rotate_Polygon2D_Mat(POLYGON2D_TYP* poly, int theta) {
    if (!poly) return 0;
    const int t = Table_Index(theta);
    MATRIX3X2_TYP m;
    Mat_Init_3X2(&m, cos_look[t], sin_look[t], -sin_look[t], cos_look[t], 0.0f, 0.0f);
    Transform_Vertices(poly, &m);
    return 1;
}

int Scale_Polygon2D_Mat(POLYGON2D_TYP* poly, float sx, float sy) {
    if (!poly) return 0;
    MATRIX3X2_TYP m;
    Mat_Init_3X2(&m, sx, 0.0f, 0.0f, sy, 0.0f, 0.0f);
    Transform_Vertices(poly, &m);
    return 1;
}

int Draw_Polygon2D(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch) {
    return Outline(poly, buffer, pitch, Draw_Clip_Line);
}

int Draw_Polygon2D16(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch) {
    return Outline(poly, buffer, pitch, Draw_Clip_Line16);
}

int Find_Bounding_Box_Poly2D(POLYGON2D_TYP* poly, float& minX, float& maxX, float& minY,
                             float& maxY) {
    if (poly->vertexCount <= 0) return 0;
    // Starting from 0 keeps the origin inside the box.
    minX = maxX = minY = maxY = 0.0f;
    for (int i = 0; i < poly->vertexCount; ++i) {
        const VERTEX2DF& v = poly->vertices[i];
        if (v.x > maxX) maxX = v.x;
        if (v.x < minX) minX = v.x;
        if (v.y > maxY) maxY = v.y;
        if (v.y < minY) minY = v.y;
    }
    return 1;
}
