// SPDX-License-Identifier: Zlib
// StatsScreen.cpp: the statistics screen and the REPLAY mark, drawn on the
// form's 400 x 240 canvas with the game's own font and court pictures.
#include "app/screens/StatsScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/board/BoardPlay.h"
#include "app/records/DailyGame.h"
#include "app/records/HistoryRecorder.h"
#include "game/GameView.h"
#include "game/Layout.h"
#include "store/HistoryDb.h"

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using ScreenBox = StatsScreen::ScreenBox;
using LastGame = StatsScreen::LastGame;

namespace {

// The court thumbnail: the play field at a little under half size.
constexpr int kCourtLeft = 206, kCourtTop = 26, kCourtWidth = 188, kCourtHeight = 113;
// The bar chart of the last 30 scores: 30 bars of 5 pixels and a gap of 1.
constexpr int kChartLeft = 10, kChartBottom = 228, kChartHeight = 56, kBarWidth = 5, kBarStep = 6;
constexpr int kLegendTop = 156, kLastGamesTop = 172;
// A spot's marker: a square with a dark rim, filled from the bottom up as
// far as the spot's make rate reaches, so that the rate reads without its
// colour.
constexpr int kMarker = 7;
// How many of the last games are offered; as many as fit on the line show.
constexpr std::size_t kLastGameCount = 4;

// Opaque: the play field under the screen keeps moving and must not show through.
const Color kPanel(14, 16, 28);
const Color kText(255, 255, 255);
const Color kDim(170, 170, 190);
const Color kBar(90, 160, 255);
const Color kBest(255, 200, 40);
const Color kNoShot(128, 128, 128);
const Color kMarkerEmpty(40, 40, 48);

// The canvas drawn on, and where the pieces' boxes go when asked for.
struct Sheet {
    Canvas& canvas;
    std::vector<ScreenBox>* boxes;
    std::vector<Rectangle>* markers;
};

void Fill(Canvas& canvas, int left, int top, int width, int height, const Color& color) {
    canvas.FillRectangle(color, Rectangle(left, top, width, height));
}

void Frame(Canvas& canvas, int left, int top, int width, int height, const Color& color) {
    canvas.SetForegroundColor(color);
    canvas.SetLineWidth(1);
    const int r = left + width - 1, b = top + height - 1;
    canvas.DrawLine(Point(left, top), Point(r, top));
    canvas.DrawLine(Point(left, b), Point(r, b));
    canvas.DrawLine(Point(left, top), Point(left, b));
    canvas.DrawLine(Point(r, top), Point(r, b));
}

void Box(Sheet& sheet, const std::string& name, int left, int top, int width, int height) {
    if (sheet.boxes) sheet.boxes->push_back(ScreenBox{name, Rectangle(left, top, width, height)});
}

void Text(Sheet& sheet, int x, int y, const std::string& text, const Color& color, int size = 12) {
    Canvas& canvas = sheet.canvas;
    Osp::Graphics::Font font;
    font.Construct(3, size);
    canvas.SetFont(font);
    if (font.GetFace())
        Box(sheet, "text '" + text + "'", x, y, canvas.GetTextWidth(Osp::Base::String(text.c_str())),
            font.GetFace()->GetLineHeight());
    canvas.SetForegroundColor(color);
    canvas.DrawText(Point(x, y), Osp::Base::String(text.c_str()));
}

int TextWidth(Canvas& canvas, const std::string& text) {
    return canvas.GetTextWidth(Osp::Base::String(text.c_str()));
}

std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Red for a spot that never scores, through yellow, to green for one that always does.
Color RateColor(int shots, int baskets) {
    if (shots <= 0) return kNoShot;
    const double r = std::min(1.0, static_cast<double>(baskets) / shots);
    if (r < 0.5) return Color(220, static_cast<std::uint8_t>(40 + 360 * r), 40);
    return Color(static_cast<std::uint8_t>(220 - 360 * (r - 0.5)), 220, 40);
}

// A marker with its top-left corner at (x, y): a dark rim, then the inside
// filled in the rate's colour from the bottom up to the rate (empty at 0%,
// full at 100%); a spot never shot from is a small grey dot.
void DrawMarker(Canvas& canvas, int x, int y, long long shots, long long baskets) {
    Fill(canvas, x, y, kMarker, kMarker, Color(0, 0, 0));
    const int inner = kMarker - 2;
    if (shots <= 0) {
        Fill(canvas, x + 2, y + 2, inner - 2, inner - 2, kNoShot);
        return;
    }
    const double rate = std::min(1.0, static_cast<double>(baskets) / static_cast<double>(shots));
    const int filled = static_cast<int>(rate * inner + 0.5);
    Fill(canvas, x + 1, y + 1, inner, inner, kMarkerEmpty);
    Fill(canvas, x + 1, y + 1 + inner - filled, inner, filled,
         RateColor(int(std::min<long long>(shots, 1000000)), int(std::min<long long>(baskets, 1000000))));
}

void DrawChart(const Stats& s, Sheet& sheet) {
    Canvas& canvas = sheet.canvas;
    Text(sheet, kChartLeft, kChartBottom - kChartHeight - 16, "last 30 games", kDim);
    int top = 1;
    for (int v : s.last30) top = std::max(top, v);
    // The scale: the score a full bar stands for, at the top of the chart's
    // right end, with a faint line across at that height.
    const std::string scale = "top " + std::to_string(s.last30.empty() ? 0 : top);
    Text(sheet, kChartLeft + 30 * kBarStep - TextWidth(canvas, scale), kChartBottom - kChartHeight - 16, scale, kDim);
    Box(sheet, "chart", kChartLeft, kChartBottom - kChartHeight + 1, 30 * kBarStep, kChartHeight + 1);
    canvas.SetForegroundColor(Color(60, 62, 80));
    canvas.DrawLine(Point(kChartLeft, kChartBottom - kChartHeight + 1),
                    Point(kChartLeft + 30 * kBarStep, kChartBottom - kChartHeight + 1));
    canvas.SetForegroundColor(kDim);
    canvas.DrawLine(Point(kChartLeft, kChartBottom + 1), Point(kChartLeft + 30 * kBarStep, kChartBottom + 1));
    for (std::size_t i = 0; i < s.last30.size(); ++i) {
        const int h = std::max(1, static_cast<int>(static_cast<long long>(s.last30[i]) * kChartHeight / top));
        const bool best = static_cast<int>(i) == s.bestInLast30;
        Fill(canvas, kChartLeft + static_cast<int>(i) * kBarStep, kChartBottom - h + 1, kBarWidth, h,
             best ? kBest : kBar);
    }
}

// Where each spot's marker goes: at its place on the court, scaled, and
// moved down just clear of any marker placed before it that it would cover
// (two spots of the court lie closer than a marker is wide at this scale).
std::vector<Rectangle> MarkerBoxes() {
    std::vector<Rectangle> placed;
    for (int i = 0; i < kStartSpotCount; ++i) {
        const int* spot = i < BALL_POSES3_COUNT ? BallPoses3[i] : BallPoses2[i - BALL_POSES3_COUNT];
        Rectangle r(kCourtLeft + spot[0] * kCourtWidth / 400 - kMarker / 2,
                    kCourtTop + spot[1] * kCourtHeight / 240 - kMarker / 2, kMarker, kMarker);
        for (bool moved = true; moved;) {
            moved = false;
            for (const Rectangle& o : placed)
                if (r.x < o.x + o.width + 1 && o.x < r.x + r.width + 1 && r.y < o.y + o.height + 1 &&
                    o.y < r.y + r.height + 1) {
                    r.y = o.y + o.height + 1;
                    moved = true;
                }
        }
        placed.push_back(r);
    }
    return placed;
}

void DrawSpots(const Stats& s, const TarvikGame& game, Sheet& sheet) {
    Canvas& canvas = sheet.canvas;
    if (const Osp::Graphics::Bitmap* court = GameView(game).CourtImage())
        canvas.DrawBitmap(Rectangle(kCourtLeft, kCourtTop, kCourtWidth, kCourtHeight), *court);
    Frame(canvas, kCourtLeft - 1, kCourtTop - 1, kCourtWidth + 2, kCourtHeight + 2, kDim);
    Box(sheet, "court", kCourtLeft - 1, kCourtTop - 1, kCourtWidth + 2, kCourtHeight + 2);
    const std::vector<Rectangle> markers = MarkerBoxes();
    for (int i = 0; i < kStartSpotCount; ++i)
        DrawMarker(canvas, markers[std::size_t(i)].x, markers[std::size_t(i)].y, s.spotShots[i], s.spotBaskets[i]);
    if (sheet.markers) *sheet.markers = markers;
    Text(sheet, kCourtLeft, kCourtTop + kCourtHeight + 3, "baskets per shot, by spot:", kDim);
    // The legend: markers as they are drawn for these rates.
    const struct {
        const char* label;
        int shots, baskets;
    } keys[] = {{"0%", 2, 0}, {"50%", 2, 1}, {"100%", 2, 2}, {"no shot", 0, 0}};
    int x = kCourtLeft;
    for (const auto& key : keys) {
        DrawMarker(canvas, x, kLegendTop + 2, key.shots, key.baskets);
        Box(sheet, std::string("swatch ") + key.label, x, kLegendTop + 2, kMarker, kMarker);
        Text(sheet, x + 10, kLegendTop, key.label, kDim);
        x += 10 + TextWidth(canvas, key.label) + 8;
    }
}

void DrawLastGames(const std::vector<LastGame>& last, Sheet& sheet) {
    Canvas& canvas = sheet.canvas;
    Text(sheet, kCourtLeft, kLastGamesTop, "last games:", kDim);
    int x = kCourtLeft;
    for (const LastGame& g : last) {
        const std::string number = "#" + std::to_string(g.id);
        const std::string score = std::to_string(g.score);
        const int width = TextWidth(canvas, number) + 4 + TextWidth(canvas, score);
        if (x + width > kCourtLeft + kCourtWidth) break;
        Text(sheet, x, kLastGamesTop + 13, number, kText);
        Text(sheet, x + TextWidth(canvas, number) + 4, kLastGamesTop + 13, score, kBar);
        x += width + 10;
    }
}

}  // namespace

void StatsScreen::Open(const TarvikGame&) {
    std::vector<HistoryGame> games;
    std::vector<HistorySpot> spots;
    HistoryDb::GetGames(games);
    HistoryDb::GetSpots(spots);
    const int today = UtcDay(std::time(nullptr));
    m_stats = ComputeStats(games, spots, today);
    m_lastGames = LastGames(games, kLastGameCount);
    m_boardDailyBest = BoardDailyBest(games, today);
    m_pictureDrawn = false;
    m_open = true;
    m_dailyPressed = false;
}

bool StatsScreen::Key(TarvikGame& game, Osp::Ui::KeyCode key) {
    if (key != Osp::Ui::KEY_OK) return false;
    if (m_open) {
        Close();
        return true;
    }
    if (!CanOpen(game)) return false;
    Open(game);
    return true;
}

// Only a game still waiting for its first shot, or one whose time is up,
// gives way to the screen: nothing runs under it then.
bool StatsScreen::CanOpen(const TarvikGame& game) {
    const GameView view(game);
    if (view.State() == GAME_STATE_TIME_UP) return true;
    return view.InPlay() && view.ShotCount() == 0 && !view.Aiming();
}

bool StatsScreen::Touch(TarvikGame& game, Osp::Ui::TouchStatus status, int x, int y) {
    if (!m_open) return false;
    const bool onDaily = PtInRect(x, y, kDailyLeft, kDailyTop, kDailyWidth, kDailyHeight) != 0;
    if (status == Osp::Ui::TOUCH_PRESSED) m_dailyPressed = onDaily;
    if (status != Osp::Ui::TOUCH_RELEASED) return true;
    Close();
    // With the board on, its daily run takes the place of the local one.
    if (m_dailyPressed && onDaily && !BoardPlay::TakeDaily()) DailyGame::StartDailyGame(game);
    return true;
}

int StatsScreen::BoardDailyBest(const std::vector<HistoryGame>& games, int todayUtc) {
    int best = -1;
    for (const HistoryGame& g : games)
        if (g.board == kHistoryBoardDaily && g.dayUtc == todayUtc) best = std::max(best, g.score);
    return best;
}

std::vector<LastGame> StatsScreen::LastGames(const std::vector<HistoryGame>& games, std::size_t count) {
    std::vector<LastGame> last;
    for (auto it = games.rbegin(); it != games.rend() && last.size() < count; ++it)
        last.push_back(LastGame{it->id, it->score});
    return last;
}

void StatsScreen::DrawFigures(const Stats& s, const std::vector<LastGame>& last, const TarvikGame& game, Canvas& canvas,
                              std::vector<ScreenBox>* boxes, std::vector<Rectangle>* markers, int boardDailyBest) {
    Sheet sheet{canvas, boxes, markers};
    Fill(canvas, 0, 0, 400, 240, kPanel);
    Text(sheet, 10, 4, "STATISTICS", kBest, 16);
    const std::string rows[][2] = {
        {"games played", std::to_string(s.games)},
        {"best", std::to_string(s.best)},
        {"average of last 10", Fixed(s.averageLast10, 1)},
        {"accuracy", Fixed(s.accuracy * 100.0, 1) + "%"},
        {"clean baskets", std::to_string(s.cleans)},
        {"longest streak", std::to_string(s.longestStreak)},
        {"today's daily best", s.todayDailyBest < 0 ? "-" : std::to_string(s.todayDailyBest)},
        {"daily days in a row", std::to_string(s.dailyDaysInRow)},
    };
    int y = 28;
    for (const auto& row : rows) {
        Text(sheet, 10, y, row[0], kDim);
        Text(sheet, 140, y, row[1], kText);
        y += 14;
    }
    // The board's daily game plays the board's seed, not the local
    // challenge's, so it has a row of its own and no part in the two above.
    if (boardDailyBest >= 0) {
        Text(sheet, 10, y, "today's board daily", kDim);
        Text(sheet, 140, y, std::to_string(boardDailyBest), kText);
    }
    DrawChart(s, sheet);
    DrawSpots(s, game, sheet);
    Fill(canvas, kDailyLeft, kDailyTop, kDailyWidth, kDailyHeight, Color(40, 90, 40));
    Frame(canvas, kDailyLeft, kDailyTop, kDailyWidth, kDailyHeight, kBest);
    Box(sheet, "DAILY button", kDailyLeft, kDailyTop, kDailyWidth, kDailyHeight);
    Sheet label{canvas, nullptr, nullptr};  // the button's label is inside it
    Text(label, kDailyLeft + 12, kDailyTop + 6, "DAILY GAME", kText);
    DrawLastGames(last, sheet);
    const char* const back = "Tab, Esc or a click: back";
    Text(sheet, 394 - TextWidth(canvas, back), 8, back, kDim);
}

void StatsScreen::Draw(const TarvikGame& game, Canvas& canvas) {
    const Color kept = canvas.GetForegroundColor();
    if (m_open) {
        if (!m_pictureDrawn && m_picture.Construct(SCREEN_WIDTH, SCREEN_HEIGHT) == Osp::Base::E_SUCCESS) {
            Canvas own;
            own.Construct(m_picture.GetPixels(), SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH);
            DrawFigures(m_stats, m_lastGames, game, own, nullptr, nullptr, m_boardDailyBest);
            m_picture.MarkIfOpaque();
            m_pictureDrawn = true;
        }
        if (m_pictureDrawn) canvas.DrawBitmap(Point(0, 0), m_picture);
    }
    if (m_replayMark && m_replayName.empty()) {
        Fill(canvas, 160, 30, 80, 20, Color(0, 0, 0, 150));
        Sheet sheet{canvas, nullptr, nullptr};
        Text(sheet, 168, 31, "REPLAY", Color(255, 60, 60), 16);
    } else if (m_replayMark) {
        // The mark and the name, centred where the mark alone sits.
        Osp::Graphics::Font font;
        font.Construct(3, 16);
        canvas.SetFont(font);
        const int mark = TextWidth(canvas, "REPLAY ");
        const int width = mark + TextWidth(canvas, m_replayName);
        const int left = (400 - width) / 2;
        Fill(canvas, left - 8, 30, width + 16, 20, Color(0, 0, 0, 150));
        Sheet sheet{canvas, nullptr, nullptr};
        Text(sheet, left, 31, "REPLAY", Color(255, 60, 60), 16);
        Text(sheet, left + mark, 31, m_replayName, Color::COLOR_WHITE, 16);
    }
    canvas.SetForegroundColor(kept);
}
