// SPDX-License-Identifier: Zlib
// The committed pictures as the frames put them together: the courts are
// opaque, each popup still reads with the hoop drawn over it, and the
// time-up numbers stand on the lines of their labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <vector>

#include "game/Layout.h"
#include "store/ScoreDbManager.h"
#include "tests/GameFixture.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using tarvik_test::GameFixture;

class PicturesTest : public GameFixture {
protected:
    const Bitmap* Court(int i) const {
        return (*m_game).*COURT_SLOTS[i].bitmap;
    }
};

TEST_F(PicturesTest, EveryPixelOfTheFourCourtsIsOpaque) {
    for (int i = 0; i < COURT_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "background" << i + 1 << ".png");
        const Bitmap& court = *Court(i);
        ASSERT_EQ(court.GetWidth(), 400);
        ASSERT_EQ(court.GetHeight(), 240);
        int seeThrough = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 400; ++x) seeThrough += (court.GetPixel(x, y) >> 24) != 0xFFu;
        EXPECT_EQ(seeThrough, 0);
    }
}

// Composes court, popup (as the frame pulses it) and hoop, and counts the
// popup's opaque pixels, those it paints the same over black and over white,
// that show unchanged once the hoop is on top. None of them may hide the
// backboard's face either.
TEST_F(PicturesTest, EachPopupReadsWithTheHoopDrawnOverIt) {
    struct Popup {
        const char* name;
        const Bitmap* bitmap;
        int x, y;
    };
    const Popup popups[] = {
        {"wow", m_game->m_pWowBitmap, 27, 90},
        {"yehaa", m_game->m_pYehaaBitmap, 27, 90},
        {"clean", m_game->m_pCleanBitmap, 27, 45},
    };
    const struct {
        const char* name;
        int ticks;
    } pulses[] = {{"full size", 0}, {"shrunk", 6}};

    Canvas onBlack, onWhite, frame;
    for (Canvas* c : {&onBlack, &onWhite, &frame})
        ASSERT_EQ(c->Construct(Osp::Graphics::Rectangle(0, 0, 400, 240)), Osp::Base::E_SUCCESS);
    const auto drawPopup = [&](Canvas& on, const Popup& p, int ticks) {
        pDestCanvas = &on;
        bool show = true;
        m_game->DrawShowLittleBp(p.x, p.y, const_cast<Bitmap*>(p.bitmap), show, ticks);
    };

    for (const Popup& p : popups)
        for (const auto& pulse : pulses) {
            int worstShown = 1, worstOpaque = 1;
            for (int court = 0; court < COURT_COUNT; ++court) {
                SCOPED_TRACE(testing::Message() << p.name << ", " << pulse.name << ", background" << court + 1);
                onBlack.Clear(Color(0, 0, 0));
                onWhite.Clear(Color(255, 255, 255));
                drawPopup(onBlack, p, pulse.ticks);
                drawPopup(onWhite, p, pulse.ticks);
                frame.DrawBitmap(Point(0, 0), *Court(court));
                drawPopup(frame, p, pulse.ticks);
                const std::vector<std::uint32_t> beforeHoop(frame.GetPixels(), frame.GetPixels() + 400 * 240);
                frame.DrawBitmap(Point(47, 93), *m_game->m_pBasketBitmap);

                int opaque = 0, shown = 0, onBoard = 0;
                for (int y = 0; y < 240; ++y)
                    for (int x = 0; x < 400; ++x) {
                        if (onBlack.GetPixel(x, y) != onWhite.GetPixel(x, y)) continue;
                        ++opaque;
                        shown += frame.GetPixel(x, y) == beforeHoop[std::size_t(y) * 400 + x];
                        onBoard += x >= 29 && x <= 47 && y >= 51 && y <= 97;
                    }
                EXPECT_EQ(onBoard, 0) << "opaque pixels over the backboard";
                ASSERT_GT(opaque, 200) << "the popup has letters to read";
                EXPECT_GE(shown * 100, opaque * 85) << shown << " of " << opaque << " opaque pixels show";
                if (shown * worstOpaque < worstShown * opaque) {
                    worstShown = shown;
                    worstOpaque = opaque;
                }
            }
            std::cout << p.name << " (" << pulse.name << "): at least " << 100.0 * worstShown / worstOpaque
                      << " % of its opaque pixels show over the hoop\n";
        }
    pDestCanvas = m_canvas.get();
}

// Rows holding pixels of exactly this colour inside the box, as first and
// last; false when there are none.
bool RowsOf(const Canvas& c, std::uint32_t argb, int left, int top, int right, int bottom, int& first, int& last) {
    first = bottom;
    last = top - 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (c.GetPixel(x, y) == argb) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    return first <= last;
}

// Each number is the only pure white where the frame puts it, from its text
// point (8 pixels below its label's top, 5 right of its label) down; the
// labels' letters are their brightest pixels.
TEST_F(PicturesTest, TimeUpNumbersSitOnTheirLabelsLines) {
    const struct {
        const char* name;
        const Bitmap* label;
        int x, y;
    } labels[] = {
        {"score", m_game->m_pScoreBitmap, 109, 103},
        {"best score", m_game->m_pHighScoreBitmap, 55, 130},
    };
    ASSERT_TRUE(ScoreDbManager::UpdateHighestScore(4000));
    for (int court = 0; court < COURT_COUNT; ++court) {
        SCOPED_TRACE(testing::Message() << "background" << court + 1);
        m_game->GoToGameMain();
        m_game->m_pBackgroundBitmap = const_cast<Bitmap*>(Court(court));
        m_game->m_ballStart.x = 99;  // a start spot far from the texts
        m_game->m_ballStart.y = 186;
        m_game->m_nScore = 1275;
        m_game->m_nGameState = GAME_STATE_TIME_UP;
        RunFrame();

        for (const auto& l : labels) {
            SCOPED_TRACE(l.name);
            const int w = l.label->GetWidth(), h = l.label->GetHeight();
            const float labelCentre = l.y + h / 2.0f;
            int first = 0, last = 0;
            ASSERT_TRUE(RowsOf(*m_canvas, 0xFFFFFFFFu, l.x + w + 5, l.y + 4, l.x + w + 60, l.y + 30, first, last));
            const float numberCentre = (first + last + 1) / 2.0f;
            EXPECT_NEAR(numberCentre, labelCentre, 2.0f) << "number rows " << first << " .. " << last;

            // The label's own lettering is centred on it.
            int inkFirst = h, inkLast = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t p = l.label->GetPixel(x, y);
                    if ((p >> 24) == 0xFF && ((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xA0) {
                        inkFirst = std::min(inkFirst, y);
                        inkLast = std::max(inkLast, y);
                    }
                }
            ASSERT_LE(inkFirst, inkLast) << "the label has letters";
            EXPECT_GE(inkLast - inkFirst + 1, 12) << "letters of a legible size";
            const float inkCentre = l.y + (inkFirst + inkLast + 1) / 2.0f;
            EXPECT_NEAR(inkCentre, labelCentre, 1.0f);
            std::cout << "background" << court + 1 << ", " << l.name << ": number centre " << numberCentre
                      << ", label centre " << labelCentre << ", label letters' centre " << inkCentre << "\n";
        }
    }
}

}  // namespace
