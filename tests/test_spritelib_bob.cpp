// SPDX-License-Identifier: Zlib
// Sprite record: set-up, frames, centred drawing on a real canvas, the
// ownership of frames and sequences, and the point-in-rectangle test.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/OspBase.h"
#include "platform/OspGraphics.h"
#include "spritelib/spritelib.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Graphics::Canvas;
using Osp::Graphics::Rectangle;

// A bitmap that counts its destructions, to tell deleted frames from
// forgotten ones.
class CountedBitmap : public Bitmap {
public:
    static int destroyed;
    ~CountedBitmap() override { ++destroyed; }
};
int CountedBitmap::destroyed = 0;

// Every pixel of a sprite image says where it is: red = column + 1, green =
// row + 1, opaque. A canvas pixel then tells which image pixel landed on it.
void PaintCoordinates(Bitmap& image, int width, int height) {
    ASSERT_EQ(image.Construct(width, height), Osp::Base::E_SUCCESS);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, 0xFF000000u | (std::uint32_t(x + 1) << 16) | (std::uint32_t(y + 1) << 8));
}

// The image pixel (column, row) found at a canvas pixel, or (-1, -1) for the
// black background.
std::pair<int, int> ImagePixelAt(const Canvas& canvas, int x, int y) {
    const std::uint32_t p = canvas.GetPixel(x, y);
    if ((p & 0x00FFFFFFu) == 0) return {-1, -1};
    return {int((p >> 16) & 0xFF) - 1, int((p >> 8) & 0xFF) - 1};
}

class SpriteCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_canvas.Construct(Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
        pDestCanvas = &m_canvas;
    }
    void TearDown() override { pDestCanvas = nullptr; }

    Canvas m_canvas;
};

TEST_F(SpriteCanvas, DrawBob2CentresTheImageOnThePosition) {
    struct Case {
        float x, y;
        int width, height;
        int left, top;  // expected top-left corner on the canvas
    };
    const Case cases[] = {
        {100.0f, 50.0f, 21, 20, 90, 40},  // odd width: the half is truncated
        {4.5f, 30.0f, 20, 20, -5, 20},    // 4.5 - 10 = -5.5 truncates toward zero to -5
        {10.9f, 10.9f, 4, 4, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y << " width=" << c.width);
        m_canvas.Clear();
        Bitmap image;
        PaintCoordinates(image, c.width, c.height);
        BOB sprite;
        Create_BOB(&sprite, 0, 0, c.width, c.height, 1, 0x31, 0, 0, 8);
        Load_Frame_BOB(&sprite, &image, 0);
        sprite.x = c.x;
        sprite.y = c.y;
        EXPECT_EQ(Draw_BOB2(&sprite, nullptr), 1);

        // The image's last pixel, and the first one that shows on the canvas.
        const int right = c.left + c.width - 1;
        const int bottom = c.top + c.height - 1;
        EXPECT_EQ(ImagePixelAt(m_canvas, right, bottom), std::make_pair(c.width - 1, c.height - 1));
        const int firstX = c.left < 0 ? 0 : c.left;
        EXPECT_EQ(ImagePixelAt(m_canvas, firstX, c.top), std::make_pair(firstX - c.left, 0));
        // Nothing beyond the image.
        EXPECT_EQ(ImagePixelAt(m_canvas, right + 1, bottom).first, -1);
        EXPECT_EQ(ImagePixelAt(m_canvas, right, bottom + 1).first, -1);
        if (c.left > 0) {
            EXPECT_EQ(ImagePixelAt(m_canvas, c.left - 1, c.top).first, -1);
        }
        if (c.top > 0) {
            EXPECT_EQ(ImagePixelAt(m_canvas, firstX, c.top - 1).first, -1);
        }
    }
}

TEST_F(SpriteCanvas, DrawBob2DrawsTheCurrentFrameAtItsOwnSize) {
    Bitmap small, large;
    PaintCoordinates(small, 2, 2);
    PaintCoordinates(large, 6, 3);
    BOB sprite;
    Create_BOB(&sprite, 50, 50, 2, 2, 2, 0x31, 0, 0, 8);
    Load_Frame_BOB(&sprite, &small, 0);
    Load_Frame_BOB(&sprite, &large, 1);
    sprite.frameIndex = 1;
    EXPECT_EQ(Draw_BOB2(&sprite, nullptr), 1);
    // Placed by the record's 2 x 2 size (49, 49), drawn at the image's 6 x 3.
    EXPECT_EQ(ImagePixelAt(m_canvas, 49, 49), std::make_pair(0, 0));
    EXPECT_EQ(ImagePixelAt(m_canvas, 54, 51), std::make_pair(5, 2));
    EXPECT_EQ(ImagePixelAt(m_canvas, 55, 51).first, -1);
}

TEST(SpriteDraw, HiddenOrNullSpritesNeverReachTheCanvas) {
    pDestCanvas = nullptr;
    Bitmap image;
    PaintCoordinates(image, 4, 4);
    BOB sprite;
    Create_BOB(&sprite, 10, 10, 4, 4, 1, BOB_FLAG_SINGLE_FRAME, 0, 0, 8);
    Load_Frame_BOB(&sprite, &image, 0);
    EXPECT_EQ(Draw_BOB2(&sprite, nullptr), 1);
    EXPECT_EQ(Draw_BOB2(nullptr, nullptr), 0);
}

TEST(SpriteDraw, ACanvasFailureIsReported) {
    Canvas unusable;  // never constructed: it refuses every drawing
    pDestCanvas = &unusable;
    Bitmap image;
    PaintCoordinates(image, 4, 4);
    BOB sprite;
    Create_BOB(&sprite, 10, 10, 4, 4, 1, 0x31, 0, 0, 8);
    Load_Frame_BOB(&sprite, &image, 0);
    EXPECT_EQ(Draw_BOB2(&sprite, nullptr), 0);
    pDestCanvas = nullptr;
}

TEST(PtInRect, AllFourEdgesAreInside) {
    struct Case {
        int px, py, left, top, width, height, expected;
    };
    const Case cases[] = {
        {10, 10, 0, 0, 10, 10, 1},   // far corner
        {11, 10, 0, 0, 10, 10, 0},
        {10, 11, 0, 0, 10, 10, 0},
        {0, 0, 0, 0, 10, 10, 1},     // near corner
        {-1, 0, 0, 0, 10, 10, 0},
        {0, -1, 0, 0, 10, 10, 0},
        {0, 0, 0, 0, 0, 0, 1},       // an empty size still holds its corner
        {5, 5, 0, 0, -1, 10, 0},     // a negative width holds nothing right of left - 1
        {5, 5, 2, 3, 3, 2, 1},
        {INT_MAX, 0, INT_MAX - 1, 0, 5, 5, 1},  // the sums do not wrap
        {INT_MIN, 0, INT_MAX - 1, 0, 5, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point (" << c.px << ", " << c.py << ") rect " << c.left
                                        << ", " << c.top << ", " << c.width << " x " << c.height);
        EXPECT_EQ(PtInRect(c.px, c.py, c.left, c.top, c.width, c.height), c.expected);
    }
}

TEST(CreateBob, ResetsEveryFieldItOwnsAndKeepsSpare) {
    BOB sprite;
    CountedBitmap image;
    ASSERT_EQ(image.Construct(2, 2), Osp::Base::E_SUCCESS);
    int* sequence = static_cast<int*>(std::malloc(2 * sizeof(int)));
    // A record in use: every field set to something else.
    sprite.state = 7;
    sprite.animState = 1;
    sprite.flags = 0xFFFF;
    sprite.vx = sprite.vy = 3.5f;
    sprite.spare = 1234;
    for (int& c : sprite.counter) c = 9;
    for (int& u : sprite.userInt) u = 9;
    for (float& u : sprite.userFloat) u = 9.0f;
    sprite.frameIndex = sprite.animIndex = sprite.animTick = sprite.animStep = sprite.animTicksPerStep = 5;
    for (auto& f : sprite.frames) f = &image;
    for (auto& s : sprite.animSequences) s = sequence;
    CountedBitmap::destroyed = 0;

    EXPECT_EQ(Create_BOB(&sprite, -3, 7, 21, 20, 4, 0x31, 99, 99, 16), 1);

    EXPECT_EQ(sprite.state, 1);
    EXPECT_EQ(sprite.animState, 0);
    EXPECT_EQ(sprite.flags, 0x31);
    EXPECT_EQ(sprite.x, -3.0f);
    EXPECT_EQ(sprite.y, 7.0f);
    EXPECT_EQ(sprite.vx, 0.0f);
    EXPECT_EQ(sprite.vy, 0.0f);
    EXPECT_EQ(sprite.width, 21);
    EXPECT_EQ(sprite.height, 20);
    EXPECT_EQ(sprite.spare, 1234);
    EXPECT_EQ(sprite.bitsPerPixel, 16);
    for (int c : sprite.counter) EXPECT_EQ(c, 0);
    for (int u : sprite.userInt) EXPECT_EQ(u, 0);
    for (float u : sprite.userFloat) EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(sprite.frameIndex, 0);
    EXPECT_EQ(sprite.frameCount, 4);
    EXPECT_EQ(sprite.animIndex, 0);
    EXPECT_EQ(sprite.animTick, 0);
    EXPECT_EQ(sprite.animStep, 0);
    EXPECT_EQ(sprite.animTicksPerStep, 0);
    for (auto* f : sprite.frames) EXPECT_EQ(f, nullptr);
    for (auto* s : sprite.animSequences) EXPECT_EQ(s, nullptr);
    // Forgotten, not released.
    EXPECT_EQ(CountedBitmap::destroyed, 0);
    sequence[0] = 1;  // still ours to use (and to free)
    std::free(sequence);
}

TEST(LoadFrameBob, StoresTheImageInTheGivenEntryOnly) {
    Bitmap image;
    BOB sprite;
    Create_BOB(&sprite, 0, 0, 8, 8, 1, BOB_FLAG_SINGLE_FRAME, 0, 0, 8);
    EXPECT_EQ(Load_Frame_BOB(&sprite, &image, 5), 1);
    EXPECT_EQ(sprite.frames[5], &image);
    for (int i = 0; i < BOB_MAX_FRAMES; ++i) {
        if (i != 5) {
            EXPECT_EQ(sprite.frames[i], nullptr) << "entry " << i;
        }
    }
    EXPECT_EQ(sprite.flags, BOB_FLAG_SINGLE_FRAME | BOB_FLAG_FRAMES_LOADED);
    EXPECT_EQ(sprite.frameCount, 1);
    EXPECT_EQ(sprite.frameIndex, 0);
    EXPECT_EQ(Load_Frame_BOB(nullptr, &image, 0), 0);
}

// Destroy_BOB releases only for a record whose flags word is 0; everything
// else merely forgets.
TEST(DestroyBob, ForgetsBorrowedFramesAndKeepsTheOwnersImages) {
    CountedBitmap::destroyed = 0;
    CountedBitmap image;
    ASSERT_EQ(image.Construct(3, 3), Osp::Base::E_SUCCESS);
    BOB sprite;
    Create_BOB(&sprite, 0, 0, 3, 3, 1, 0x31, 0, 0, 8);
    Load_Frame_BOB(&sprite, &image, 0);
    EXPECT_EQ(Destroy_BOB(&sprite), 1);
    EXPECT_EQ(sprite.frames[0], nullptr);
    EXPECT_EQ(CountedBitmap::destroyed, 0);
    EXPECT_EQ(image.GetWidth(), 3);  // still the owner's, still usable
    EXPECT_EQ(Destroy_BOB(nullptr), 0);
}

TEST(DestroyBob, OnACloneLeavesTheSourceDrawable) {
    Canvas canvas;
    ASSERT_EQ(canvas.Construct(Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
    pDestCanvas = &canvas;
    CountedBitmap::destroyed = 0;
    CountedBitmap image;
    PaintCoordinates(image, 4, 4);
    int frames[] = {0, 0};
    BOB source, clone;
    Create_BOB(&source, 20, 20, 4, 4, 1, 0x31, 0, 0, 8);
    Load_Frame_BOB(&source, &image, 0);
    ASSERT_EQ(Load_Animation_BOB(&source, 0, 2, frames), 1);
    ASSERT_EQ(Clone_BOB(&source, &clone), 1);

    EXPECT_EQ(Destroy_BOB(&clone), 1);
    EXPECT_EQ(clone.frames[0], nullptr);
    EXPECT_EQ(clone.animSequences[0], nullptr);
    EXPECT_EQ(CountedBitmap::destroyed, 0);
    EXPECT_EQ(source.frames[0], &image);
    EXPECT_EQ(source.animSequences[0][1], 0);
    EXPECT_EQ(Draw_BOB2(&source, nullptr), 1);
    EXPECT_EQ(ImagePixelAt(canvas, 18, 18), std::make_pair(0, 0));

    // The source's own sequence goes with a releasing destroy.
    source.flags = 0;
    source.frames[0] = nullptr;
    EXPECT_EQ(Destroy_BOB(&source), 1);
    pDestCanvas = nullptr;
}

TEST(DestroyBob, WithFlagsZeroDeletesEveryFrameAndFreesEverySequence) {
    CountedBitmap::destroyed = 0;
    BOB sprite;
    Create_BOB(&sprite, 0, 0, 3, 3, 3, 0, 0, 0, 8);
    sprite.frames[0] = new CountedBitmap;
    sprite.frames[17] = new CountedBitmap;
    sprite.frames[63] = new CountedBitmap;
    // Loading a sequence changes no flag; it is freed (a leak check would
    // notice otherwise).
    int frames[] = {0, 17, 63};
    ASSERT_EQ(Load_Animation_BOB(&sprite, 15, 3, frames), 1);
    ASSERT_EQ(sprite.flags, 0);
    EXPECT_EQ(Destroy_BOB(&sprite), 1);
    EXPECT_EQ(CountedBitmap::destroyed, 3);
}

TEST(SpriteRecord, ACollectionDeletesTheRecordButNotItsFrames) {
    CountedBitmap::destroyed = 0;
    CountedBitmap image;
    Osp::Base::Collection::ArrayList list;
    ASSERT_EQ(list.Construct(), Osp::Base::E_SUCCESS);
    BOB* ball = new BOB;
    Create_BOB(ball, 0, 0, 3, 3, 1, 0x31, 0, 0, 8);
    Load_Frame_BOB(ball, &image, 0);
    ASSERT_EQ(list.Add(*ball), Osp::Base::E_SUCCESS);
    EXPECT_EQ(list.RemoveAt(0, true), Osp::Base::E_SUCCESS);
    EXPECT_EQ(CountedBitmap::destroyed, 0);
}

}  // namespace
