// SPDX-License-Identifier: Zlib
// Commands.h: the command-line commands around the history: --stats,
// --export-replay, --verify, and the set-up of --replay and --daily.
// Each prints its result on stdout and its errors through Osp::Log, and
// returns the exit status.
#pragma once

#include <string>

#include "core/Replay.h"

// --stats [--json]: the figures of the kept games.
int PrintStats(bool json);
// --export-replay WHICH FILE: WHICH is best, last or a game's number.
int ExportReplay(const std::string& which, const std::string& file);
// --verify FILE: the core's verification (Verify.h); 0 only when it is
// verified; 1 when anything differs (each failed check said on stdout);
// 2 when the file is no valid replay (a claim beyond any possible game
// included); 128 + the signal when SIGINT or SIGTERM stopped it ("stopped").
int VerifyReplay(const std::string& file);

// Finds the replay that WHICH names: best, last, a game's number (from the
// history) or else a file (read as untrusted). False with a message.
bool FindReplay(const std::string& which, Replay& replay, std::string& error);

// Points the data folder at a fresh private folder for the life of the
// object, holding only the replay's court, so that a replay writes nothing
// of the player's and reads none of it.
class PrivateHome {
public:
    explicit PrivateHome(int court);
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
    bool Ready() const { return !m_folder.empty(); }

private:
    std::string m_folder;
    std::string m_previous;
};
