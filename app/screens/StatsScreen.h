// SPDX-License-Identifier: Zlib
// StatsScreen.h: what the application shows and handles beside the game on
// the form: the statistics screen (opened with the OK key, or the pause
// menu's Statistics, on the play screen before the first shot or on the
// time-up screen; the OK key, Esc or a click closes it, a click on its
// DAILY button starts the day's challenge) and the REPLAY mark of a replay.
// The game runs underneath unchanged: before the first shot it only waits.
#pragma once

#include <string>
#include <vector>

#include "app/records/Stats.h"
#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "platform/OspUi.h"
#include "store/HistoryDb.h"

// One per form: whether it is open, the figures it shows and its picture,
// drawn once when it opens.
class StatsScreen {
public:
    bool IsOpen() const { return m_open; }
    // Opens it with the history read now (the game must be waiting for its
    // first shot, or on the time-up screen).
    void Open(const TarvikGame& game);
    void Close() { m_open = false; }

    // The form's key and touch handlers ask these first; true when the key or
    // touch was the screen's and must not reach the game.
    bool Key(TarvikGame& game, Osp::Ui::KeyCode key);
    bool Touch(TarvikGame& game, Osp::Ui::TouchStatus status, int x, int y);
    // Whether the OK key would open the screen now.
    static bool CanOpen(const TarvikGame& game);

    // Draws the screen (when open) and the REPLAY mark (when set) over the frame.
    void Draw(const TarvikGame& game, Osp::Graphics::Canvas& canvas);
    void SetReplayMark(bool on) { m_replayMark = on; }
    // The player's name beside the mark (empty: none).
    void SetReplayName(const std::string& name) { m_replayName = name; }

    // A kept game as the screen lists it: its number (the one a replay of it
    // is asked for by) and its score.
    struct LastGame {
        int id;
        int score;
    };
    // The newest `count` games of the history (oldest first), newest first.
    static std::vector<LastGame> LastGames(const std::vector<HistoryGame>& games, std::size_t count);

    // A piece of the screen and the box it takes, for layout checks.
    struct ScreenBox {
        std::string name;
        Osp::Graphics::Rectangle box;
    };

    // The screen's picture of given figures, for tests and the screenshots. It
    // covers the whole canvas with opaque pixels. With `boxes`, every text, the
    // chart, the court, the legend's swatches and the DAILY button are listed
    // there (the button's own label, inside it, is not); with `markers`, the
    // spot markers on the court. boardDailyBest: today's best on the online
    // board's daily game, a row of its own under the local challenge's
    // (whose figures it is not part of); -1: none, no row.
    static void DrawFigures(const Stats& stats, const std::vector<LastGame>& last, const TarvikGame& game,
                            Osp::Graphics::Canvas& canvas, std::vector<ScreenBox>* boxes = nullptr,
                            std::vector<Osp::Graphics::Rectangle>* markers = nullptr, int boardDailyBest = -1);
    // Today's best score on the online board's daily game among the kept
    // games; -1 when none was played today (UTC day todayUtc).
    static int BoardDailyBest(const std::vector<HistoryGame>& games, int todayUtc);

    // The DAILY button's area.
    static constexpr int kDailyLeft = 284, kDailyTop = 204, kDailyWidth = 104, kDailyHeight = 26;

private:
    bool m_open = false;
    bool m_replayMark = false;
    std::string m_replayName;
    bool m_dailyPressed = false;
    // Nothing on the screen changes while it is open: it is drawn once, at the
    // first frame after it opens, and copied onto every frame after that.
    Osp::Graphics::Bitmap m_picture;
    bool m_pictureDrawn = false;
    Stats m_stats;
    std::vector<LastGame> m_lastGames;
    int m_boardDailyBest = -1;
};
