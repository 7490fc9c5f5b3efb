// SPDX-License-Identifier: Zlib
// ReplayHistory.cpp: a kept game of the history as a replay file.
#include "app/records/ReplayHistory.h"

#include "core/DailySeed.h"
#include "platform/OspGraphics.h"

using Osp::Host::InputEvent;
using Osp::Host::InputKind;

bool ReplayFromHistory(const HistoryGame& game, const std::vector<HistoryEvent>& events, Replay& replay) {
    Replay r;
    r.version = VersionText(game.version);
    r.date = MomentText(game.dayUtc, game.timeUtc);
    r.seed = game.seed;
    r.court = game.court;
    r.daily = game.daily;
    r.frames = game.frames;
    r.score = game.score;
    for (const HistoryEvent& h : events) {
        if (h.kind < 0 || h.kind >= Osp::Host::kInputKindCount || h.frame < 1 || h.frame > game.frames) return false;
        // A touch off the screen is no input the game could have had: the
        // file would then fail its own verification.
        const bool touch = h.kind <= static_cast<int>(InputKind::Release);
        if (touch && (h.x < 0 || h.x >= Osp::Graphics::SCREEN_WIDTH || h.y < 0 || h.y >= Osp::Graphics::SCREEN_HEIGHT))
            return false;
        InputEvent e;
        e.frame = h.frame;
        e.kind = static_cast<InputKind>(h.kind);
        e.x = h.x;
        e.y = h.y;
        r.events.push_back(e);
    }
    replay = std::move(r);
    return true;
}
