// SPDX-License-Identifier: Zlib
// GameEventsFanOut.cpp: one event to every listener.
#include "app/GameEventsFanOut.h"

#include <algorithm>

// Keeps a list of listener pointers and repeats each game event to them in the order they were
// added, with the arguments unchanged. Null and a pointer already listed are dropped, so one
// listener does not hear an event twice. The calls are made directly from a loop over the vector,
// so an event returns only after the last listener has handled it.
void GameEventsFanOut::Add(GameEvents* listener) {
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void GameEventsFanOut::Remove(GameEvents* listener) {
    // std::remove keeps the others in order and erase cuts the tail; for an unknown pointer that
    // tail is empty and nothing changes.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void GameEventsFanOut::OnGameStarted(unsigned seed, int court) {
    for (GameEvents* l : m_listeners) l->OnGameStarted(seed, court);
}
void GameEventsFanOut::OnShot(const GameShot& shot) {
    for (GameEvents* l : m_listeners) l->OnShot(shot);
}
void GameEventsFanOut::OnContact(int serial, GameContact what, int other) {
    for (GameEvents* l : m_listeners) l->OnContact(serial, what, other);
}
void GameEventsFanOut::OnBasket(const GameBasket& basket) {
    for (GameEvents* l : m_listeners) l->OnBasket(basket);
}
void GameEventsFanOut::OnBadgeChanged(bool x2, bool x3) {
    for (GameEvents* l : m_listeners) l->OnBadgeChanged(x2, x3);
}
void GameEventsFanOut::OnClockBonus(long long ms) {
    for (GameEvents* l : m_listeners) l->OnClockBonus(ms);
}
void GameEventsFanOut::OnBallGone(int serial, bool scoredOnce) {
    for (GameEvents* l : m_listeners) l->OnBallGone(serial, scoredOnce);
}
void GameEventsFanOut::OnTimeUp(int score) {
    for (GameEvents* l : m_listeners) l->OnTimeUp(score);
}

GameEventsFanOut& AppGameEvents() {
    // Built on the first call, so a listener can join even during static initialisation.
    static GameEventsFanOut fanOut;
    return fanOut;
}
