// SPDX-License-Identifier: Zlib
// HistoryRecorder.h: keeps every finished game in the player's history. It
// listens to the run: the input events that reach the application (its
// replay) and the game's own events (its figures, see GameTally.h); after
// the frame of the time-up it writes the game in one go. It passes every
// frame call on to the next observer (the trace), which thus sees the run
// exactly as without it. It joins the application's game events for its
// lifetime.
//
// A game's replay starts where the run's random numbers start: with the
// run's seed at its first frame, so a later game of the same run replays the
// games before it too. A daily challenge started from the statistics screen
// reseeds the game, and its replay starts there instead; so does the game
// after a demo, which the recorder reseeds itself once the input that ended
// the demo is through (see SeedAfterDemo), so that no replay needs a demo.
#pragma once

#include <ctime>
#include <vector>

#include "app/GameEventsFanOut.h"
#include "core/GameTally.h"
#include "host/HostRunner.h"
#include "store/HistoryDb.h"

class HistoryRecorder : public Osp::Host::IFrameObserver, public GameEvents {
public:
    // seed: the run's seed; dailyDay: the day (yyyymmdd) when the run's
    // first game is that day's challenge, else 0. next may be null.
    HistoryRecorder(unsigned seed, int dailyDay, Osp::Host::IFrameObserver* next);
    ~HistoryRecorder() override;
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // Off: games are watched but not written (a demo, a replay).
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // The game was just reseeded with seed and restarted, in the handling of
    // the event being delivered; that event and all before it leave the
    // replay, and the next game is the challenge of dailyDay (0: none).
    void Restarted(unsigned seed, int dailyDay);
    // As Restarted, for a game reseeded between input events (before a
    // frame): no event of the replay is being delivered.
    // board: the online board's run the game now plays (kHistoryBoardOpen,
    // kHistoryBoardDaily), kept with it.
    void Reseeded(unsigned seed, int dailyDay, int board = kHistoryOffBoard) {
        Rebase(seed, dailyDay);
        m_gameBoard = board;
    }
    // The run's first game plays a run of the online board (a headless run
    // on the board), kept with it.
    void SetFirstGameBoard(int board) { m_nextBoard = board; }

    void OnFrameStarting(int frame) override;
    void OnFrameDrawn(int frame) override;
    void OnInputDelivered(const Osp::Host::InputEvent& event) override;

    void OnGameStarted(unsigned seed, int court) override;
    void OnShot(const GameShot& shot) override { m_tally.OnShot(shot); }
    void OnBasket(const GameBasket& basket) override { m_tally.OnBasket(basket); }
    void OnTimeUp(int score) override;

    // The figures of the game in progress or just ended.
    const GameTally& Tally() const { return m_tally; }

    // What the recorder asks of the form that runs the game and the demo,
    // set by the form (so the recorder needs no way back to it): whether
    // the demo bot is playing (it plays through the game's handlers, past
    // the input recorded here, so a game it had a hand in has no replay),
    // and the game's reseeding. Null members: no demo, no reseed.
    struct FormHooks {
        bool (*botPlaying)() = nullptr;
        void (*reseed)(unsigned seed) = nullptr;
    };
    static void SetFormHooks(const FormHooks& hooks);

    // Told of every player's game as the history keeps it (not a demo's,
    // nothing while the recorder is off): its record and its replay's
    // events, just before they are written. Null: nobody.
    using GameKept = void (*)(const HistoryGame& game, const std::vector<HistoryEvent>& replay);
    static void SetGameKept(GameKept listener);

    // The recorder of the run in progress, or null.
    static HistoryRecorder* Active();
    static void SetActive(HistoryRecorder* recorder);

    // What the last write did (tests, messages): 0 none yet, 1 written, -1 failed.
    int LastWrite() const { return m_lastWrite; }

private:
    static bool BotPlaying();
    void Write(int frame);
    // The replay starts anew at the next frame, from seed.
    void Rebase(unsigned seed, int dailyDay);

    static FormHooks s_form;
    Osp::Host::IFrameObserver* m_next;
    bool m_enabled = true;
    unsigned m_seed;
    int m_dailyDay;       // the day of the next game to start, if it is that day's challenge
    int m_gameDaily = 0;  // the day of the game in play, if it is a challenge
    int m_nextBoard = kHistoryOffBoard;  // the online board of the next game to start
    int m_gameBoard = kHistoryOffBoard;  // the online board of the game in play
    int m_base = 1;  // the run's frame that is frame 1 of the replay
    bool m_dropDelivering = false;
    bool m_botInGame = false;
    bool m_timeUpPending = false;  // written after the frame that ran out
    bool m_afterDemo = false;      // the demo ended; its gesture is still being delivered
    std::time_t m_started = 0;
    std::vector<Osp::Host::InputEvent> m_events;
    GameTally m_tally;
    int m_lastWrite = 0;
};

// The seed the game after a demo starts from: a function of the run's seed
// and the frame of the input that ended the demo.
unsigned SeedAfterDemo(unsigned seed, int frame);

