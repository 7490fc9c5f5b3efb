// SPDX-License-Identifier: Zlib
// Sprite animation, motion, setters, clones, overlap and the top-left
// drawing operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/OspGraphics.h"
#include "spritelib/spritelib.h"
#include "spritelib/spritelib_internal.h"
#include "tests/test_spritelib_support.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Graphics::Canvas;
using Osp::Graphics::Rectangle;

// A record after Create_BOB whose owner keeps the sequences it loads and
// frees them at the end (the record never does unless its flags are 0).
class Sprite : public ::testing::Test {
protected:
    // Flags start at 0, the value that makes Destroy_BOB free sequences. TearDown frees those same
    // blocks through m_owned, so a test of this fixture must not destroy m_bob while it holds a
    // loaded sequence, or one block would be freed twice.
    void SetUp() override { Create_BOB(&m_bob, 0, 0, 16, 16, 1, 0, 0, 0, 8); }
    void TearDown() override {
        for (int* s : m_owned) std::free(s);
    }
    // The pointer is taken from the slot straight after loading, because a second load into the
    // same index replaces it without freeing it. A failed ASSERT_EQ leaves just this helper, not
    // the calling test, and then nothing is added to m_owned.
    void LoadSequence(int index, std::vector<int> frames) {
        ASSERT_EQ(Load_Animation_BOB(&m_bob, index, int(frames.size()), frames.data()), 1);
        m_owned.push_back(m_bob.animSequences[index]);
    }
    // frameIndex after each of `calls` animation calls.
    std::vector<int> Run(int calls) {
        std::vector<int> shown;
        for (int i = 0; i < calls; ++i) {
            EXPECT_EQ(Animate_BOB(&m_bob), 1);
            shown.push_back(m_bob.frameIndex);
        }
        return shown;
    }

    BOB m_bob;
    std::vector<int*> m_owned;
};

// With a speed of 2 the frame changes on calls 2, 4, 6 and 8, and the step past frame 2 returns to
// 0 because frameCount is 3. The call that completes the count already shows the new frame.
TEST_F(Sprite, FrameCyclingStepsOnEveryNthCall) {
    struct Case {
        int ticksPerStep;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {2, {0, 1, 1, 2, 2, 0, 0, 1}},
        {0, {1, 2, 0, 1, 2, 0}},  // 0 and 1 both step on every call
        {1, {1, 2, 0, 1, 2, 0}},
        {3, {0, 0, 1, 1, 1, 2, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "animTicksPerStep " << c.ticksPerStep);
        // Create_BOB starts each case from frame 0 and tick 0. It also resets the speed to 0, so
        // Set_Anim_Speed_BOB has to come after it.
        Create_BOB(&m_bob, 0, 0, 16, 16, 3, BOB_FLAG_MULTI_FRAME, 0, 0, 8);
        Set_Anim_Speed_BOB(&m_bob, c.ticksPerStep);
        EXPECT_EQ(Run(int(c.shown.size())), c.shown);
    }
}

// Animate_BOB moves animStep on before it reads the sequence. Starting at step 0 of 3, 5, 7, the
// first call shows 5, the second 7, and the third meets the -1 and goes back to entry 0, showing
// 3. With the one-shot bit the third call leaves 7 in place and sets animState to 1 instead.
TEST_F(Sprite, SequencesStartAfterEntryZeroAndLoopOrStop) {
    m_bob.flags = BOB_FLAG_MULTI_ANIM;
    LoadSequence(2, {3, 5, 7});
    EXPECT_EQ(m_bob.animSequences[2][3], -1);
    Set_Animation_BOB(&m_bob, 2);
    EXPECT_EQ(Run(6), (std::vector<int>{5, 7, 3, 5, 7, 3}));
    EXPECT_EQ(m_bob.animState, 0);

    m_bob.flags = BOB_FLAG_MULTI_ANIM | BOB_FLAG_ONE_SHOT;
    Set_Animation_BOB(&m_bob, 2);
    EXPECT_EQ(Run(2), (std::vector<int>{5, 7}));
    EXPECT_EQ(m_bob.animState, 0);
    EXPECT_EQ(Run(1), (std::vector<int>{7}));
    EXPECT_EQ(m_bob.animState, 1);  // set on meeting the end marker
    EXPECT_EQ(Run(3), (std::vector<int>{7, 7, 7}));
}

// The first call just counts, so it shows the 0 left by Create_BOB, which is no entry of this
// sequence. Call 2 steps to 6, call 4 meets the end marker and returns to 4, and call 6 steps to 6
// again.
TEST_F(Sprite, SequenceStepsHonourTheSpeed) {
    m_bob.flags = BOB_FLAG_MULTI_ANIM;
    LoadSequence(0, {4, 6});
    Set_Anim_Speed_BOB(&m_bob, 2);
    EXPECT_EQ(Run(6), (std::vector<int>{0, 6, 6, 4, 4, 6}));
}

TEST_F(Sprite, TheFirstAnimationBitSetDecides) {
    LoadSequence(0, {9, 8});
    struct Case {
        int flags;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {BOB_FLAG_SINGLE_FRAME | BOB_FLAG_MULTI_FRAME, {0, 0, 0}},
        {BOB_FLAG_SINGLE_FRAME | BOB_FLAG_MULTI_ANIM, {0, 0, 0}},
        {BOB_FLAG_MULTI_FRAME | BOB_FLAG_MULTI_ANIM, {0, 1, 0}},
        {BOB_FLAG_VISIBLE, {2, 2, 2}},  // no animation bit: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        // The fields are set by hand because Create_BOB would clear the sequence slot. Index 2
        // already lies at frameCount: in the row that cycles frames, the first call steps to 3 and
        // has to restart at 0, which a test for equality with frameCount would miss.
        m_bob.flags = c.flags;
        m_bob.frameCount = 2;
        m_bob.frameIndex = 2;
        m_bob.animTick = 0;
        EXPECT_EQ(Run(3), c.shown);
    }
}

// Slot 7 holds no sequence here: Set_Animation_BOB stores the index without needing one. The old
// frame stays on show until the next step, and the kept tick count brings that step sooner; with a
// speed of 4, a tick of 3 means the very next call.
TEST_F(Sprite, SetAnimationRestartsTheSequenceOnly) {
    m_bob.frameIndex = 4;
    m_bob.animTick = 3;
    m_bob.animStep = 2;
    EXPECT_EQ(Set_Animation_BOB(&m_bob, 7), 1);
    EXPECT_EQ(m_bob.animIndex, 7);
    EXPECT_EQ(m_bob.animStep, 0);
    EXPECT_EQ(m_bob.frameIndex, 4);
    EXPECT_EQ(m_bob.animTick, 3);
}

TEST_F(Sprite, LoadAnimationCopiesAndForgetsTheOldSequence) {
    std::vector<int> frames = {1, 2};
    LoadSequence(4, frames);
    int* first = m_bob.animSequences[4];
    frames[0] = 40;  // the caller's array is not the stored one
    EXPECT_EQ(first[0], 1);
    const int flagsBefore = m_bob.flags;
    LoadSequence(4, {5});
    // The addresses must differ because the first block is still allocated. Both blocks are in
    // m_owned, so TearDown also frees the one the record has dropped.
    EXPECT_NE(m_bob.animSequences[4], first);
    EXPECT_EQ(first[1], 2);  // forgotten, not freed: still readable
    EXPECT_EQ(m_bob.animSequences[4][0], 5);
    EXPECT_EQ(m_bob.animSequences[4][1], -1);
    EXPECT_EQ(m_bob.flags, flagsBefore);
}

TEST_F(Sprite, LoadAnimationReportsItsFailures) {
    int frames[] = {1, 2, 3};
    LoadSequence(1, {6});
    int* before = m_bob.animSequences[1];

    // An empty sequence would be stepped past its end: refused, slot kept.
    EXPECT_EQ(Load_Animation_BOB(&m_bob, 1, 0, frames), 0);
    EXPECT_EQ(m_bob.animSequences[1], before);

    // A failed allocation leaves the slot empty.
    spritelib_detail::Fail_Allocations_After(0);
    // Unlike the refusal of a zero count, this failure also costs the record its old sequence. The
    // block itself is not lost, since m_owned still holds its address.
    EXPECT_EQ(Load_Animation_BOB(&m_bob, 1, 3, frames), 0);
    spritelib_detail::Fail_Allocations_After(-1);
    EXPECT_EQ(m_bob.animSequences[1], nullptr);
    EXPECT_EQ(Load_Animation_BOB(nullptr, 1, 3, frames), 0);
}

TEST(MoveBob, BounceAndWrapAtTheClipRectangle) {
    struct Case {
        const char* what;
        int flags;
        float x, y, vx, vy;
        int width, height;
        float x1, y1, vx1, vy1;  // after one move
    };
    constexpr int B = BOB_FLAG_BOUNCE;
    constexpr int W = BOB_FLAG_WRAP;
    // The rows assume clip limits of 0 to 399 and 0 to 239. Velocity is added first, then the new
    // position is tested. Bounce compares with the limit less the sprite's size, 399 - 20 = 379,
    // and turns the velocity but leaves the overshoot, so 380 stays 380. Wrap waits until x passes
    // 399 or falls below 0 - 20 = -20, then puts the sprite at the opposite end.
    const Case cases[] = {
        {"bounce right: 380 > 379", B, 375, 100, 5, 0, 20, 20, 380, 100, -5, 0},
        {"bounce exactly at 379 is inside", B, 374, 100, 5, 0, 20, 20, 379, 100, 5, 0},
        {"bounce left: -3 < 0", B, 2, 100, -5, 0, 20, 20, -3, 100, 5, 0},
        {"bounce bottom: 220 > 219", B, 50, 217, 0, 3, 20, 20, 50, 220, 0, -3},
        {"bounce top", B, 50, 1, 0, -3, 20, 20, 50, -2, 0, 3},
        {"still beyond: turns again", B, 390, 100, 5, 0, 20, 20, 395, 100, -5, 0},
        {"wrap right: 401 > 399", W, 396, 100, 5, 0, 20, 20, -20, 100, 5, 0},
        {"wrap at 399 stays", W, 394, 100, 5, 0, 20, 20, 399, 100, 5, 0},
        {"wrap left: -21 < -20", W, -16, 100, -5, 0, 20, 20, 399, 100, -5, 0},
        {"wrap left at -20 stays", W, -15, 100, -5, 0, 20, 20, -20, 100, -5, 0},
        {"wrap bottom", W, 50, 236, 0, 5, 20, 20, 50, -20, 0, 5},
        {"wrap top", W, 50, -18, 0, -5, 20, 20, 50, 239, 0, -5},
        {"wrap wins over bounce", W | B, 396, 100, 5, 0, 20, 20, -20, 100, 5, 0},
        {"wrap with bounce never bounces", W | B, 375, 100, 5, 0, 20, 20, 380, 100, 5, 0},
        {"neither: free flight", 0, 396, 236, 5, 5, 20, 20, 401, 241, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BOB sprite;
        Create_BOB(&sprite, 0, 0, c.width, c.height, 1, c.flags, 0, 0, 8);
        // Create_BOB zeroes the velocity, so these values go in after it. They are small whole
        // numbers that a float holds exactly, which lets the checks below compare without a
        // tolerance.
        sprite.x = c.x;
        sprite.y = c.y;
        sprite.vx = c.vx;
        sprite.vy = c.vy;
        EXPECT_EQ(Move_BOB(&sprite), 1);
        EXPECT_EQ(sprite.x, c.x1);
        EXPECT_EQ(sprite.y, c.y1);
        EXPECT_EQ(sprite.vx, c.vx1);
        EXPECT_EQ(sprite.vy, c.vy1);
    }
}

TEST(MoveBob, ABouncedSpriteComesBack) {
    BOB sprite;
    Create_BOB(&sprite, 375, 100, 20, 20, 1, BOB_FLAG_BOUNCE, 0, 0, 8);
    Set_Vel_BOB(&sprite, 5, 0);
    Move_BOB(&sprite);
    Move_BOB(&sprite);
    EXPECT_EQ(sprite.x, 375.0f);
    EXPECT_EQ(sprite.vx, -5.0f);
}

TEST(MoveBob, FollowsAMovedClipRectangle) {
    // The clip limits are globals that the table above relies on, so they have to be back at their
    // old values when this test ends.
    spritelib_test::ScopedClip restore;
    min_clip_x = 100;
    max_clip_x = 199;
    BOB sprite;
    Create_BOB(&sprite, 198, 0, 10, 10, 1, BOB_FLAG_WRAP, 0, 0, 8);
    Set_Vel_BOB(&sprite, 2, 0);
    Move_BOB(&sprite);
    EXPECT_EQ(sprite.x, 90.0f);  // min_clip_x - width
}

TEST(SpriteSetters, StoreTheirValues) {
    BOB sprite;
    Create_BOB(&sprite, 0, 0, 8, 8, 1, BOB_FLAG_VISIBLE, 0, 0, 8);
    EXPECT_EQ(Set_Pos_BOB(&sprite, -7, 300), 1);
    EXPECT_EQ(sprite.x, -7.0f);
    EXPECT_EQ(sprite.y, 300.0f);
    EXPECT_EQ(Set_Vel_BOB(&sprite, 3, -4), 1);
    EXPECT_EQ(sprite.vx, 3.0f);
    EXPECT_EQ(sprite.vy, -4.0f);
    EXPECT_EQ(Set_Anim_Speed_BOB(&sprite, 6), 1);
    EXPECT_EQ(sprite.animTicksPerStep, 6);
    EXPECT_EQ(Hide_BOB(&sprite), 1);
    EXPECT_EQ(sprite.flags, 0);
    EXPECT_EQ(Show_BOB(&sprite), 1);
    EXPECT_EQ(Show_BOB(&sprite), 1);
    EXPECT_EQ(sprite.flags, BOB_FLAG_VISIBLE);
}

TEST(SpriteOperations, ANullSpriteGivesZero) {
    int frames[] = {0};
    BOB other;
    Create_BOB(&other, 0, 0, 8, 8, 1, 0, 0, 0, 8);
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"Animate_BOB", [] { return Animate_BOB(nullptr); }},
        {"Move_BOB", [] { return Move_BOB(nullptr); }},
        {"Set_Pos_BOB", [] { return Set_Pos_BOB(nullptr, 1, 1); }},
        {"Set_Vel_BOB", [] { return Set_Vel_BOB(nullptr, 1, 1); }},
        {"Set_Anim_Speed_BOB", [] { return Set_Anim_Speed_BOB(nullptr, 1); }},
        {"Set_Animation_BOB", [] { return Set_Animation_BOB(nullptr, 1); }},
        {"Hide_BOB", [] { return Hide_BOB(nullptr); }},
        {"Show_BOB", [] { return Show_BOB(nullptr); }},
        {"Load_Animation_BOB", [&] { return Load_Animation_BOB(nullptr, 0, 1, frames); }},
        {"Clone_BOB source", [&] { return Clone_BOB(nullptr, &other); }},
        {"Clone_BOB dest", [&] { return Clone_BOB(&other, nullptr); }},
        {"Collision_BOBS", [&] { return Collision_BOBS(&other, nullptr); }},
        {"Draw_BOB", [] { return Draw_BOB(nullptr, nullptr); }},
        {"Draw_BOB16", [] { return Draw_BOB16(nullptr, nullptr); }},
        {"Draw_Scaled_BOB", [] { return Draw_Scaled_BOB(nullptr, 4, 4, nullptr); }},
        {"Draw_Scaled_BOB16", [] { return Draw_Scaled_BOB16(nullptr, 4, 4, nullptr); }},
    };
    for (const auto& call : calls) EXPECT_EQ(call.second(), 0) << call.first;
}

// The clone holds the same frame and sequence pointers as its source, not copies, so the one
// sequence block is freed once, through the source, at the end. After that clone.animSequences[3]
// points at freed memory and must not be used.
TEST(CloneBob, CopiesEverythingAndSharesFramesAndSequences) {
    Bitmap image;
    int frames[] = {0, 0};
    BOB source;
    Create_BOB(&source, 12, 34, 8, 9, 2, 0x31, 0, 0, 8);
    Load_Frame_BOB(&source, &image, 1);
    ASSERT_EQ(Load_Animation_BOB(&source, 3, 2, frames), 1);
    source.vx = 1.5f;
    source.userInt[7] = 77;
    source.userFloat[2] = 2.5f;
    source.counter[1] = 11;
    source.spare = 5;

    BOB clone;
    EXPECT_EQ(Clone_BOB(&source, &clone), 1);
    EXPECT_EQ(clone.flags, source.flags | BOB_FLAG_CLONE);
    EXPECT_EQ(clone.x, 12.0f);
    EXPECT_EQ(clone.y, 34.0f);
    EXPECT_EQ(clone.vx, 1.5f);
    EXPECT_EQ(clone.width, 8);
    EXPECT_EQ(clone.height, 9);
    EXPECT_EQ(clone.userInt[7], 77);
    EXPECT_EQ(clone.userFloat[2], 2.5f);
    EXPECT_EQ(clone.counter[1], 11);
    EXPECT_EQ(clone.spare, 5);
    EXPECT_EQ(clone.frames[1], &image);
    EXPECT_EQ(clone.animSequences[3], source.animSequences[3]);
    EXPECT_EQ(source.flags & BOB_FLAG_CLONE, 0);

    const int flags = source.flags;
    // Cloning a record onto itself is refused; otherwise the owner would end up marked as a clone.
    EXPECT_EQ(Clone_BOB(&source, &source), 0);
    EXPECT_EQ(source.flags, flags);
    std::free(source.animSequences[3]);
}

// The sprite overlap and the plain rectangle test are the same test, on
// shrunken boxes (three eighths of each size as half-extent).
TEST(Overlap, SpritesAndRectanglesAgree) {
    struct Case {
        int x1, y1, w1, h1, x2, y2, w2, h2, expected;
    };
    // The reference point is the corner plus the half-extent, not the middle of the full box, so a
    // shrunken box sits at the top left. This matters for unequal sizes: 8 wide at 0 and 32 wide
    // at 5 give points 3 and 17, which overlap, while the full boxes' middles, 4 and 21, would be
    // 17 apart and miss the limit of 15.
    const Case cases[] = {
        {0, 0, 16, 16, 11, 0, 16, 16, 1},   // reference points 6 and 17: 11 < 12
        {0, 0, 16, 16, 12, 0, 16, 16, 0},   // 12 is not < 12
        {12, 0, 16, 16, 0, 0, 16, 16, 0},   // either order
        {0, 0, 16, 16, 0, 11, 16, 16, 1},
        {0, 0, 16, 16, 0, 12, 16, 16, 0},
        {0, 0, 16, 16, 11, 12, 16, 16, 0},  // both axes must overlap
        {0, 0, 8, 8, 5, 0, 32, 8, 1},       // 3 + 12 = 15 > |17 - 3| = 14
        {0, 0, 8, 8, 6, 0, 32, 8, 0},
        {0, 0, 1, 1, 0, 0, 1, 1, 0},        // a 1-pixel box has no extent
        {INT_MIN, 0, 16, 16, INT_MAX - 20, 0, 16, 16, 0},  // no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ") " << c.w1 << "x" << c.h1
                                        << " and (" << c.x2 << ", " << c.y2 << ") " << c.w2 << "x"
                                        << c.h2);
        EXPECT_EQ(Collision_Test(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.expected);
        if (c.x1 == INT_MIN) continue;  // not a float position
        BOB a, b;
        Create_BOB(&a, c.x1, c.y1, c.w1, c.h1, 1, 0, 0, 0, 8);  // hidden: visibility plays no part
        Create_BOB(&b, c.x2, c.y2, c.w2, c.h2, 1, 0x31, 0, 0, 8);
        EXPECT_EQ(Collision_BOBS(&a, &b), c.expected);
    }
}

TEST(Overlap, SpritePositionsAreTruncatedAfterAddingTheHalfExtent) {
    BOB a, b;
    Create_BOB(&a, 0, 0, 16, 16, 1, 0, 0, 0, 8);
    Create_BOB(&b, 0, 0, 16, 16, 1, 0, 0, 0, 8);
    b.x = 11.9f;  // 11.9 + 6 = 17.9 truncates to 17: overlapping
    EXPECT_EQ(Collision_BOBS(&a, &b), 1);
    b.x = 12.0f;
    EXPECT_EQ(Collision_BOBS(&a, &b), 0);
    a.x = -0.5f;  // -0.5 + 6 = 5.5 truncates to 5: 18 - 5 = 13 >= 12
    b.x = 12.5f;
    EXPECT_EQ(Collision_BOBS(&a, &b), 0);
}

// White pixels on the canvas show where the image landed. The 3 x 2 image is much smaller than the
// record's 30 x 30, so a box of the record's size would stand out. pDestCanvas is a global
// pointing into the fixture, so TearDown clears it before the canvas goes away.
class TopLeftDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_canvas.Construct(Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
        ASSERT_EQ(m_image.Construct(3, 2), Osp::Base::E_SUCCESS);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) m_image.SetPixel(x, y, 0xFFFFFFFFu);
        Create_BOB(&m_bob, 0, 0, 30, 30, 1, 0x31, 0, 0, 8);  // the record's size plays no part
        Load_Frame_BOB(&m_bob, &m_image, 0);
        pDestCanvas = &m_canvas;
    }
    void TearDown() override { pDestCanvas = nullptr; }

    // The columns and rows of white pixels, as "x0..x1,y0..y1", or "none".
    std::string WhiteBox() const {
        // The ends start crossed, beyond the canvas on the opposite sides, so the first white
        // pixel sets all four. If there is none, x1 stays at -1.
        int x0 = 400, x1 = -1, y0 = 240, y1 = -1;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 400; ++x)
                if (m_canvas.GetPixel(x, y) == 0xFFFFFFFFu) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) return "none";
        return std::to_string(x0) + ".." + std::to_string(x1) + "," + std::to_string(y0) + ".." +
               std::to_string(y1);
    }

    Canvas m_canvas;
    Bitmap m_image;
    BOB m_bob;
};

TEST_F(TopLeftDrawing, DrawBobAndDrawBob16PlaceTheCornerOnTheTruncatedPosition) {
    // The list deduces one pointer type, so both functions must keep the same signature. The
    // canvas is cleared before each draw, since white pixels left from the earlier position would
    // widen the measured box.
    for (auto draw : {Draw_BOB, Draw_BOB16}) {
        m_canvas.Clear();
        m_bob.x = 10.7f;
        m_bob.y = 20.2f;
        EXPECT_EQ(draw(&m_bob, nullptr), 1);
        EXPECT_EQ(WhiteBox(), "10..12,20..21");
        m_canvas.Clear();
        m_bob.x = -0.9f;  // toward zero: the corner is at 0
        m_bob.y = 5.0f;
        EXPECT_EQ(draw(&m_bob, nullptr), 1);
        // Rounding down would put the corner at -1, cut off one column and leave 0..1.
        EXPECT_EQ(WhiteBox(), "0..2,5..6");
    }
}

TEST_F(TopLeftDrawing, HiddenSpritesAndRefusingCanvases) {
    Hide_BOB(&m_bob);
    pDestCanvas = nullptr;
    EXPECT_EQ(Draw_BOB(&m_bob, nullptr), 1);
    EXPECT_EQ(Draw_BOB16(&m_bob, nullptr), 1);
    Show_BOB(&m_bob);
    Canvas unusable;
    pDestCanvas = &unusable;
    EXPECT_EQ(Draw_BOB(&m_bob, nullptr), 0);
    EXPECT_EQ(Draw_BOB16(&m_bob, nullptr), 0);
}

TEST_F(TopLeftDrawing, ScaledDrawingDrawsNothing) {
    // A 20 x 20 picture at (10, 10) would lie wholly on the canvas, so an empty result cannot come
    // from clipping. The return values need care: 0 for a visible sprite, which is not drawn, and
    // 1 for a hidden one, as with Draw_BOB.
    m_bob.x = 10.0f;
    m_bob.y = 10.0f;
    EXPECT_EQ(Draw_Scaled_BOB(&m_bob, 20, 20, nullptr), 0);
    EXPECT_EQ(Draw_Scaled_BOB16(&m_bob, 20, 20, nullptr), 0);
    EXPECT_EQ(WhiteBox(), "none");
    Hide_BOB(&m_bob);
    pDestCanvas = nullptr;
    EXPECT_EQ(Draw_Scaled_BOB(&m_bob, 20, 20, nullptr), 1);
    EXPECT_EQ(Draw_Scaled_BOB16(&m_bob, 20, 20, nullptr), 1);
}

// The results follow no common rule: DDraw_Init and DDraw_Shutdown give 0, Scroll_BOB and
// DDraw_Flip give 1, so a caller cannot test all four in the same way.
TEST(DisplayInterface, ReportsItsFixedResults) {
    EXPECT_EQ(Scroll_BOB(), 1);
    EXPECT_EQ(DDraw_Init(400, 240, 16, 0), 0);
    EXPECT_EQ(DDraw_Shutdown(), 0);
    EXPECT_EQ(DDraw_Flip(), 1);
}

}  // namespace
