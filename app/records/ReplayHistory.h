// SPDX-License-Identifier: Zlib
// ReplayHistory.h: a kept game of the history as a replay file.
#pragma once

#include <vector>

#include "core/Replay.h"
#include "store/HistoryDb.h"

// A kept game and its events as a replay; false when an event is not one
// the script format knows (a damaged row).
bool ReplayFromHistory(const HistoryGame& game, const std::vector<HistoryEvent>& events, Replay& replay);
