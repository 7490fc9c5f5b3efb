// SPDX-License-Identifier: Zlib
// Attract.h: the game playing itself. After 20 s on the play screen of a
// game nobody has shot in, with no input, the bot plays it (the demo), under
// a DEMO mark and a blinking "Click to play". Any touch or key ends the demo
// and starts a fresh game; that input does nothing else. With autoplay the
// bot plays from the first frame on, unmarked, and no input stops it.
//
// A bot game runs to its time-up like a player's, shows the time-up screen
// for kTimeUpFrames, and a fresh game follows. It writes nothing: the bot
// only shoots (no settings screen), the history keeps no game it played, and
// the best score is held while it plays, so its time-up shows the player's
// best and stores none. Its sounds are the game's own players, so the silent
// switch and the volumes hold for it as for a player.
//
// No demo starts in the day's challenge (--daily, or DAILY GAME on the
// statistics screen) before that game is over: the challenge stays on its
// spots, however long it waits, and every game after a demo is an ordinary one.
//
// Idle time is counted in frames, not on the clock, so that a record made in
// a window replays headless with its demo at the same frames.
#pragma once

#include <memory>

#include "bot/BotPlayer.h"
#include "game/TarvikGame.h"

class Attract {
public:
    // 20 s of 34 ms frames.
    static constexpr int kIdleFrames = 589;
    // How long a bot game's time-up screen shows before a fresh game: 4 s.
    static constexpr int kTimeUpFrames = 118;

    Attract() = default;
    Attract(const Attract&) = delete;
    Attract& operator=(const Attract&) = delete;
    // Lets go of the best score if the bot was playing.
    ~Attract();

    // Autoplay: the bot plays from the first frame and no input stops it.
    void SetAutoplay(bool on) { m_autoplay = on; }
    // The demo is playing: what the game shows and every shot it makes
    // are the bot's, not a player's.
    bool InDemo() const { return m_bot && !m_autoplay; }
    // The bot plays the game in progress (demo or autoplay): its shots are
    // no player's.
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
    void StartBot();
    void StopBot();

    bool m_autoplay = false;
    std::unique_ptr<bot::BotPlayer> m_bot;
    int m_idleFrames = 0;
    int m_demoFrames = 0;       // frames since the demo began: the blink's phase
    int m_timeUpFrames = 0;     // frames the bot game's time-up screen has shown
    int m_botGames = 0;         // bot games begun in this run: each plays at its own pace
    bool m_swallowing = false;  // the gesture that ended the demo is still down
};
