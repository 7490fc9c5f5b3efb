// SPDX-License-Identifier: Zlib
// BotPlayer.h: the bot as a player. Called once before every frame, it
// hands back the touches a player would make before that frame: a pause to
// think, a press on the waiting ball, a few moves toward the chosen drag
// point and the release there, the drag lasting 4 to 10 frames.
//
// It plays like a person of fair skill: a shot every 1.2 to 2.5 s (36 to 73
// frames from release to release), never a third ball while two are in
// flight, and shots meant as about 9 % clean baskets, 56 % baskets off the
// rim or board and 35 % near misses (out off the rim, or a lob just short).
// A game's clean baskets are held to kMostCleans, each giving 8 s back, so
// that every game it plays reaches the time-up.
//
// The search for a shot is spread over the frames it thinks, at most
// kFlightsPerFrame flights a frame, so that no frame pays for a whole
// search.
//
// It reads the game (through GameView; the search copies the balls' full
// records, which its flights need) and never writes it; the caller delivers the touches
// through the same handlers a player's touches go through. Its pace and its
// intents come from a generator of its own, never from rand(), so the
// game's start spots come up as they would for a player.
#pragma once

#include <cstdint>
#include <vector>

#include "bot/ShotSearch.h"
#include "game/TarvikGame.h"

namespace bot {

struct Touch {
    enum Kind { kPress, kMove, kRelease };
    Kind kind;
    int x, y;
};

class BotPlayer {
public:
    // Frames of a drag, from the press to the release.
    static constexpr int kShortestDrag = 4;
    static constexpr int kLongestDrag = 10;
    // Frames from one release to the next, as planned: 1.2 s and 2.5 s of
    // 34 ms frames. A shot waits beyond the longest while two balls fly.
    static constexpr int kShortestInterval = 36;
    static constexpr int kLongestInterval = 73;
    // Balls in flight the bot lets the game have at once.
    static constexpr int kMostInFlight = 2;
    // Flights of the search in one frame; at some 15 us a flight this keeps
    // a frame's share near 0.15 ms, and the whole budget fits into the
    // shortest thinking time.
    static constexpr int kFlightsPerFrame = 6;
    // Shares of the shots meant clean and meant as baskets, in percent; the
    // rest are near misses.
    static constexpr int kCleanPercent = 30;
    static constexpr int kBasketPercent = 35;
    // Clean baskets meant in one game, at most.
    static constexpr int kMostCleans = 9;
    // The frame period the pace is counted in, and frames kept clear of the
    // time-up beyond a drag's length when pressing.
    static constexpr long long kFrameMs = 34;
    static constexpr int kEndMarginFrames = 3;

    // `seed` picks the pace and the intents; the same seed on the same game
    // plays the same.
    explicit BotPlayer(std::uint32_t seed = 1);

    // Appends to `out` the touches to deliver before the next frame, in order.
    void BeforeFrame(const TarvikGame& game, std::vector<Touch>& out);

    // The choice of the last shot taken, what it was meant to do, and how
    // many searches ended so far.
    const ShotChoice& LastChoice() const { return m_last; }
    Intent LastIntent() const { return m_lastIntent; }
    int Searches() const { return m_searches; }
    // Whether a gesture is under way (pressed, not yet released).
    bool Dragging() const { return m_dragFrame >= 0; }

private:
    std::uint32_t Next();
    int Below(int n);
    void Plan(const TarvikGame& game);
    void Drag(std::vector<Touch>& out);

    ShotSearch m_search;
    ShotChoice m_last;
    Intent m_lastIntent = Intent::kClean;
    std::uint32_t m_state;
    int m_searches = 0;
    int m_shotsSeen = -1;     // the game's shot count when last looked at; -1 before the first frame
    int m_cleansMeant = 0;    // clean shots taken in this game
    int m_sinceRelease = 0;   // frames since the last release (or the game's start)
    int m_interval = 0;       // frames planned from the last release to the next
    bool m_planned = false;   // a search is begun for the waiting ball where it stands
    Intent m_intent = Intent::kClean;
    int m_dragFrame = -1;     // frames since the press; -1 while not dragging
    int m_dragLength = 0;
    int m_fromX = 0, m_fromY = 0, m_toX = 0, m_toY = 0;
};

}  // namespace bot
