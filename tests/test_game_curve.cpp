// SPDX-License-Identifier: Zlib
// The aim curve: its lines checked pixel for pixel against the parabola of
// the throw, worked out here in double precision from the apex, and the
// target marker's place and visibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/GameFixture.h"
#include "tests/GameTestHelpers.h"

namespace {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using tarvik_test::DifferingPixels;
using tarvik_test::GameFixture;

const Color kBlank(0x20, 0x40, 0x60);

class CurveTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_expected = std::make_unique<Canvas>();
        ASSERT_EQ(m_expected->Construct(Osp::Graphics::Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
        m_blank = std::make_unique<Canvas>();
        ASSERT_EQ(m_blank->Construct(Osp::Graphics::Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
        m_blank->Clear(kBlank);
        m_game->m_ballStart.x = kBallX;
        m_game->m_ballStart.y = kBallY;
    }

    // Draws the curve for a drag point on a blank canvas, as the frame does:
    // white foreground left by the score display, line width whatever it was.
    void DrawCurveFor(int dragX, int dragY) {
        m_canvas->Clear(kBlank);
        m_canvas->SetForegroundColor(Color::COLOR_WHITE);
        m_canvas->SetLineWidth(1);
        m_game->m_ballStart.userInt[BALL_DRAG_X] = dragX;
        m_game->m_ballStart.userInt[BALL_DRAG_Y] = dragY;
        m_game->m_bAiming = true;
        m_game->DrawCurve();
    }

    void ResetExpected() {
        m_expected->Clear(kBlank);
        m_expected->SetForegroundColor(Color::COLOR_WHITE);
        m_expected->SetLineWidth(2);
    }
    // The curve of a throw to apex (px, py): the launch velocity of that lob
    // and the parabola sampled at t = 1 .. floor(s). Returns the end point.
    std::pair<double, double> ExpectLob(double px, double py, int* segments = nullptr) {
        const double s = std::sqrt(2.0 * (kBallY - py));
        const double vx = (px - kBallX) / s, vy = -s;
        double qx = kBallX, qy = kBallY;
        double mx = kBallX + vx, my = kBallY + vy + 0.5;
        int n = 0;
        for (int t = 1; t <= s; ++t, ++n) {
            const double x = kBallX + vx * t, y = kBallY + vy * t + 0.5 * t * t;
            m_expected->DrawLine(Point(int(qx), int(qy)), Point(int(x), int(y)));
            qx = mx = x;
            qy = my = y;
        }
        if (segments) *segments = n;
        return {mx, my};
    }
    void ExpectMarkerAt(double x, double y) {
        const BOB& m = m_game->m_target;
        m_expected->DrawBitmap(Point(int(float(x) - float(m.width / 2)), int(float(y) - float(m.height / 2))),
                               *m_game->m_pTargetBitmap);
    }
    void HideMarker() { m_game->m_target.flags &= ~BOB_FLAG_VISIBLE; }

    static constexpr float kBallX = 290.0f;
    static constexpr float kBallY = 159.0f;
    std::unique_ptr<Canvas> m_expected;
    std::unique_ptr<Canvas> m_blank;
};

// The lines alone, with the marker hidden: an extra or a missing segment, a
// wrong width or a point off the parabola shows as differing pixels.
TEST_F(CurveTest, LinesFollowTheParabolaToTheApex) {
    HideMarker();
    struct Case {
        const char* what;
        int dx, dy;
        double apexX, apexY;
        int segments;
    };
    const double r2 = 60 / std::sqrt(2.0);
    const Case cases[] = {
        {"tap on the ball", -1, -1, kBallX - 1 - r2, kBallY - 1 - r2, 9},
        {"up-left", -30, -40, kBallX - 66, kBallY - 88, 13},
        {"straight up", 0, -30, kBallX, kBallY - 90, 13},
        {"short pull down-right", 15, 20, kBallX - 21, kBallY - 28, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawCurveFor(int(kBallX) + c.dx, int(kBallY) + c.dy);
        ResetExpected();
        int segments = 0;
        ExpectLob(c.apexX, c.apexY, &segments);
        ASSERT_EQ(segments, c.segments) << "the reference itself";
        ASSERT_GT(DifferingPixels(*m_expected, *m_blank), 0);
        EXPECT_EQ(DifferingPixels(*m_canvas, *m_expected), 0);
        EXPECT_EQ(m_canvas->GetLineWidth(), 2);
    }
}

TEST_F(CurveTest, TapOnTheBallEndsAbout42LeftAnd43AboveWhereTheMarkerIsDrawn) {
    m_game->TouchPressed(int(kBallX), int(kBallY));
    ASSERT_TRUE(m_game->m_bAiming);
    m_canvas->Clear(kBlank);
    m_canvas->SetForegroundColor(Color::COLOR_WHITE);
    m_game->DrawCurve();
    EXPECT_NEAR(m_game->m_target.x, kBallX - 41.9, 0.05);
    EXPECT_NEAR(m_game->m_target.y, kBallY - 43.4, 0.05);

    ResetExpected();
    const double r2 = 60 / std::sqrt(2.0);
    const auto end = ExpectLob(kBallX - 1 - r2, kBallY - 1 - r2);
    ExpectMarkerAt(end.first, end.second);
    EXPECT_EQ(DifferingPixels(*m_canvas, *m_expected), 0);
}

// Without an apex there is no curve, only the marker: under the finger, or
// for a long pull-back 60 pixels short of it.
TEST_F(CurveTest, WithoutAnApexOnlyTheMarkerIsDrawn) {
    struct Case {
        const char* what;
        int dx, dy;
        float markerX, markerY;
    };
    const Case cases[] = {
        {"pull down-right 100 px", 60, 80, kBallX + 24, kBallY + 32},
        {"pull down-right exactly 60 px", 36, 48, kBallX, kBallY},
        {"up-right", 20, -20, kBallX + 20, kBallY - 20},
        {"level, left", -30, 0, kBallX - 30, kBallY},
        {"down-left", -20, 20, kBallX - 20, kBallY + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawCurveFor(int(kBallX) + c.dx, int(kBallY) + c.dy);
        EXPECT_EQ(m_game->m_target.x, c.markerX);
        EXPECT_EQ(m_game->m_target.y, c.markerY);
        ResetExpected();
        ExpectMarkerAt(c.markerX, c.markerY);
        EXPECT_EQ(DifferingPixels(*m_canvas, *m_expected), 0);
        EXPECT_EQ(m_canvas->GetLineWidth(), 2);
    }
}

// An apex less than half a pixel above the ball: s < 1, no line, and the
// marker at the path's point for t = 1.
TEST_F(CurveTest, ApexTooLowForOneSegmentPutsTheMarkerAtTheFirstStep) {
    const int dx = 10, dy = 59;
    const double k = 60 / std::sqrt(double(dx * dx + dy * dy));
    const double t1 = dy * k - dy, t2 = dx * k - dx;
    const double s = std::sqrt(2 * t1);
    ASSERT_LT(s, 1.0);
    DrawCurveFor(int(kBallX) + dx, int(kBallY) + dy);
    const double mx = kBallX - t2 / s, my = kBallY - s + 0.5;
    EXPECT_NEAR(m_game->m_target.x, mx, 1e-4);
    EXPECT_NEAR(m_game->m_target.y, my, 1e-4);
    ResetExpected();
    ExpectMarkerAt(m_game->m_target.x, m_game->m_target.y);
    EXPECT_EQ(DifferingPixels(*m_canvas, *m_expected), 0);
}

// The marker is drawn only with its centre on the screen, edges included;
// outside it keeps the position all the same.
TEST_F(CurveTest, MarkerOffTheScreenIsPlacedButNotDrawn) {
    struct Case {
        int dragX, dragY;  // all above-right, level-left or below-left: the marker sits on the drag point
        bool drawn;
    };
    const Case cases[] = {
        {400, 100, true}, {401, 100, false}, {100, 240, true}, {100, 241, false}, {0, 200, true}, {-1, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag (" << c.dragX << ", " << c.dragY << ")");
        DrawCurveFor(c.dragX, c.dragY);
        EXPECT_EQ(m_game->m_target.x, float(c.dragX));
        EXPECT_EQ(m_game->m_target.y, float(c.dragY));
        ResetExpected();
        ExpectMarkerAt(c.dragX, c.dragY);
        ASSERT_GT(DifferingPixels(*m_expected, *m_blank), 0) << "the marker would show here if it were drawn";
        EXPECT_EQ(DifferingPixels(*m_canvas, c.drawn ? *m_expected : *m_blank), 0);
    }
}

// The launched ball flies the previewed path: its x matches the curve's
// point at t = n after n frames, and it runs n / 2 pixels higher (gravity is
// added after each step), peaking about 48.2 above the ball for a tap.
TEST_F(CurveTest, FlightFollowsThePreviewAndRisesHalfAPixelPerFrameAbove) {
    m_game->TouchPressed(int(kBallX), int(kBallY));
    m_canvas->Clear(kBlank);
    m_game->DrawCurve();
    const float endX = m_game->m_target.x, endY = m_game->m_target.y;  // t = 9
    m_game->TouchReleased(int(kBallX), int(kBallY));
    ASSERT_EQ(BallCount(), 1);

    float highest = kBallY;
    for (int n = 1; n <= 9; ++n) {
        RunFrame();
        ASSERT_EQ(BallCount(), 1);
        highest = std::min(highest, BallAt(0)->y);
    }
    EXPECT_NEAR(BallAt(0)->x, endX, 1e-3);
    EXPECT_NEAR(BallAt(0)->y, endY - 4.5, 1e-3);
    RunFrame();
    highest = std::min(highest, BallAt(0)->y);
    EXPECT_NEAR(kBallY - highest, 48.2, 0.05);
}

}  // namespace
