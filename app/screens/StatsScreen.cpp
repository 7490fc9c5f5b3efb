// SPDX-License-Identifier: Zlib
// StatsScreen.cpp: the statistics screen and the REPLAY mark, drawn on the
// form's 400 x 240 canvas with the game's own font and court pictures.
#include "StatsScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "DailyGame.h"
#include "GameView.h"
#include "HistoryDb.h"
#include "HistoryRecorder.h"
#include "Layout.h"

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace StatsScreen {
namespace {

bool g_open = false;
bool g_replayMark = false;
bool g_dailyPressed = false;
// Nothing on the screen changes while it is open: it is drawn once, at the
// first frame after it opens, and copied onto every frame after that.
Osp::Graphics::Bitmap g_picture;
bool g_pictureDrawn = false;
Stats g_stats;
std::vector<LastGame> g_lastGames;

// The court thumbnail: the play field at a little under half size.
constexpr int kCourtLeft = 206, kCourtTop = 26, kCourtWidth = 188, kCourtHeight = 113;
// The bar chart of the last 30 scores: 30 bars of 5 pixels and a gap of 1.
constexpr int kChartLeft = 10, kChartBottom = 228, kChartHeight = 56, kBarWidth = 5, kBarStep = 6;
constexpr int kLegendTop = 156, kLastGamesTop = 172;
// How many of the last games are offered; as many as fit on the line show.
constexpr std::size_t kLastGameCount = 4;

// Opaque: the play field under the screen keeps moving and must not show through.
const Color kPanel(14, 16, 28);
const Color kText(255, 255, 255);
const Color kDim(170, 170, 190);
const Color kBar(90, 160, 255);
const Color kBest(255, 200, 40);
const Color kNoShot(128, 128, 128);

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

std::vector<ScreenBox>* g_boxes = nullptr;  // set while DrawFigures lists its pieces

void Box(const std::string& name, int left, int top, int width, int height) {
    if (g_boxes) g_boxes->push_back(ScreenBox{name, Rectangle(left, top, width, height)});
}

void Text(Canvas& canvas, int x, int y, const std::string& text, const Color& color, int size = 12) {
    Osp::Graphics::Font font;
    font.Construct(3, size);
    canvas.SetFont(font);
    if (font.GetFace())
        Box("text '" + text + "'", x, y, canvas.GetTextWidth(Osp::Base::String(text.c_str())),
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

void DrawChart(const Stats& s, Canvas& canvas) {
    Text(canvas, kChartLeft, kChartBottom - kChartHeight - 16, "last 30 games", kDim);
    int top = 1;
    for (int v : s.last30) top = std::max(top, v);
    Box("chart", kChartLeft, kChartBottom - kChartHeight + 1, 30 * kBarStep, kChartHeight + 1);
    canvas.SetForegroundColor(kDim);
    canvas.DrawLine(Point(kChartLeft, kChartBottom + 1), Point(kChartLeft + 30 * kBarStep, kChartBottom + 1));
    for (std::size_t i = 0; i < s.last30.size(); ++i) {
        const int h = std::max(1, static_cast<int>(static_cast<long long>(s.last30[i]) * kChartHeight / top));
        const bool best = static_cast<int>(i) == s.bestInLast30;
        Fill(canvas, kChartLeft + static_cast<int>(i) * kBarStep, kChartBottom - h + 1, kBarWidth, h,
             best ? kBest : kBar);
    }
}

void DrawSpots(const Stats& s, const TarvikGame& game, Canvas& canvas) {
    if (const Osp::Graphics::Bitmap* court = GameView(game).CourtImage())
        canvas.DrawBitmap(Rectangle(kCourtLeft, kCourtTop, kCourtWidth, kCourtHeight), *court);
    Frame(canvas, kCourtLeft - 1, kCourtTop - 1, kCourtWidth + 2, kCourtHeight + 2, kDim);
    Box("court", kCourtLeft - 1, kCourtTop - 1, kCourtWidth + 2, kCourtHeight + 2);
    for (int i = 0; i < kStartSpotCount; ++i) {
        const int* spot = i < BALL_POSES3_COUNT ? BallPoses3[i] : BallPoses2[i - BALL_POSES3_COUNT];
        const int x = kCourtLeft + spot[0] * kCourtWidth / 400;
        const int y = kCourtTop + spot[1] * kCourtHeight / 240;
        Fill(canvas, x - 3, y - 3, 7, 7, Color(0, 0, 0));
        Fill(canvas, x - 2, y - 2, 5, 5, RateColor(s.spotShots[i], s.spotBaskets[i]));
    }
    Text(canvas, kCourtLeft, kCourtTop + kCourtHeight + 3, "make rate by spot:", kDim);
    // The legend: the colours of RateColor at its ends and middle.
    const struct {
        const char* label;
        Color color;
    } keys[] = {{"0%", RateColor(1, 0)}, {"50%", RateColor(2, 1)}, {"100%", RateColor(1, 1)}, {"no shot", kNoShot}};
    int x = kCourtLeft;
    for (const auto& key : keys) {
        Fill(canvas, x, kLegendTop + 2, 7, 7, key.color);
        Box(std::string("swatch ") + key.label, x, kLegendTop + 2, 7, 7);
        Text(canvas, x + 10, kLegendTop, key.label, kDim);
        x += 10 + TextWidth(canvas, key.label) + 8;
    }
}

void DrawLastGames(const std::vector<LastGame>& last, Canvas& canvas) {
    Text(canvas, kCourtLeft, kLastGamesTop, "last games (--replay N):", kDim);
    int x = kCourtLeft;
    for (const LastGame& g : last) {
        const std::string number = "#" + std::to_string(g.id);
        const std::string score = std::to_string(g.score);
        const int width = TextWidth(canvas, number) + 4 + TextWidth(canvas, score);
        if (x + width > kCourtLeft + kCourtWidth) break;
        Text(canvas, x, kLastGamesTop + 13, number, kText);
        Text(canvas, x + TextWidth(canvas, number) + 4, kLastGamesTop + 13, score, kBar);
        x += width + 10;
    }
}

}  // namespace

bool IsOpen() { return g_open; }

void Open(const TarvikGame&) {
    std::vector<HistoryGame> games;
    std::vector<HistorySpot> spots;
    HistoryDb::GetGames(games);
    HistoryDb::GetSpots(spots);
    g_stats = ComputeStats(games, spots, UtcDay(std::time(nullptr)));
    g_lastGames = LastGames(games, kLastGameCount);
    g_pictureDrawn = false;
    g_open = true;
    g_dailyPressed = false;
}

void Close() { g_open = false; }

bool Key(TarvikGame& game, Osp::Ui::KeyCode key) {
    if (key != Osp::Ui::KEY_OK) return false;
    if (g_open) {
        Close();
        return true;
    }
    // Only a game still waiting for its first shot gives way to the screen.
    const GameView view(game);
    if (!view.InPlay() || view.ShotCount() != 0 || view.Aiming()) return false;
    Open(game);
    return true;
}

bool Touch(TarvikGame& game, Osp::Ui::TouchStatus status, int x, int y) {
    if (!g_open) return false;
    const bool onDaily = PtInRect(x, y, kDailyLeft, kDailyTop, kDailyWidth, kDailyHeight) != 0;
    if (status == Osp::Ui::TOUCH_PRESSED) g_dailyPressed = onDaily;
    if (status != Osp::Ui::TOUCH_RELEASED) return true;
    Close();
    if (g_dailyPressed && onDaily) {
        DailyGame::StartDailyGame(game);
    }
    return true;
}

void SetReplayMark(bool on) { g_replayMark = on; }
bool IsReplay() { return g_replayMark; }

std::vector<LastGame> LastGames(const std::vector<HistoryGame>& games, std::size_t count) {
    std::vector<LastGame> last;
    for (auto it = games.rbegin(); it != games.rend() && last.size() < count; ++it)
        last.push_back(LastGame{it->id, it->score});
    return last;
}

void DrawFigures(const Stats& s, const std::vector<LastGame>& last, const TarvikGame& game, Canvas& canvas,
                 std::vector<ScreenBox>* boxes) {
    g_boxes = boxes;
    Fill(canvas, 0, 0, 400, 240, kPanel);
    Text(canvas, 10, 4, "STATISTICS", kBest, 16);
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
        Text(canvas, 10, y, row[0], kDim);
        Text(canvas, 140, y, row[1], kText);
        y += 14;
    }
    DrawChart(s, canvas);
    DrawSpots(s, game, canvas);
    Fill(canvas, kDailyLeft, kDailyTop, kDailyWidth, kDailyHeight, Color(40, 90, 40));
    Frame(canvas, kDailyLeft, kDailyTop, kDailyWidth, kDailyHeight, kBest);
    Box("DAILY button", kDailyLeft, kDailyTop, kDailyWidth, kDailyHeight);
    g_boxes = nullptr;  // the button's label is inside it
    Text(canvas, kDailyLeft + 12, kDailyTop + 6, "DAILY GAME", kText);
    g_boxes = boxes;
    DrawLastGames(last, canvas);
    const char* const back = "Tab, Esc or a click: back";
    Text(canvas, 394 - TextWidth(canvas, back), 8, back, kDim);
    g_boxes = nullptr;
}

void Draw(const TarvikGame& game, Canvas& canvas) {
    const Color kept = canvas.GetForegroundColor();
    if (g_open) {
        if (!g_pictureDrawn && g_picture.Construct(SCREEN_WIDTH, SCREEN_HEIGHT) == Osp::Base::E_SUCCESS) {
            Canvas own;
            own.Construct(g_picture.GetPixels(), SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH);
            DrawFigures(g_stats, g_lastGames, game, own);
            g_picture.MarkIfOpaque();
            g_pictureDrawn = true;
        }
        if (g_pictureDrawn) canvas.DrawBitmap(Point(0, 0), g_picture);
    }
    if (g_replayMark) {
        Fill(canvas, 160, 30, 80, 20, Color(0, 0, 0, 150));
        Text(canvas, 168, 31, "REPLAY", Color(255, 60, 60), 16);
    }
    canvas.SetForegroundColor(kept);
}

}  // namespace StatsScreen
