// spritelib.h: the sprite and raster library.
//
// Sprites (BOB) that live on the platform canvas, and software rasterisers,
// polygon math, offscreen bitmaps and an error log that work on plain memory
// frame buffers. Relies on the standard library, and on the platform layer
// only for Bitmap and Canvas (sprite frames and sprite drawing).
//
// Conventions throughout: positions in pixels, origin top left, y down;
// functions return 1 for success and 0 for failure; nothing is thread-safe
// (everything runs on the UI thread).
#pragma once

#include "OspBase.h"
#include "OspGraphics.h"

// ---------------------------------------------------------------------------
// Library globals
// ---------------------------------------------------------------------------

extern int screen_width;   // 400; read by the colour scans
extern int screen_height;  // 240
// The clip rectangle, all four edges inside (0..399 x 0..239 at start).
extern int min_clip_x;
extern int min_clip_y;
extern int max_clip_x;
extern int max_clip_y;
extern int screen_bpp;       // 8; read by nothing
extern int dd_pixel_format;  // 16; read by nothing
// Canvas of the frame being drawn; set by the form's draw handler and valid
// only during a frame. All sprite drawing goes here.
extern Osp::Graphics::Canvas* pDestCanvas;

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

    int state;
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
// Stores a borrowed image as frame `frame` (0..63, not checked) and sets
// BOB_FLAG_FRAMES_LOADED. 0 for a null bob.
int Load_Frame_BOB(BOB* bob, Osp::Graphics::Bitmap* image, int frame);
// Draws frames[frameIndex] centred on (x, y) on pDestCanvas, at the image's
// own size: top-left = (trunc(x - width/2), trunc(y - height/2)), halves in
// integers. `dest` is ignored. 0 for a null bob; 1 for a hidden sprite
// (pDestCanvas not read); else 1 when the canvas reports success.
int Draw_BOB2(BOB* bob, Osp::Graphics::Bitmap* dest);
// flags != 0: forgets frames and sequences (sets them null), releasing nothing.
// flags == 0: deletes every frame image and frees every sequence; the record is
// then spent (only Create_BOB or destruction may follow). 0 for a null bob.
int Destroy_BOB(BOB* bob);
// 1 when left <= px <= left + width and top <= py <= top + height.
int PtInRect(int px, int py, int left, int top, int width, int height);

// ---------------------------------------------------------------------------
// Sprite animation, motion and other sprite operations
// ---------------------------------------------------------------------------
// (declared below by the library's other areas)
