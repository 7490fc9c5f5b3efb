// SPDX-License-Identifier: Zlib
// GameRun.h: one game played from a script with no player: no window, no
// audio device, no player's data folder. The rules run as in the program,
// paced by the same frame timer on a virtual clock, and the input reaches
// the game as the program's screens let it through. The picture can be left
// out altogether: the rules need none, and every draw then does nothing.
//
// Not reentrant: the game keeps process-wide state (the random numbers, the
// canvas it draws on, the sound players), so one run at a time per process.
#pragma once

#include <functional>
#include <vector>

#include "game/GameEvents.h"
#include "game/TarvikGame.h"
#include "host/HostRunner.h"
#include "host/HostScript.h"

// The game's pace: the frame timer's first period (also after every return
// to the foreground), and its period from then on.
constexpr int kGameFirstFramePeriodMs = 100;
constexpr int kGameFramePeriodMs = 34;

struct GameRunOptions {
    unsigned seed = 0;
    int court = 0;          // the background the game starts on
    bool draw = false;      // draw every frame's picture (false: draw nothing)
    std::vector<Osp::Host::InputEvent> script;
    int frames = 0;         // the last frame; 0: the script's last
    // Hears the game's events; may be null.
    GameEvents* events = nullptr;
    // Called around every frame; may be null. It may end the run early
    // through Osp::Host::Runner::Current()->RequestQuit().
    Osp::Host::IFrameObserver* observer = nullptr;
    // Told the game once it exists and (null) when it goes; may be empty.
    std::function<void(const TarvikGame*)> watch;
};

struct GameRunResult {
    bool ran = false;    // the game started and its frames ran
    int stopSignal = 0;  // SIGINT or SIGTERM stopped it early (0: it was not stopped)
};

// Plays the script to its end (or to options.frames, or until the observer
// ends it). The best score and the court live in memory for the run; the
// players open their files and play nothing.
GameRunResult RunGame(const GameRunOptions& options);
