// SPDX-License-Identifier: Zlib
// Attract.h: the game playing itself. After 20 s on the play screen of a
// game nobody has shot in, with no input, the bot plays it (the demo), under
// a DEMO mark and a blinking "Click to play". Any touch or key ends the demo
// and starts a fresh game; that input does nothing else. With autoplay the
// bot plays from the first frame on, unmarked, a game like any other.
//
// The demo writes nothing: it never opens the settings screen (the bot only
// shoots), and it starts a new demo game before the clock can run out, since
// the time-up writes the best score. Its sounds are the game's own players,
// so the silent switch and the volumes hold for it as for a player.
//
// Idle time is counted in frames, not on the clock, so that a record made in
// a window replays headless with its demo at the same frames.
#pragma once

#include <memory>

#include "BotPlayer.h"
#include "TarvikGame.h"

class Attract {
public:
    // 20 s of 34 ms frames.
    static constexpr int kIdleFrames = 589;
    // A demo game shorter than this from its end starts over.
    static constexpr long long kRestartBeforeEndMs = 5000;

    // Autoplay: the bot plays from the first frame and no input stops it.
    void SetAutoplay(bool on) { m_autoplay = on; }
    bool InDemo() const { return m_bot && !m_autoplay; }
    bool BotPlaying() const { return m_bot != nullptr; }

    // Before every frame, between frames: counts the idle frames, starts the
    // demo, and hands the bot's touches to the game's handlers.
    void BeforeFrame(TarvikGame& game);
    // Before a player's touch reaches the game: true when it must not (it
    // ended the demo, or belongs to the gesture that did).
    bool SwallowTouch(TarvikGame& game, bool released);
    // Before a player's key reaches the game: true when it ended the demo.
    bool SwallowKey(TarvikGame& game);
    // After the game's frame, on the same canvas: the demo's marks.
    void DrawMarks(Osp::Graphics::Canvas& canvas);

private:
    bool EndDemo(TarvikGame& game);

    bool m_autoplay = false;
    std::unique_ptr<bot::BotPlayer> m_bot;
    int m_idleFrames = 0;
    int m_demoFrames = 0;       // frames since the demo began: the blink's phase
    bool m_swallowing = false;  // the gesture that ended the demo is still down
};
