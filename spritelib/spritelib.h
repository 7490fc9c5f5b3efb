// SPDX-License-Identifier: Zlib
// spritelib.h: the sprite and raster library. One header on purpose, under
// 500 lines: a user includes the whole contract in one place, and each call
// sits beside its contract (the header is the library's documentation).
//
// Sprites (BOB), and software rasterisers, polygon math, offscreen bitmaps
// and an error log that work on plain memory frame buffers. Relies on the
// standard library only; the sprite drawing (Draw_BOB2, Draw_BOB,
// Draw_BOB16 and pDestCanvas) draws on the framework's canvas and is there
// only in a build with the framework (spritelib_osp.h).
//
// Conventions throughout: positions in pixels, origin top left, y down;
// functions return 1 for success and 0 for failure; nothing is thread-safe
// (everything runs on the UI thread). Float-to-int conversions truncate
// toward zero; a float beyond the int range saturates instead of being
// undefined.
//
// Memory frame buffers, wherever one is passed as (buffer, pitch):
//   - buffer points to the first byte of the top-left pixel; pitch is the
//     distance in bytes from one row to the next.
//   - 8-bit: one byte per pixel; pixel (x, y) is buffer[y * pitch + x].
//   - 16-bit (names ending in 16): one native-endian 16-bit word per pixel; a
//     row is pitch >> 1 pixels (an odd pitch loses its last byte) and pixel
//     (x, y) is word y * (pitch >> 1) + x. The buffer must be 2-byte aligned
//     storage of 16-bit words, passed as bytes.
//   - Colours are ints; 8-bit writers store the low 8 bits, 16-bit writers
//     the low 16 bits.
// "Clipped" operations never touch a pixel outside the clip rectangle below,
// whatever their int arguments; "unclipped" ones trust the caller to keep
// every pixel inside the buffer.
#pragma once

#include <cstdio>

#include "spritelib_osp.h"

// Everything this header declares is the library's interface, and all that a
// shared build exports: the library is compiled with hidden visibility, so
// what its other files declare stays inside it.
#pragma GCC visibility push(default)

// ---------------------------------------------------------------------------
// Library globals
// ---------------------------------------------------------------------------

extern int screen_width;   // 400; bounds the colour scans
extern int screen_height;  // 240
// The clip rectangle, all four edges inside (0..399 x 0..239 at start). Read
// by sprite motion, clipping, spans and triangles; nothing in the library
// changes it.
extern int min_clip_x;
extern int min_clip_y;
extern int max_clip_x;
extern int max_clip_y;
extern int screen_bpp;       // 8; read by nothing
extern int dd_pixel_format;  // 16; read by nothing
#if defined(SPRITELIB_WITH_OSP)
// Canvas of the frame being drawn; set by the form's draw handler and valid
// only during a frame. All sprite drawing goes here (the spritelib_canvas
// part of the library, built with the framework only).
extern Osp::Graphics::Canvas* pDestCanvas;
#endif

// ---------------------------------------------------------------------------
// Sprite record
// ---------------------------------------------------------------------------

constexpr int BOB_FLAG_SINGLE_FRAME = 0x01;   // animation holds frame 0
constexpr int BOB_FLAG_MULTI_FRAME = 0x02;    // cycles frames 0 .. frameCount-1
constexpr int BOB_FLAG_MULTI_ANIM = 0x04;     // plays animSequences[animIndex]
constexpr int BOB_FLAG_ONE_SHOT = 0x08;       // a sequence stops on its last frame
constexpr int BOB_FLAG_VISIBLE = 0x10;        // drawn only while set
constexpr int BOB_FLAG_BOUNCE = 0x20;         // motion reverses at the clip edges
constexpr int BOB_FLAG_WRAP = 0x40;           // motion wraps to the opposite edge
constexpr int BOB_FLAG_FRAMES_LOADED = 0x80;  // set by Load_Frame_BOB
constexpr int BOB_FLAG_CLONE = 0x100;         // shares its source's frames and sequences

constexpr int BOB_MAX_FRAMES = 64;
constexpr int BOB_MAX_ANIMATIONS = 16;

// A movable picture. All fields are public; owners read and write position,
// velocity and their own slots directly. The record borrows its frame images
// and never deletes them (except Destroy_BOB on a record whose flags are 0).
class BOB : public Osp::Base::Object {
public:
    BOB() {}  // sets no field: a record is usable only after Create_BOB
    ~BOB() override {}  // deletes neither frames nor sequences

    int state;      // 1 once Create_BOB has run; read by nothing
    int animState;  // 1 once a one-shot sequence has reached its end
    int flags;      // BOB_FLAG_* bits
    float x;        // Draw_BOB2: centre; every other operation: left edge
    float y;        // Draw_BOB2: centre; every other operation: top edge
    float vx;       // pixels per motion step
    float vy;
    int width;      // size of the frame images in pixels
    int height;
    int spare;      // read and written by nothing, kept by Create_BOB
    int bitsPerPixel;
    int counter[4];       // owner's counters, zeroed by Create_BOB
    int userInt[16];      // owner's integer slots, zeroed by Create_BOB
    float userFloat[16];  // owner's float slots, zeroed by Create_BOB
    int frameIndex;       // frame drawn
    int frameCount;       // frames cycled by BOB_FLAG_MULTI_FRAME
    int animIndex;        // sequence played by BOB_FLAG_MULTI_ANIM
    int animTick;         // animation calls since the last step
    int animStep;         // position inside the sequence
    int animTicksPerStep; // calls per step; 0 and 1 step on every call
    int* animSequences[BOB_MAX_ANIMATIONS];   // malloc'ed, -1 terminated
    Osp::Graphics::Bitmap* frames[BOB_MAX_FRAMES];  // borrowed images
};

// Sets the record up: flags replaced, counters, slots, animation state and
// velocity zeroed, all frames and sequences forgotten (not released), position
// (x, y) as floats. The eighth and ninth arguments are ignored; spare is kept.
// Always 1; bob must not be null.
int Create_BOB(BOB* bob, int x, int y, int width, int height, int frameCount, int flags,
               int unused1, unsigned short unused2, int bitsPerPixel);
// Stores a borrowed image as frame `frame` (0..63, asserted in debug builds
// only) and sets BOB_FLAG_FRAMES_LOADED; frameCount and frameIndex stay.
// 0 for a null bob.
int Load_Frame_BOB(BOB* bob, Osp::Graphics::Bitmap* image, int frame);
#if defined(SPRITELIB_WITH_OSP)
// Draws frames[frameIndex] centred on (x, y) on pDestCanvas, at the image's
// own size: top-left = (trunc(x - width/2), trunc(y - height/2)), halves in
// integers. `dest` is ignored. 0 for a null bob; 1 for a hidden sprite
// (pDestCanvas not read); else 1 when the canvas reports success, 0 when not.
// A visible sprite needs a live pDestCanvas and a loaded current frame.
int Draw_BOB2(BOB* bob, Osp::Graphics::Bitmap* dest);
#endif
// flags != 0: forgets frames and sequences (sets them null), releasing nothing.
// flags == 0: deletes every frame image and frees every sequence; the record is
// then spent (only Create_BOB or destruction may follow). 0 for a null bob.
int Destroy_BOB(BOB* bob);
// 1 when left <= px <= left + width and top <= py <= top + height (all four
// edges inside, so width + 1 columns); the sums cannot overflow.
int PtInRect(int px, int py, int left, int top, int width, int height);

// ---------------------------------------------------------------------------
// Sprite animation, motion and other sprite operations
// ---------------------------------------------------------------------------
// Every operation here takes (x, y) as the sprite's top-left corner and
// returns 0, doing nothing, for a null sprite. Indices are not range-checked
// in release builds: animation indices 0..15, frame indices 0..63 naming
// loaded images are the caller's duty.

// One animation call. SINGLE_FRAME holds frame 0; else MULTI_FRAME steps
// frameIndex through 0..frameCount-1; else MULTI_ANIM steps through
// animSequences[animIndex] (entry 1 first after Set_Animation_BOB; at the end
// marker ONE_SHOT stays on the last entry and sets animState = 1, otherwise it
// starts again at entry 0). A step happens on every animTicksPerStep-th call
// (0 and 1: every call). 1.
int Animate_BOB(BOB* bob);
// Adds the velocity to the position. WRAP (which wins over BOUNCE): a sprite
// wholly beyond a clip edge reappears just outside the opposite edge. BOUNCE:
// a sprite reaching beyond a clip edge has that velocity component negated;
// the position is not pulled back. 1.
int Move_BOB(BOB* bob);
int Set_Pos_BOB(BOB* bob, int x, int y);     // x, y as floats; 1
int Set_Vel_BOB(BOB* bob, int vx, int vy);   // vx, vy as floats; 1
int Set_Anim_Speed_BOB(BOB* bob, int speed); // animTicksPerStep = speed; 1
// animIndex = index, animStep = 0; frameIndex and animTick stay. 1.
int Set_Animation_BOB(BOB* bob, int index);
int Hide_BOB(BOB* bob);  // clears BOB_FLAG_VISIBLE; 1
int Show_BOB(BOB* bob);  // sets BOB_FLAG_VISIBLE; 1
// Copies count (>= 1) frame indices from `sequence` into a new malloc'ed,
// -1-terminated array stored as animSequences[index]; the sequence that was
// there is forgotten, not freed. No flag changes: set BOB_FLAG_MULTI_ANIM to
// play it. 0 when the allocation fails (the slot is then null) and, leaving
// the slot alone, when count < 1.
int Load_Animation_BOB(BOB* bob, int index, int count, int* sequence);
// Makes dest a field-for-field copy of source sharing its images and
// sequences, plus BOB_FLAG_CLONE; source must outlive the clone. 0 when
// either is null or both are the same record.
int Clone_BOB(BOB* source, BOB* dest);
// 1 when the sprites' boxes shrunk to three quarters overlap (the integer
// test of Collision_Test on the truncated float positions); visibility plays
// no part. 0 when not, or when either is null.
int Collision_BOBS(BOB* a, BOB* b);
#if defined(SPRITELIB_WITH_OSP)
// Draws frames[frameIndex] at its own size with its top-left corner at
// (trunc(x), trunc(y)) on pDestCanvas; `dest` is ignored. 1 for a hidden
// sprite (pDestCanvas not read); else 1 when the canvas reports success.
int Draw_BOB(BOB* bob, Osp::Graphics::Bitmap* dest);
int Draw_BOB16(BOB* bob, Osp::Graphics::Bitmap* dest);  // the same as Draw_BOB
#endif
// Scaled drawing is not available on this platform: draws nothing and
// returns 1 for a hidden sprite, 0 for a visible one. The ints and dest are
// ignored.
int Draw_Scaled_BOB(BOB* bob, int width, int height, Osp::Graphics::Bitmap* dest);
int Draw_Scaled_BOB16(BOB* bob, int width, int height, Osp::Graphics::Bitmap* dest);
// Interface completeness only: no work on this platform.
int Scroll_BOB();                              // 1
int DDraw_Init(int width, int height, int bpp, int windowed);  // 0
int DDraw_Shutdown();                          // 0
int DDraw_Flip();                              // 1

// ---------------------------------------------------------------------------
// Pixels, lines, spans, clipping and colour scans
// ---------------------------------------------------------------------------

// Top bits of each 0..255 component: r in 15..11, g in 10..5, b in 4..0.
unsigned short RGB16Bit565(int r, int g, int b);
// r in 14..10, g in 9..5, b in 4..0; bit 15 is 0.
unsigned short RGB16Bit555(int r, int g, int b);

// One pixel, unclipped. 1.
int Draw_Pixel(int x, int y, int color, unsigned char* buffer, int pitch);
int Draw_Pixel16(int x, int y, int color, unsigned char* buffer, int pitch);

// Clips the segment to the clip rectangle in place, keeping the endpoints'
// order. 1 when a part is visible (endpoints moved onto the rectangle's
// edges, all four coordinates then inside it); 0 when not (endpoints
// unchanged). Exact for any int endpoints: the moved coordinate is
// base + d, d the edge offset scaled along the segment and truncated toward
// zero; the first endpoint, and either endpoint at a corner, adds one more
// when base + d is negative.
int Clip_Line(int& x0, int& y0, int& x1, int& y1);

// The segment, both endpoints included, by integer error stepping (x-major
// when |dx| > |dy|, else y-major), unclipped. 1.
int Draw_Line(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch);
int Draw_Line16(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch);
// Clip_Line on copies of the endpoints, then Draw_Line(16) of what is
// visible; clipped. 1, also when nothing is visible.
int Draw_Clip_Line(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch);
int Draw_Clip_Line16(int x0, int y0, int x1, int y1, int color, unsigned char* buffer, int pitch);

// Columns x0..x1 (either order) of row y, cut to the clip rectangle, as one
// block fill; clipped.
void HLine(int x0, int x1, int y, int color, unsigned char* buffer, int pitch);
// Rows y0..y1 (either order) of column x, cut to the clip rectangle; clipped.
void VLine(int y0, int y1, int x, int color, unsigned char* buffer, int pitch);
void VLine16(int y0, int y1, int x, int color, unsigned char* buffer, int pitch);
// Draws nothing: there is no 16-bit horizontal span on this platform.
void HLine16(int x0, int x1, int y, int color, unsigned char* buffer, int pitch);

// Scans rows y0..y1, each from x0 to x1, for a pixel with low <= value <=
// high. The corners are clamped to the screen (0..screen_width-1,
// 0..screen_height-1) but not reordered: x0 > x1 or y0 > y1 scans nothing.
// Never reads outside the screen. 1 at the first match, else 0.
int Color_Scan(int x0, int y0, int x1, int y1, unsigned char low, unsigned char high,
               unsigned char* buffer, int pitch);
// The same over a 16-bit buffer, matching a pixel equal to color0 or color1.
int Color_Scan16(int x0, int y0, int x1, int y1, unsigned short color0, unsigned short color1,
                 unsigned char* buffer, int pitch);

// ---------------------------------------------------------------------------
// 2D polygons, matrices and fast math
// ---------------------------------------------------------------------------

// A polygon vertex, relative to the polygon's origin.
struct VERTEX2DF {
    float x;
    float y;
};

// A polygon owned by the caller with its vertex array; the library never
// allocates or frees either. Vertex i is on the screen at
// (trunc(originX + x), trunc(originY + y)), the sums in float.
struct POLYGON2D_TYP {
    int active;       // the outline is drawn only while non-zero
    int vertexCount;
    int originX;      // pixels
    int originY;
    int spare[2];     // read and written by nothing
    int color;        // outline and fill colour (low 8 or 16 bits)
    VERTEX2DF* vertices;  // vertexCount entries
};

// Row-major float matrices: element [r][c] is M[r][c].
struct MATRIX3X3_TYP {
    float M[3][3];
};
struct MATRIX1X3_TYP {
    float M[3];
};
// Rows 0 and 1: the linear part of a 2D transform; row 2: the translation.
struct MATRIX3X2_TYP {
    float M[3][2];
};
// A point (x, y).
struct MATRIX1X2_TYP {
    float M[2];
};

// Tables by whole degree, entries 0..360; zero until Build_Sin_Cos_Tables.
extern float cos_look[361];
extern float sin_look[361];

// The polygon transforms return 0, changing nothing, for a null polygon.
// originX += dx, originY += dy (the sums must fit an int); vertices stay. 1.
int Translate_Polygon2D(POLYGON2D_TYP* poly, int dx, int dy);
// Rotates every vertex about the origin by theta degrees (-360..360) with the
// tables: (x, y) -> (x c - y s, x s + y c). Clockwise on screen for theta > 0.
// Before Build_Sin_Cos_Tables every vertex collapses to the origin. 1.
int Rotate_Polygon2D(POLYGON2D_TYP* poly, int theta);
// x *= sx, y *= sy for every vertex. 1.
int Scale_Polygon2D(POLYGON2D_TYP* poly, float sx, float sy);
// The same three through a MATRIX3X2_TYP and Mat_Mul_1X2_3X2. The translation
// moves the origin as floats, truncating the result. 1.
int Translate_Polygon2D_Mat(POLYGON2D_TYP* poly, int dx, int dy);
int Rotate_Polygon2D_Mat(POLYGON2D_TYP* poly, int theta);
int Scale_Polygon2D_Mat(POLYGON2D_TYP* poly, float sx, float sy);

// The closed outline in `color` with Draw_Clip_Line(16): vertex i to i + 1,
// then vertex 0 to the last one; clipped. 0, drawing nothing, when active is
// 0; else 1 (a polygon without vertices draws nothing). poly must not be null.
int Draw_Polygon2D(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch);
int Draw_Polygon2D16(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch);

// The box of the vertices in the polygon's own coordinates, always including
// (0, 0). 0, leaving the outputs alone, when there are no vertices; else 1.
// poly must not be null.
int Find_Bounding_Box_Poly2D(POLYGON2D_TYP* poly, float& minX, float& maxX, float& minY,
                             float& maxY);

// Stores the six values row by row. 1.
int Mat_Init_3X2(MATRIX3X2_TYP* m, float m00, float m01, float m10, float m11, float m20,
                 float m21);
// The products below must not share storage with a factor. Each element is
// summed from 0.0 in the order k = 0, 1, 2. 1.
int Mat_Mul_3X3(MATRIX3X3_TYP* a, MATRIX3X3_TYP* b, MATRIX3X3_TYP* product);
int Mat_Mul_1X3_3X3(MATRIX1X3_TYP* a, MATRIX3X3_TYP* b, MATRIX1X3_TYP* product);
// The point a taken as (x, y, 1) times b. 1.
int Mat_Mul_1X2_3X2(MATRIX1X2_TYP* a, MATRIX3X2_TYP* b, MATRIX1X2_TYP* product);

// Fills cos_look and sin_look for 0..360 whole degrees.
void Build_Sin_Cos_Tables();
// About the length of (x, y): |x| + |y| - 11/16 of the smaller, in integers
// (INT_MAX where that would not fit).
int Fast_Distance_2D(int x, int y);
// About the length of (x, y, z), from 22.10 fixed-point components; the
// result is a whole number.
float Fast_Distance_3D(float x, float y, float z);
// 1 when the boxes of two rectangles (x, y top-left, w x h), each shrunk to
// three quarters about its centre, overlap; else 0. No overflow for any ints.
int Collision_Test(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);

// Frame clock, in milliseconds from a monotonic source (wrapping at 2^32).
extern unsigned int start_clock_count;  // the last Start_Clock reading
unsigned int Get_Clock();
// start_clock_count = Get_Clock(); returns it.
unsigned int Start_Clock();
// Reads the clock until count units have passed since Start_Clock (unsigned
// 32-bit arithmetic), then returns a last reading. Busy-waits.
unsigned int Wait_Clock(unsigned long count);
// Replaces the clock source (null restores the monotonic millisecond clock),
// so that a program or a test can run the clock by hand.
void Set_Clock_Source(unsigned int (*source)());

// ---------------------------------------------------------------------------
// Triangles and filled polygons
// ---------------------------------------------------------------------------
// A triangle is three vertices (x1, y1), (x2, y2), (x3, y3), then the colour,
// the buffer and its pitch. The triangle fillers are clipped; each row is one
// block fill.

// Any triangle into an 8-bit buffer: nothing when all x or all y are equal or
// it lies wholly beyond a clip edge; else sorted by y and split at the middle
// vertex into a flat-bottom and a flat-top part (row of the middle vertex
// filled by both). Float edges.
void Draw_Triangle_2D(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                      unsigned char* buffer, int pitch);
// Flat top: the top edge runs from x1 to x2 on row y1 (y2 ignored), the apex
// (x3, y3) below it. Nothing unless y3 > y1.
void Draw_Top_Tri(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                  unsigned char* buffer, int pitch);
// Flat bottom: the apex (x1, y1) on top, the bottom edge from x2 to x3 on
// row y3 (y2 ignored). Nothing unless y3 > y1.
void Draw_Bottom_Tri(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                     unsigned char* buffer, int pitch);
// The same three with 16.16 fixed-point edges; the flat fillers draw nothing
// when the flat edge's rows coincide with the apex row (y1 == y2 or y1 == y3
// for the flat bottom, y1 == y3 or y2 == y3 for the flat top).
void Draw_TriangleFP_2D(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                        unsigned char* buffer, int pitch);
void Draw_Top_TriFP(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                    unsigned char* buffer, int pitch);
void Draw_Bottom_TriFP(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                       unsigned char* buffer, int pitch);
// Sorts, rejects and splits like Draw_Triangle_2D, but its flat fillers draw
// nothing: no 16-bit triangle writes a pixel on this platform.
void Draw_Triangle_2D16(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                        unsigned char* buffer, int pitch);
void Draw_Top_Tri16(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                    unsigned char* buffer, int pitch);
void Draw_Bottom_Tri16(int x1, int y1, int x2, int y2, int x3, int y3, int color,
                       unsigned char* buffer, int pitch);

// A convex polygon in `color`, walking two chains of edges down from the top
// vertex; the row of the last vertex reached is not filled. Unclipped and not
// checked: poly must not be null, `active` is ignored, and every pixel must lie
// inside the buffer. Fewer than two vertices draw nothing.
void Draw_Filled_Polygon2D(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch);
void Draw_Filled_Polygon2D16(POLYGON2D_TYP* poly, unsigned char* buffer, int pitch);

// ---------------------------------------------------------------------------
// Offscreen bitmaps and error log
// ---------------------------------------------------------------------------

constexpr int BITMAP_FLAG_DRAWABLE = 0x80;  // set by the owner once pixels are in

// A block of pixels in memory with a position. Rows follow each other with
// no gap; the record owns the malloc'ed block.
struct BITMAP_IMAGE_TYP {
    int state;         // 1 after Create_Bitmap
    int flags;         // BITMAP_FLAG_DRAWABLE; 0 after Create_Bitmap
    int x;             // where the top-left pixel is drawn
    int y;
    int width;         // pixels
    int height;
    int byteCount;     // width * height * (bitsPerPixel >> 3)
    int bitsPerPixel;  // 8 or 16
    unsigned char* pixels;
};

// No bitmap operation clips: rectangles and positions must lie inside the
// bitmaps and buffers they touch, and a bitmap must be set up.

// Allocates a cleared block and sets the record up (state 1, flags 0). A
// block the record held before is not released. 0 when the block cannot be
// allocated (pixels null, the other fields as they were), including negative
// sizes and sizes beyond an int.
int Create_Bitmap(BITMAP_IMAGE_TYP* image, int x, int y, int width, int height,
                  int bitsPerPixel);
// Frees the block and zeroes every field. 0 when image is null or holds no
// block (so a second call returns 0).
int Destroy_Bitmap(BITMAP_IMAGE_TYP* image);
// Copies a width x height rectangle of pixels from (sourceX, sourceY) of the
// source to (destX, destY) of dest, each stepping rows by its own width; the
// pixel size is the source's, and the two rectangles may overlap in one
// bitmap. 0 when either record is null; else 1.
int Copy_Bitmap(BITMAP_IMAGE_TYP* dest, int destX, int destY, BITMAP_IMAGE_TYP* source,
                int sourceX, int sourceY, int width, int height);
// Draws an 8-bit bitmap with its top-left pixel at (x, y) of an 8-bit buffer:
// opaque rows as block copies, or with `transparent` non-zero skipping source
// pixels of value 0. 0, drawing nothing, when the record is null or
// BITMAP_FLAG_DRAWABLE is clear; else 1.
int Draw_Bitmap(BITMAP_IMAGE_TYP* image, unsigned char* buffer, int pitch, int transparent);
// The same for 16-bit pixels into a 16-bit buffer (pitch in bytes, so a row
// is pitch >> 1 pixels).
int Draw_Bitmap16(BITMAP_IMAGE_TYP* image, unsigned char* buffer, int pitch, int transparent);
// Rotates the pixel columns by dx with wrap-around (right for dx > 0); dy is
// not used. 0 when image is null, dx and dy are both 0, or the temporary
// copy of the wrapped columns cannot be allocated (the image is then
// unchanged); else 1.
int Scroll_Bitmap(BITMAP_IMAGE_TYP* image, int dx, int dy);
// Turns a raw block of height rows of bytesPerLine bytes upside down. 0,
// changing nothing, when its temporary copy cannot be allocated; else 1.
int Flip_Bitmap(unsigned char* pixels, int bytesPerLine, int height);

// The error log: a stream an embedding program may open and store here. The
// library never opens one.
extern FILE* fp_error;
extern char error_filename[80];
// printf-style message to fp_error, flushed. 0 when format is null or no
// error file is open; else 1.
int Write_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes "\nClosing Error Output File.", closes the stream and sets fp_error
// to null. 0 when no error file is open; else 1.
int Close_Error_File();

#pragma GCC visibility pop
