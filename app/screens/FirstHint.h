// SPDX-License-Identifier: Zlib
// FirstHint.h: the hint a first-time player sees on the play screen until
// their own first shot: a pointer that presses the waiting ball and drags up
// and to the left, the aim curve growing as it goes with the cross at its
// top, and a plate at the foot of the screen saying what to do and what the
// cross marks. Demos before the first shot do not end it; a replay never
// shows it. Drawn by the form over the game's frame; it changes nothing of
// the game.
#pragma once

#include <vector>

#include "bot/ShotSearch.h"
#include "game/GameEvents.h"
#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"

class Attract;

class FirstHint : public GameEvents {
public:
    // A shot while the bot plays (a demo, autoplay) is not the player's.
    void SetBotCheck(const Attract* attract) { m_attract = attract; }
    void OnShot(const GameShot& shot) override;

    // One loop of the gesture, in frames: appear, press, drag, hold, let go.
    static constexpr int kLoopFrames = 96;

    // Whether the hint is wanted at all (a first-time player, not a replay).
    void Arm(bool on) { m_armed = on; }
    // Whether this player has yet to make a shot of their own (in any run):
    // nothing stored says they have.
    static bool Wanted();
    // The player's own first shot ends it for good (a demo's shots do not).
    void PlayerShot() { m_armed = false; }
    bool Armed() const { return m_armed; }

    // The drag the gesture shows for the waiting ball where it is now: an
    // end point up and to the left whose lob scores, the one with the most
    // scoring neighbours (the most forgiving to copy). Worked out once per
    // spot with lone flights of the game's own steps.
    struct Gesture {
        int ballX = 0, ballY = 0;
        int dragX = 0, dragY = 0;
        bool scores = false;  // false: no scoring drag found, a plain one shown
    };
    const Gesture& GestureFor(const TarvikGame& game);

    // Draws the hint over the frame; `aiming`: the player is dragging now,
    // so the demonstration gives way to the player's own curve. Advances the
    // animation by one frame. Leaves the canvas's colour as it found it.
    void Draw(Osp::Graphics::Canvas& canvas, const TarvikGame& game, bool aiming);

    // The plate's box, for layout checks.
    static Osp::Graphics::Rectangle PlateBox();

private:
    const Attract* m_attract = nullptr;
    bool m_armed = false;
    int m_frame = 0;
    Gesture m_gesture;
    bool m_gestureKnown = false;
    std::vector<bot::Traffic::Point> m_path;  // the gesture's lob, one centre a move
    bot::ShotSearch m_search;
};

// The ghost aim curve of the lob from (ballX, ballY) with the drag at
// (dragX, dragY), in `color`, and the cross at its top when it has one.
// Shared by the hint and the no-launch cue.
void DrawGhostCurve(Osp::Graphics::Canvas& canvas, const TarvikGame& game, int ballX, int ballY, int dragX, int dragY,
                    const Osp::Graphics::Color& color);
