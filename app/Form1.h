// SPDX-License-Identifier: Zlib
// Form1.h: the game's only form and its host. It owns the game object,
// paces it with a one-shot frame timer (100 ms first, then 34 ms), turns
// every redraw into one game frame, passes touches to the game, and turns
// the side keys into volume steps for the six sound players.
#pragma once

#include <string>

#include "app/screens/Attract.h"
#include "app/screens/FirstHint.h"
#include "app/screens/RewardCues.h"
#include "app/screens/ScreenDress.h"
#include "app/screens/StatsScreen.h"
#include "core/GameRun.h"  // the game's pace
#include "game/TarvikGame.h"
#include "host/HostRunner.h"  // the board query's answer
#include "platform/OspRuntime.h"
#include "platform/OspUi.h"

class Form1 : public Osp::Ui::Controls::Form,
              public Osp::Ui::IActionEventListener,
              public Osp::Base::Runtime::ITimerEventListener,
              public Osp::Ui::ITouchEventListener,
              public Osp::Ui::IKeyEventListener {
public:
    // The frame timer: its first period, also after every return to the
    // foreground, and its period from then on, the game's pace (motion is
    // per frame).
    static constexpr int kFirstFramePeriodMs = kGameFirstFramePeriodMs;
    static constexpr int kFramePeriodMs = kGameFramePeriodMs;

    Form1();
    // Cancels and releases the frame timer, so that it never calls a dead form.
    ~Form1() override;

    // Builds the form from "IDF_FORM1". Always true.
    bool Initialize();

    // Sets pForm1, registers for touches and keys, initialises the game and
    // starts the frame timer with 100 ms.
    Osp::Base::result OnInitializing() override;
    Osp::Base::result OnTerminating() override;
    // One game frame on the form's canvas; without a canvas the frame is skipped.
    Osp::Base::result OnDraw() override;

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

    // Restarts the timer with 34 ms, then asks for a redraw.
    void OnTimerExpired(Osp::Base::Runtime::Timer& timer) override;

    void OnTouchPressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                        const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchLongPressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                            const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchReleased(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                         const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchMoved(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                      const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchDoublePressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                              const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchFocusIn(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                        const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchFocusOut(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                         const Osp::Ui::TouchEventInfo& touchInfo) override;

    // Records the silent mode whatever the key; then, when all six players
    // can take a volume, key code 1 raises and key code 2 lowers every volume
    // by 5 (within 0 .. 95 from a multiple of 5) and hands them to the players.
    void OnKeyPressed(const Osp::Ui::Control& source, Osp::Ui::KeyCode keyCode) override;
    void OnKeyReleased(const Osp::Ui::Control& source, Osp::Ui::KeyCode keyCode) override;
    void OnKeyLongPressed(const Osp::Ui::Control& source, Osp::Ui::KeyCode keyCode) override;

    Osp::Ui::Controls::Button* m_pButtonOk;  // "IDC_BUTTON_OK" of the resource, or null; not owned
    TarvikGame m_game;
    Attract m_attract;
    Osp::Base::Runtime::Timer* m_pTimer;     // created by OnInitializing
    // The first-play hint: armed when no best score was stored when the form
    // started (and not in a replay), until the player's own first shot.
    FirstHint m_firstHint;
    RewardCues m_rewardCues;
    ScreenDress m_dress;
    StatsScreen m_stats;
};

// For the window host: whether Esc is the OK key now (the statistics screen
// is open, or the last frame showed the settings screen).
bool FormEscapeIsOk();
// For the hosts: whether the on-screen pause and sound buttons belong on the
// picture (the play and time-up screens), and whether the statistics can open.
bool FormScreenButtonsWanted();
bool FormStatisticsReady();
// Whether the online board's screen can open now (the pause menu's row asks).
Osp::Host::BoardState FormBoardState();

// The live form, set by its OnInitializing and cleared by its destructor.
extern Form1* pForm1;

// How the game is seeded at initialisation: with `value` when `given`, else
// from the clock by the game itself. Set before the application starts.
struct GameSeed {
    bool given = false;
    unsigned int value = 0;
};
extern GameSeed gameSeed;

// Whether the bot plays the game from its first frame (--autoplay). Set
// before the application starts.
extern bool gameAutoplay;
// Whether the form draws the reward cues ("+points", "NEW BEST!"): always in
// a window; headless only when asked (--cues), so that screenshots show the
// game alone. Set before the application starts.
extern bool gameRewardCues;
// Whether the demo is kept from starting (a replay or its check plays its
// script alone). Set before the application starts.
extern bool gameNoDemo;
// Whether this run watches a replay: no first-time hint, and the REPLAY mark.
// Set before the application starts.
extern bool gameReplay;
// The player of the replay, shown beside its mark (--replay-name). Set before the application starts.
extern std::string gameReplayName;
