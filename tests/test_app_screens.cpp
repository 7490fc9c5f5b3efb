// SPDX-License-Identifier: Zlib
// The time-up, settings and statistics screens as the form draws them:
// nothing sits on another piece's box (a label, a button, a text, a
// thumbnail), the waiting ball never shows on the time-up screen whatever
// its spot, nothing is drawn under BACK, and the statistics panel hides the
// play field under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/screens/RewardCues.h"
#include "app/screens/ScreenDress.h"
#include "app/screens/StatsScreen.h"
#include "game/Layout.h"
#include "platform/OspHost.h"
#include "store/HistoryDb.h"
#include "store/ScoreDbManager.h"
#include "tests/TestSupport.h"

namespace {

using Osp::Graphics::Canvas;
using Osp::Graphics::Rectangle;
using ScreenBox = StatsScreen::ScreenBox;

bool Overlap(const Rectangle& a, const Rectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Describe(const ScreenBox& b) {
    return b.name + " (" + std::to_string(b.box.x) + ", " + std::to_string(b.box.y) + ", " +
           std::to_string(b.box.width) + " x " + std::to_string(b.box.height) + ")";
}

// Every box on the screen and apart from every other.
void ExpectApart(const std::vector<ScreenBox>& boxes) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Rectangle& a = boxes[i].box;
        EXPECT_TRUE(a.width > 0 && a.height > 0 && a.x >= 0 && a.y >= 0 && a.x + a.width <= SCREEN_WIDTH &&
                    a.y + a.height <= SCREEN_HEIGHT)
            << Describe(boxes[i]) << " is not on the screen";
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(Overlap(a, boxes[j].box)) << Describe(boxes[i]) << " overlaps " << Describe(boxes[j]);
    }
}

// The box of what an image really draws at (x, y): its pixels that are not
// transparent (an image's transparent margin may lie under its neighbour).
ScreenBox ImageBox(const char* name, const Osp::Graphics::Bitmap* bitmap, int x, int y) {
    if (!bitmap) return ScreenBox{name, Rectangle()};
    int left = bitmap->GetWidth(), top = bitmap->GetHeight(), right = -1, bottom = -1;
    for (int v = 0; v < bitmap->GetHeight(); ++v)
        for (int u = 0; u < bitmap->GetWidth(); ++u)
            if (bitmap->GetPixel(u, v) >> 24) {
                left = std::min(left, u), right = std::max(right, u);
                top = std::min(top, v), bottom = std::max(bottom, v);
            }
    if (right < 0) return ScreenBox{name, Rectangle()};
    return ScreenBox{name, Rectangle(x + left, y + top, right - left + 1, bottom - top + 1)};
}

ScreenBox TextBox(const std::string& name, const std::string& text, int size, int x, int y) {
    Canvas canvas;
    canvas.Construct(Rectangle(0, 0, 8, 8));
    Osp::Graphics::Font font;
    if (font.Construct(3, size) != Osp::Base::E_SUCCESS || !font.GetFace()) return ScreenBox{name, Rectangle()};
    canvas.SetFont(font);
    return ScreenBox{name, Rectangle(x, y, canvas.GetTextWidth(Osp::Base::String(text.c_str())),
                                     font.GetFace()->GetLineHeight())};
}

using Picture = std::vector<std::uint32_t>;

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        Osp::Host::UseVirtualClock(1000);
        gameSeed = {true, 7};
        tarvik_test::UseCommittedResources();
        m_form = std::make_unique<Form1>();
        ASSERT_TRUE(m_form->Initialize());
        ASSERT_EQ(m_form->OnInitializing(), Osp::Base::E_SUCCESS);
    }
    void TearDown() override {
        m_form.reset();
        gameSeed = {};
        Osp::Host::UseRealClock();
    }

    TarvikGame& Game() { return m_form->m_game; }

    // One frame as the runner serves it.
    Picture Frame() {
        Osp::Host::AdvanceVirtualClock(34);
        EXPECT_EQ(m_form->OnDraw(), Osp::Base::E_SUCCESS);
        const std::uint32_t* pixels = m_form->GetSurfacePixels();
        return pixels ? Picture(pixels, pixels + SCREEN_WIDTH * SCREEN_HEIGHT) : Picture();
    }

    tarvik_test::ScopedHome m_home;
    std::unique_ptr<Form1> m_form;
};

TEST_F(ScreensTest, TimeUpLabelsNumbersAndTheNewBestCueStandApartAndNoWaitingBallShowsOnThem) {
    TarvikGame& g = Game();
    g.m_nScore = 123450;  // a long number reaches furthest to the right
    g.m_nGameState = GAME_STATE_TIME_UP;
    m_form->m_rewardCues.OnTimeUp(g.m_nScore);
    ASSERT_TRUE(m_form->m_rewardCues.NewBest());
    int best = 0;
    Canvas scratch;
    scratch.Construct(Rectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    const std::vector<ScreenBox> boxes = {
        ImageBox("TIME UP banner", g.m_pTimeUpBitmap, 100, 35),
        ImageBox("SCORE label", g.m_pScoreBitmap, 109, 103),
        TextBox("score", std::to_string(g.m_nScore), 16, g.m_pScoreBitmap->GetWidth() + 114, 111),
        ImageBox("HIGH SCORE label", g.m_pHighScoreBitmap, 55, 130),
        TextBox("best score", std::to_string(best), 16, g.m_pHighScoreBitmap->GetWidth() + 60, 138),
        ImageBox("PLAY AGAIN", g.m_pPlayAgainBitmap, PLAY_AGAIN_BUTTON.x, PLAY_AGAIN_BUTTON.y),
        ScreenBox{"NEW BEST!", RewardCues::NewBestBox(scratch, g)},
    };
    ExpectApart(boxes);

    // The picture inside those boxes is the same wherever the waiting ball waits.
    g.m_ballStart.x = -100.0f;
    const Picture reference = Frame();
    ASSERT_FALSE(reference.empty());
    for (int spot = 0; spot < kStartSpotCount; ++spot) {
        const int* p = spot < BALL_POSES3_COUNT ? BallPoses3[spot] : BallPoses2[spot - BALL_POSES3_COUNT];
        SCOPED_TRACE(testing::Message() << "waiting ball at (" << p[0] << ", " << p[1] << ")");
        g.m_ballStart.x = float(p[0]);
        g.m_ballStart.y = float(p[1]);
        const Picture frame = Frame();
        ASSERT_EQ(frame.size(), reference.size());
        for (const ScreenBox& b : boxes) {
            int differ = 0;
            for (int y = b.box.y; y < b.box.y + b.box.height; ++y)
                for (int x = b.box.x; x < b.box.x + b.box.width; ++x)
                    differ += frame[std::size_t(y) * SCREEN_WIDTH + x] != reference[std::size_t(y) * SCREEN_WIDTH + x];
            EXPECT_EQ(differ, 0) << "pixels of " << Describe(b) << " changed by the waiting ball";
        }
        EXPECT_TRUE(g.m_ballStart.flags & BOB_FLAG_VISIBLE) << "the ball is only left out of the picture";
    }
}

TEST_F(ScreensTest, SettingsTitleThumbnailsCheckBoxesAndBackStandApartAndNothingIsUnderBack) {
    TarvikGame& g = Game();
    g.m_nGameState = GAME_STATE_SETTINGS;
    const Picture frame = Frame();
    ASSERT_FALSE(frame.empty());
    Canvas scratch;
    scratch.Construct(Rectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    std::vector<ScreenBox> boxes = {ScreenBox{"title", SettingsTitleBox(scratch)},
                                    ImageBox("BACK", g.m_pBackBitmap, BACK_BUTTON.x, BACK_BUTTON.y)};
    for (int i = 0; i < COURT_COUNT; ++i) {
        const Rectangle t = ScreenDress::SettingsThumbnail(i);
        // With its one-pixel frame.
        boxes.push_back(ScreenBox{"thumbnail " + std::to_string(i + 1), Rectangle(t.x - 1, t.y - 1, t.width + 2, t.height + 2)});
        boxes.push_back(ImageBox("check box", g.m_pCheckMarkBitmap, COURT_SLOTS[i].checkBox.x, COURT_SLOTS[i].checkBox.y));
    }
    ExpectApart(boxes);

    // Where BACK's image is transparent the screen's own colour shows, and
    // the title has ink.
    const std::uint32_t screen = frame[std::size_t(SCREEN_HEIGHT - 1) * SCREEN_WIDTH + SCREEN_WIDTH / 2];
    const Osp::Graphics::Bitmap& back = *g.m_pBackBitmap;
    int checked = 0;
    for (int y = 0; y < back.GetHeight(); ++y)
        for (int x = 0; x < back.GetWidth(); ++x) {
            if (back.GetPixel(x, y) >> 24 != 0) continue;
            ++checked;
            EXPECT_EQ(frame[std::size_t(BACK_BUTTON.y + y) * SCREEN_WIDTH + BACK_BUTTON.x + x], screen)
                << "under BACK at (" << BACK_BUTTON.x + x << ", " << BACK_BUTTON.y + y << ")";
        }
    EXPECT_GT(checked, 0);
    const Rectangle title = SettingsTitleBox(scratch);
    int ink = 0;
    for (int y = title.y; y < title.y + title.height; ++y)
        for (int x = title.x; x < title.x + title.width; ++x) ink += frame[std::size_t(y) * SCREEN_WIDTH + x] != screen;
    EXPECT_GT(ink, 20) << "the title is drawn";
    // Each thumbnail is drawn where the table puts it: its middle shows the
    // court, not the screen's ground.
    for (int i = 0; i < COURT_COUNT; ++i) {
        const Rectangle t = ScreenDress::SettingsThumbnail(i);
        EXPECT_NE(frame[std::size_t(t.y + t.height / 2) * SCREEN_WIDTH + t.x + t.width / 2], screen) << "court " << i + 1;
    }
}

// The thumbnails stand in an even grid: the columns line up from row to
// row, the gap between neighbours is the same in every row and between every
// two rows, the margins left and right are equal, and each check box sits
// under its own thumbnail at the same distance in every row.
TEST_F(ScreensTest, SettingsThumbnailsStandInAnEvenGridEachOverItsCheckBox) {
    constexpr int kColumns = 2;
    const int rows = (COURT_COUNT + kColumns - 1) / kColumns;
    std::vector<int> across, down, under;
    for (int i = 0; i < COURT_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "court " << i + 1);
        const Rectangle t = ScreenDress::SettingsThumbnail(i);
        const LayoutCorner box = COURT_SLOTS[i].checkBox;
        const int column = i % kColumns, row = i / kColumns;
        const Rectangle first = ScreenDress::SettingsThumbnail(column);
        EXPECT_EQ(t.x, first.x) << "column " << column + 1 << " lines up with the row above";
        if (column > 0) across.push_back(t.x - (ScreenDress::SettingsThumbnail(i - 1).x + t.width));
        if (row > 0) down.push_back(t.y - (ScreenDress::SettingsThumbnail(i - kColumns).y + t.height));
        EXPECT_TRUE(box.x >= t.x && box.x + 18 <= t.x + t.width) << "the check box is under its own thumbnail";
        under.push_back(box.y - (t.y + t.height));
    }
    ASSERT_FALSE(across.empty());
    ASSERT_EQ(int(down.size()), COURT_COUNT - kColumns);
    for (int gap : across) EXPECT_EQ(gap, across.front()) << "the gap between neighbours";
    for (int gap : down) EXPECT_EQ(gap, down.front()) << "the gap between rows";
    for (int gap : under) EXPECT_EQ(gap, under.front()) << "the gap from a thumbnail to its check box";
    EXPECT_GT(across.front(), 8);
    EXPECT_GT(under.front(), 0);
    const Rectangle left = ScreenDress::SettingsThumbnail(0), right = ScreenDress::SettingsThumbnail(kColumns - 1);
    EXPECT_EQ(left.x, SCREEN_WIDTH - (right.x + right.width)) << "equal margins left and right";
    EXPECT_GE(rows, 2);
}

// A drag still held when the clock runs out: the time-up screen, and the
// NEW BEST! cue on it, show no aim curve, then or after the release.
TEST_F(ScreensTest, ADragHeldWhenTheTimeRunsOutLeavesNoCurveOnTheTimeUpScreen) {
    TarvikGame& g = Game();
    const int bx = 298, by = 186;
    g.m_ballStart.x = float(bx);
    g.m_ballStart.y = float(by);
    g.m_nScore = 500;
    g.m_nGameState = GAME_STATE_TIME_UP;
    m_form->m_rewardCues.OnTimeUp(g.m_nScore);
    ASSERT_TRUE(m_form->m_rewardCues.NewBest());
    const Picture still = Frame();
    g.m_bAiming = true;
    g.m_ballStart.userInt[BALL_DRAG_X] = bx - 80;
    g.m_ballStart.userInt[BALL_DRAG_Y] = by - 90;
    const Picture held = Frame();
    int differ = 0;
    for (std::size_t i = 0; i < held.size() && i < still.size(); ++i) differ += held[i] != still[i];
    EXPECT_EQ(differ, 0) << "pixels changed by the held drag on the time-up screen";
    m_form->DeliverTouch(Osp::Ui::TOUCH_RELEASED, Osp::Graphics::Point(bx - 80, by - 90));
    EXPECT_TRUE(Frame() == still) << "after the release";
    // On the play screen the same drag does draw its curve (the check above
    // can fail); the hint, which moves by itself, is off for that.
    m_form->m_firstHint.Arm(false);
    g.m_nGameState = GAME_STATE_PLAY;
    g.m_bAiming = true;
    const Picture aiming = Frame();
    g.m_bAiming = false;
    EXPECT_FALSE(aiming == Frame());
}

TEST_F(ScreensTest, StatisticsTextsChartCourtAndButtonStandApartAndThePanelHidesThePlayField) {
    // Figures as long as they get: four- and five-digit numbers everywhere.
    Stats s;
    s.games = 1000;
    s.best = 99999;
    s.averageLast10 = 99999.9;
    s.accuracy = 1.0;
    s.cleans = 9999;
    s.longestStreak = 999;
    s.todayDailyBest = 99999;
    s.dailyDaysInRow = 999;
    s.last30.assign(30, 99999);
    std::vector<StatsScreen::LastGame> last = {{1000, 99999}, {999, 99999}, {998, 99999}, {997, 99999}};
    Canvas canvas;
    canvas.Construct(Rectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    std::vector<ScreenBox> boxes;
    std::vector<Rectangle> markers;
    StatsScreen::DrawFigures(s, last, Game(), canvas, &boxes, &markers, 99999);
    ASSERT_GT(boxes.size(), 20u);
    ExpectApart(boxes);
    // The spot markers: one per start spot, inside the court, none on
    // another (with a pixel between, so that two read as two).
    Rectangle court;
    for (const ScreenBox& b : boxes)
        if (b.name == "court") court = b.box;
    ASSERT_EQ(int(markers.size()), kStartSpotCount);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const Rectangle& m = markers[i];
        EXPECT_TRUE(m.x > court.x && m.y > court.y && m.x + m.width < court.x + court.width &&
                    m.y + m.height < court.y + court.height)
            << "marker " << i << " inside the court";
        for (std::size_t j = i + 1; j < markers.size(); ++j)
            EXPECT_FALSE(Overlap(Rectangle(m.x, m.y, m.width + 1, m.height + 1), markers[j]))
                << "marker " << i << " touches marker " << j;
    }
    // Nothing on the screen names a command-line option.
    for (const ScreenBox& b : boxes) EXPECT_EQ(b.name.find("--"), std::string::npos) << b.name;

    // Opened on the form, the screen is the same picture over two different
    // play fields: nothing of the game shows through.
    HistoryGame kept;
    kept.dayUtc = 20261201;
    kept.score = 450;
    kept.shots = 12;
    kept.baskets = 6;
    ASSERT_TRUE(HistoryDb::AddGame(kept, {}, {}));
    m_form->DeliverKey(true, Osp::Ui::KEY_OK);
    ASSERT_TRUE(m_form->m_stats.IsOpen());
    const Picture first = Frame();
    Game().m_ballStart.x = 120.0f;
    Game().m_ballStart.y = 60.0f;
    Game().m_pBackgroundBitmap = Game().m_pBackground3Bitmap;
    const Picture second = Frame();
    EXPECT_TRUE(first == second) << "the play field shows through the statistics screen";
}

// Esc in a window is the OK key while the settings screen shows, and the OK
// key there is BACK: the court chosen is saved and a game starts, as a tap on
// BACK does.
TEST_F(ScreensTest, TheOkKeyOnTheSettingsScreenIsBack) {
    TarvikGame& g = Game();
    const Osp::Graphics::Point gear(SETTINGS_BUTTON.x + 2, SETTINGS_BUTTON.y + 2);
    m_form->DeliverTouch(Osp::Ui::TOUCH_PRESSED, gear);
    m_form->DeliverTouch(Osp::Ui::TOUCH_RELEASED, gear);
    ASSERT_EQ(g.m_nGameState, GAME_STATE_SETTINGS);
    Frame();
    EXPECT_TRUE(FormEscapeIsOk()) << "Esc goes back rather than opening the pause menu";
    const Osp::Graphics::Point third(COURT_SLOTS[2].checkBox.x + 2, COURT_SLOTS[2].checkBox.y + 2);
    m_form->DeliverTouch(Osp::Ui::TOUCH_PRESSED, third);
    m_form->DeliverTouch(Osp::Ui::TOUCH_RELEASED, third);
    ASSERT_EQ(g.m_nBackgroundIndex, 2);
    m_form->DeliverKey(true, Osp::Ui::KEY_OK);
    EXPECT_EQ(g.m_nGameState, GAME_STATE_PLAY);
    EXPECT_FALSE(FormEscapeIsOk());
    int stored = -1;
    EXPECT_TRUE(ScoreDbManager::GetIndexOfBg(stored));
    EXPECT_EQ(stored, 2) << "saved as BACK saves it";
    Frame();
    EXPECT_FALSE(FormEscapeIsOk()) << "on the play screen Esc is Esc again";
    m_form->DeliverKey(true, Osp::Ui::KEY_OK);
    EXPECT_TRUE(m_form->m_stats.IsOpen()) << "on the play screen the OK key still opens the statistics";
}

}  // namespace
