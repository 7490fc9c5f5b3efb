// SPDX-License-Identifier: Zlib
// BotPlayer.h: the bot as a player. Called once before every frame, it
// hands back the touches a player would make before that frame: a pause to
// think, a press on the waiting ball, a few moves toward the chosen drag
// point and the release there, the drag lasting 4 to 10 frames.
//
// It reads the game and never writes it; the caller delivers the touches
// through the same handlers a player's touches go through. Its pace comes
// from a generator of its own, never from rand(), so the game's start spots
// come up as they would for a player.
#pragma once

#include <cstdint>
#include <vector>

#include "ShotSearch.h"
#include "TarvikGame.h"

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

    // `seed` picks the pace; the same seed on the same game plays the same.
    explicit BotPlayer(std::uint32_t seed = 1);

    // Appends to `out` the touches to deliver before the next frame, in order.
    void BeforeFrame(const TarvikGame& game, std::vector<Touch>& out);

    // The last search made (whether or not it found a shot), and how many.
    const ShotChoice& LastChoice() const { return m_last; }
    int Searches() const { return m_searches; }
    // Whether a gesture is under way (pressed, not yet released).
    bool Dragging() const { return m_dragFrame >= 0; }

private:
    int Below(int n);

    ShotSearch m_search;
    ShotChoice m_last;
    std::uint32_t m_state;
    int m_searches = 0;
    int m_wait = 0;        // frames still to think before the next try
    int m_dragFrame = -1;  // frames since the press; -1 while not dragging
    int m_dragLength = 0;
    int m_fromX = 0, m_fromY = 0, m_toX = 0, m_toY = 0;
};

}  // namespace bot
