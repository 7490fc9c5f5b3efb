// SPDX-License-Identifier: Zlib
// RewardCues.h: the two moments a player should feel, drawn by the form over
// the game's frame from the game's own events: a "+points" float rising from
// the hoop for every basket that scored (with its x2 or x3 when a multiplier
// applied), and "NEW BEST!" on the time-up screen of a game whose score beat
// the best stored when it started. They read events and draw; they change
// nothing of the game.
#pragma once

#include <string>
#include <vector>

#include "game/GameEvents.h"
#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"

class RewardCues : public GameEvents {
public:
    // How long a float shows, in frames, and how far it rises.
    static constexpr int kFloatFrames = 36;
    static constexpr int kFloatRise = 30;

    void OnGameStarted(unsigned seed, int court) override;
    void OnBasket(const GameBasket& basket) override;
    void OnTimeUp(int score) override;

    // Draws the cues due on this frame and ages the floats by a frame.
    // Leaves the canvas's colour as it found it.
    void Draw(Osp::Graphics::Canvas& canvas, const TarvikGame& game);

    bool NewBest() const { return m_newBest; }
    // The float texts showing now, newest last ("+150 x2").
    std::vector<std::string> FloatTexts() const;

    // Where "NEW BEST!" goes on the time-up screen, for layout checks.
    static Osp::Graphics::Rectangle NewBestBox(Osp::Graphics::Canvas& canvas, const TarvikGame& game);

private:
    struct Float {
        std::string text;
        int age;
    };
    std::vector<Float> m_floats;
    int m_bestAtStart = 0;
    bool m_newBest = false;
};
