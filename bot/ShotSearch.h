// SPDX-License-Identifier: Zlib
// ShotSearch.h: the bot's aim. It flies a lone ball from the waiting spot
// toward candidate drag points with the game's own launch, motion step and
// gate test (BallSteps.h), on a scratch game object of its own, from copies
// of the balls' records that the game's view (GameView.h) gives, and picks a
// drag point whose ball does what the bot means it to: a clean basket, a
// basket off the rim or board, or a near miss (out off the rim, or a lob
// that falls just short).
//
// The balls already in flight are forecast the same way, each flown alone,
// and a shot whose path comes close to one of them is not taken: a contact
// is the one thing a lone flight cannot foresee.
//
// The search is bounded by a count of flights, not by a clock, so that the
// same game always gets the same choice (a demo replays frame for frame).
// It can be run whole (Choose) or a few flights at a time over the frames a
// player spends thinking (Begin, then Step until it is done): both make the
// same flights in the same order and end with the same choice.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/TarvikGame.h"

namespace bot {

// What the bot means a shot to do.
enum class Intent {
    kClean,     // a basket touching neither rim nor board
    kBasket,    // a basket off the rim or the board
    kNearMiss,  // out off the rim or board, or a lob falling just short
};

// A lone ball's fate, from its release.
struct LoneFlight {
    bool scores = false;
    bool clean = false;      // it scored touching neither rim nor board
    bool touched = false;    // it met the rim or the board before it scored or left
    int basketMove = 0;      // the move (1 = the first frame after the release) in which it scored
    float missDistance = 0;  // not scoring: closest pass of its centre, falling, to the middle of the hoop
    // Not scoring: how far right of the rim tip its centre fell through the
    // rim's height, in pixels (negative: it came down beyond the tip, or
    // never fell through that height).
    float shortBy = -1.0f;
};

// Whether a lone flight that does not score looks like a player's near
// miss: out off the rim or board close to the hoop, or a lob a little short.
bool IsNearMiss(const LoneFlight& flight);

struct ShotChoice {
    bool found = false;
    int dragX = 0, dragY = 0;  // where the drag must end, screen pixels
    LoneFlight flight;
    int flown = 0;             // flights the search made, forecasts of the traffic included
};

// Where each ball in flight is forecast to be: centres after each of the
// next frames, until it leaves play or the horizon.
struct Traffic {
    struct Point {
        float x, y;
    };
    std::vector<std::vector<Point>> balls;
};

class ShotSearch {
public:
    // Flights the search may make for one choice, the forecast of the
    // traffic counted as one flight per ball.
    static constexpr int kFlightBudget = 160;
    // Longest lone flight followed, in moves: the slowest lob from the far
    // corner scores in well under this.
    static constexpr int kHorizon = 90;
    // The search ends once this many drag points do what is meant; the
    // choice among them is the caller's (`pick`).
    static constexpr int kEnough = 3;

    ShotSearch();
    ShotSearch(const ShotSearch&) = delete;
    ShotSearch& operator=(const ShotSearch&) = delete;

    // A lone ball launched from the game's waiting ball with the drag ending
    // at (dragX, dragY). `path`, when given, receives its centre after every
    // move up to the basket, or up to where it falls well below the hoop.
    LoneFlight Fly(const TarvikGame& game, int dragX, int dragY, std::vector<Traffic::Point>* path = nullptr);

    // The balls in flight of `game`, each flown alone for `frames` frames.
    Traffic Forecast(const TarvikGame& game, int frames);

    // Starts a search for a shot meaning `intent`, released `releaseIn`
    // frames from now (the balls in flight move releaseIn more times before
    // the new one first does). Forecasts the traffic, flies nothing else.
    // `pick` chooses among the drag points found that do what is meant.
    void Begin(const TarvikGame& game, Intent intent, int releaseIn, std::uint32_t pick);
    // Makes at most `flights` more flights of the search begun; true once it
    // is done (then Result() holds the choice). The game must be the one
    // Begin was given, its waiting ball not moved since.
    bool Step(const TarvikGame& game, int flights);
    bool Done() const { return m_done; }
    // The choice: found is false when no drag point tried is clear of the
    // traffic. A search that finds nothing meaning its intent falls back to
    // the nearest kind (another basket for a basket, any clear miss for a
    // near miss).
    const ShotChoice& Result() const { return m_result; }

    // Frames, from the Begin, after which fewer than `most` of the balls
    // forecast are still in flight; -1 when that is beyond the forecast.
    int FreeIn(int most) const;

    // Gives up the choice (its path is no longer clear) for the next of the
    // drag points found that do what is meant; false when none is left (the
    // choice is then not found).
    bool Drop();

    // Begin and every Step at once.
    ShotChoice Choose(const TarvikGame& game, int releaseIn, Intent intent = Intent::kClean, std::uint32_t pick = 0);

    // Whether the shot to (dragX, dragY), released `releaseIn` frames from
    // now, keeps clear of the balls in flight: one flight and a fresh
    // forecast, for the moment of the press.
    bool Clear(const TarvikGame& game, int dragX, int dragY, int releaseIn);

private:
    struct Candidate {
        int x, y;
        LoneFlight flight;
        bool blocked;  // its path comes close to a forecast ball
    };
    bool Try(const TarvikGame& game, int x, int y);
    bool Blocked(int releaseIn, float reach) const;
    float Rank(const Candidate& c) const;
    bool Meant(const Candidate& c) const;
    int MeantCount() const;
    void NextRound(const TarvikGame& game);
    void Finish();
    void Pick();

    // Only its physics members and its empty ball list are used; it loads
    // no image and opens no sound, so nothing it flies is drawn or heard.
    TarvikGame m_world;
    std::vector<Traffic::Point> m_path;

    // The search under way.
    Intent m_intent = Intent::kClean;
    int m_releaseIn = 0;
    std::uint32_t m_pick = 0;
    BOB m_waiting;  // the waiting ball the search is for, as Begin found it
    Traffic m_traffic;
    std::vector<Candidate> m_tried;
    std::vector<Candidate> m_choices;  // what the search ended with, best first
    std::vector<std::pair<int, int>> m_queue;  // drag points of this round still to try
    std::size_t m_next = 0;
    int m_step = 1;
    int m_roundStep = 0;    // the step of the round in the queue; 0 for the grid
    int m_roundFlown = 0;   // flights the round in the queue made
    bool m_done = true;
    ShotChoice m_result;
};

}  // namespace bot
