// SPDX-License-Identifier: Zlib
// polygon_fill.cpp: filled convex polygons by integer edge walking.
//
// Two walkers leave the top vertex, one along the vertices backward and one
// forward, and go down one row at a time with error terms (no division);
// each row is filled between them as one span. Nothing is clipped:
// the caller keeps the polygon inside the buffer.
#include <cstdint>
#include <cstdlib>

#include "spritelib.h"
#include "spritelib_internal.h"

namespace {

using spritelib_detail::Trunc_Int;

int Screen_X(const POLYGON2D_TYP* poly, int i) {
    return Trunc_Int(static_cast<float>(poly->originX) + poly->vertices[i].x);
}

int Screen_Y(const POLYGON2D_TYP* poly, int i) {
    return Trunc_Int(static_cast<float>(poly->originY) + poly->vertices[i].y);
}

// One chain's position on the shared row and its progress toward a vertex.
struct Walker {
    int x = 0;
    int target = 0;  // vertex index headed for
    int dx = 0;      // |target x - x| when the edge was set up
    int dy = 0;      // |target y - row|
    int step = 1;    // +1 or -1 per column
    bool xMajor = false;
    int error = 0;
    int count = 0;   // columns (x-major) or rows (y-major) still to go

    void Aim(const POLYGON2D_TYP* poly, int row) {
        const int tx = Screen_X(poly, target);
        const int ty = Screen_Y(poly, target);
        dx = std::abs(tx - x);
        dy = std::abs(ty - row);
        step = tx >= x ? 1 : -1;
        xMajor = dx > dy;
        error = 0;
        count = xMajor ? dx : dy;
    }

    // Moves across for the current row; an x-major walker plots the edge
    // pixels it passes.
    template <typename Pixel>
    void Advance(int row, int color, unsigned char* buffer, int pitch) {
        if (xMajor) {
            while (count > 0 && error < dx) {
                x += step;
                error += dy;
                --count;
                if (error < dx) {
                    *spritelib_detail::Pixel_At<Pixel>(buffer, pitch, x, row) =
                        static_cast<Pixel>(color);
                }
            }
        } else {
            error += dx;
            if (error >= dy) {
                error -= dy;
                x += step;
            }
        }
    }

    void Next_Row() {
        if (xMajor) {
            error -= dx;
        } else {
            --count;
        }
    }
};

template <typename Pixel>
void Fill_Polygon(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch) {
    const int n = poly->vertexCount;
    if (n < 2) return;  // no edge to walk (and no vertex to read when n is 0)

    // Ties keep the earlier vertex; the running minimum is truncated.
    int top = 0;
    int minY = Trunc_Int(poly->vertices[0].y);
    for (int i = 1; i < n; ++i) {
        if (poly->vertices[i].y < static_cast<float>(minY)) {
            top = i;
            minY = Trunc_Int(poly->vertices[i].y);
        }
    }

    Walker a;  // backward
    Walker b;  // forward
    a.x = b.x = Screen_X(poly, top);
    int row = Screen_Y(poly, top);
    a.target = top == 0 ? n - 1 : top - 1;
    b.target = top == n - 1 ? 0 : top + 1;
    int edgesLeft = n - 1;
    const spritelib_detail::Row_Kernels kernels = spritelib_detail::Current_Span_Kernels();
    while (edgesLeft > 0) {
        a.Aim(poly, row);
        b.Aim(poly, row);
        while (a.count != 0 && b.count != 0) {
            a.Advance<Pixel>(row, poly->color, buffer, pitch);
            b.Advance<Pixel>(row, poly->color, buffer, pitch);
            const int left = a.x < b.x ? a.x : b.x;
            const int right = a.x < b.x ? b.x : a.x;
            spritelib_detail::Fill_Span<Pixel>(kernels, buffer, pitch, row, left, right, poly->color);
            ++row;
            a.Next_Row();
            b.Next_Row();
        }
        if (a.count == 0) {
            a.target = a.target == 0 ? n - 1 : a.target - 1;
            --edgesLeft;
        }
        if (b.count == 0) {
            b.target = b.target == n - 1 ? 0 : b.target + 1;
            --edgesLeft;
        }
    }
}

}  // namespace

void Draw_Filled_Polygon2D(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch) {
    Fill_Polygon<std::uint8_t>(poly, buffer, pitch);
}

void Draw_Filled_Polygon2D16(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch) {
    Fill_Polygon<std::uint16_t>(poly, buffer, pitch);
}
