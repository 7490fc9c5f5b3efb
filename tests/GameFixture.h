// SPDX-License-Identifier: Zlib
// GameFixture.h: a game initialised on the committed art, with its data
// folder in a temporary directory, a virtual clock and a 400 x 240 canvas
// set as the frame canvas. Frames run with RunFrame().
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "spritelib/spritelib.h"
#include "tests/TestSupport.h"

namespace tarvik_test {

class GameFixture : public ::testing::Test {
protected:
    static constexpr long long kFramePeriodMs = 34;

    void SetUp() override {
        UseCommittedResources();
        Osp::Host::UseVirtualClock(1000);
        m_canvas = std::make_unique<Osp::Graphics::Canvas>();
        ASSERT_EQ(m_canvas->Construct(Osp::Graphics::Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
        pDestCanvas = m_canvas.get();
        m_game = std::make_unique<TarvikGame>();
        ASSERT_TRUE(m_game->Game_Init(kSeed));
    }

    void TearDown() override {
        m_game.reset();
        pDestCanvas = nullptr;
        m_canvas.reset();
        Osp::Host::UseRealClock();
    }

    // One frame as the form runs it: the clock moves by one timer period,
    // then Game_Main draws on the canvas.
    void RunFrame() {
        Osp::Host::AdvanceVirtualClock(kFramePeriodMs);
        pDestCanvas = m_canvas.get();
        m_game->Game_Main();
    }

    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) RunFrame();
    }

    // A ball as a launch makes it (20 x 20 ball image, mass 10), appended to
    // the list; the list owns it.
    BOB* AddBall(float x, float y, float vx, float vy, int serial = 0, int points = 50) {
        BOB* ball = new BOB();
        Create_BOB(ball, 0, 0, m_game->m_pBallBitmap->GetWidth(), m_game->m_pBallBitmap->GetHeight(),
                   1, BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE | BOB_FLAG_BOUNCE, 0, 0, 8);
        Load_Frame_BOB(ball, m_game->m_pBallBitmap, 0);
        ball->x = x;
        ball->y = y;
        ball->vx = vx;
        ball->vy = vy;
        ball->userFloat[BALL_MASS] = 10.0f;
        ball->userInt[BALL_SERIAL] = serial;
        ball->userInt[BALL_POINTS] = points;
        m_game->m_ballList.Add(*ball);
        return ball;
    }

    // The canvas as it stands, row by row.
    std::vector<std::uint32_t> Snapshot() const {
        const std::uint32_t* p = m_canvas->GetPixels();
        return std::vector<std::uint32_t>(p, p + std::size_t(m_canvas->GetPitchPixels()) * m_canvas->GetHeight());
    }

    BOB* BallAt(int index) { return static_cast<BOB*>(m_game->m_ballList.GetAt(index)); }
    int BallCount() const { return m_game->m_ballList.GetCount(); }

    static constexpr unsigned int kSeed = 12345;
    ScopedHome m_home;  // before the game: the store opens files under it
    std::unique_ptr<Osp::Graphics::Canvas> m_canvas;
    std::unique_ptr<TarvikGame> m_game;
};

}  // namespace tarvik_test
