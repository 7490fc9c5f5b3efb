// SPDX-License-Identifier: Zlib
// GameEvents.h: what happens in a game, told by the game at the moment its
// rule fires. The game holds one listener (null: nobody listens, as for the
// bot's forecasts on a scratch game); every method has an empty body, so a
// listener overrides only what it wants.
//
// Contract:
//   - Calls come on the main thread, from inside TarvikGame::Game_Main (the
//     frame), the touch handlers or the game's start, never from elsewhere.
//   - The event data is transient: the structs are built on the stack for
//     the call. Do not store a reference to them; copy what you keep.
//   - A listener reads, it never steers: it must not call back into the
//     game's rules (touch handlers, GoToGameMain, Game_Main), and the game
//     behaves the same whether anyone listens or not.
//   - The game does not own the listener; it must outlive its registration.
#pragma once

// What a ball met. Wall and floor contacts are the ones that reset the
// ball's pass through the gate; a board contact is one the board counts
// (a quiet bounce off the underside from above is no contact here).
enum class GameContact { kRim, kBoard, kWall, kFloor, kBall };

// A ball launched. serial: its shot serial in this game (0 for the first
// shot); spot: the start spot it left (0 .. 6 three-point, 7 .. 18
// two-point, as the start-spot draw numbers them); points: 75 or 50.
struct GameShot {
    int serial = 0;
    int spot = 0;
    int points = 0;
};

// A pass through the hoop. awarded is what the score gained (0 on the
// time-up screen, where a basket scores nothing); multiplier is the one in
// force when it scored (1, 2 or 3; applied only in play); clean: neither rim
// nor board touched since the launch.
struct GameBasket {
    int serial = 0;
    int spot = 0;
    int points = 0;
    int awarded = 0;
    int multiplier = 1;
    bool clean = false;
    bool inPlay = true;
};

class GameEvents {
public:
    virtual ~GameEvents() = default;

    // A fresh game on the play screen: seed is the value the random numbers
    // were last seeded with (a later game of the same run carries the run's
    // seed), court the background index in use.
    virtual void OnGameStarted(unsigned seed, int court) { (void)seed, (void)court; }
    virtual void OnShot(const GameShot& shot) { (void)shot; }
    // other: the other ball's serial for kBall, else -1.
    virtual void OnContact(int serial, GameContact what, int other) { (void)serial, (void)what, (void)other; }
    // Fired after the score has changed and before the badges are updated
    // for it.
    virtual void OnBasket(const GameBasket& basket) { (void)basket; }
    // The X2 or X3 badge came or went; the flags are the new ones.
    virtual void OnBadgeChanged(bool x2, bool x3) { (void)x2, (void)x3; }
    // Milliseconds of play given back (a clean basket in play).
    virtual void OnClockBonus(long long ms) { (void)ms; }
    // A ball left play and was deleted; scoredOnce: it made at least one basket.
    virtual void OnBallGone(int serial, bool scoredOnce) { (void)serial, (void)scoredOnce; }
    // The time ran out: the game is on the time-up screen with this score.
    virtual void OnTimeUp(int score) { (void)score; }
};
