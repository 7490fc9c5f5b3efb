// SPDX-License-Identifier: Zlib
// GameEventsFanOut.h: the game tells one listener; this passes each event on
// to every listener of the application (the history, the trace's extras,
// the reward cues, the demo bench), in the order they joined. The form
// hands the game the run's fan-out (AppGameEvents) before the game starts.
//
// A listener joins and leaves on the main thread, never from inside an
// event; it must leave before it dies. The fan-out owns none of them.
#pragma once

#include <vector>

#include "game/GameEvents.h"

class GameEventsFanOut : public GameEvents {
public:
    // Adding one already there does nothing; removing one not there neither.
    void Add(GameEvents* listener);
    void Remove(GameEvents* listener);
    bool Empty() const { return m_listeners.empty(); }

    void OnGameStarted(unsigned seed, int court) override;
    void OnShot(const GameShot& shot) override;
    void OnContact(int serial, GameContact what, int other) override;
    void OnBasket(const GameBasket& basket) override;
    void OnBadgeChanged(bool x2, bool x3) override;
    void OnClockBonus(long long ms) override;
    void OnBallGone(int serial, bool scoredOnce) override;
    void OnTimeUp(int score) override;

private:
    std::vector<GameEvents*> m_listeners;
};

// The application's fan-out, which the form's game tells.
GameEventsFanOut& AppGameEvents();

// Joins AppGameEvents for its lifetime.
class ScopedGameListener {
public:
    explicit ScopedGameListener(GameEvents* listener) : m_listener(listener) { AppGameEvents().Add(listener); }
    ~ScopedGameListener() { AppGameEvents().Remove(m_listener); }
    ScopedGameListener(const ScopedGameListener&) = delete;
    ScopedGameListener& operator=(const ScopedGameListener&) = delete;

private:
    GameEvents* m_listener;
};
