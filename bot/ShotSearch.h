// SPDX-License-Identifier: Zlib
// ShotSearch.h: the bot's aim. It flies a lone ball from the waiting spot
// toward candidate drag points with the game's own launch, motion step and
// gate test (BallSteps.h), on a scratch game object of its own, and picks a
// drag point whose ball scores, preferring a clean basket.
//
// The balls already in flight are forecast the same way, each flown alone,
// and a shot whose path comes close to one of them is not taken: a contact
// is the one thing a lone flight cannot foresee.
//
// The search is bounded by a count of flights, not by a clock, so that the
// same game always gets the same choice (a demo replays frame for frame).
#pragma once

#include <vector>

#include "TarvikGame.h"

namespace bot {

// A lone ball's fate, from its release.
struct LoneFlight {
    bool scores = false;
    bool clean = false;     // it scored touching neither rim nor board
    int basketMove = 0;     // the move (1 = the first frame after the release) in which it scored
    float missDistance = 0; // not scoring: closest pass of its centre, falling, to the middle of the hoop
};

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
    // Flights the search may make for one choice; at about 10 us a flight
    // this keeps a choice near 1 ms.
    static constexpr int kFlightBudget = 110;
    // Longest lone flight followed, in moves: the slowest lob from the far
    // corner scores in well under this.
    static constexpr int kHorizon = 90;

    ShotSearch();
    ShotSearch(const ShotSearch&) = delete;
    ShotSearch& operator=(const ShotSearch&) = delete;

    // A lone ball launched from the game's waiting ball with the drag ending
    // at (dragX, dragY). `path`, when given, receives its centre after every
    // move up to the basket or the end of the flight.
    LoneFlight Fly(const TarvikGame& game, int dragX, int dragY, std::vector<Traffic::Point>* path = nullptr);

    // The balls in flight of `game`, each flown alone for `frames` frames.
    Traffic Forecast(const TarvikGame& game, int frames);

    // The shot to take with the release `releaseIn` frames from now (the
    // balls in flight move releaseIn more times before the new one first
    // does). found is false when no drag point tried scores clear of the
    // traffic; the bot then waits.
    ShotChoice Choose(const TarvikGame& game, int releaseIn);

private:
    struct Candidate;
    void Try(const TarvikGame& game, const Traffic& traffic, int releaseIn, int x, int y, ShotChoice& choice,
             std::vector<Candidate>& tried);

    // Only its physics members and its empty ball list are used; it loads
    // no image and opens no sound, so nothing it flies is drawn or heard.
    TarvikGame m_world;
    std::vector<Traffic::Point> m_path;
};

}  // namespace bot
