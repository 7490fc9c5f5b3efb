// SPDX-License-Identifier: Zlib
// BoardHeadless.h: a headless game on the board, for tests and bots. Before
// the run: the player (registered under --name when the data folder has
// none), the games an earlier run left in the queue sent once, and a run
// taken (open, or daily). After it: the first finished game's replay sent
// and the server's answer printed. Here waiting for the server is the
// point, so every request blocks (with a timeout).
#pragma once

#include <string>

namespace BoardHeadless {

// Sets up the run. On success (0) seed holds the run's seed, or, when no run
// could be had, is left alone and the game plays off the board. Otherwise
// the exit status: 2 for a mistake on the command line (a bad address, no
// name to register), 1 when the board refused the player.
int Prepare(const std::string& folder, const std::string& server, const std::string& name, bool daily,
            unsigned& seed, bool& onBoard);
// Sends the run's game and prints the server's answer on stdout (its JSON
// body, as it came) and, on a refusal, the player's words on stderr.
// Returns 0 when the board took the game, 1 otherwise (refused, not
// finished, off the board or not delivered: then it waits in the queue,
// which only a data folder that outlives the run keeps: folderKept).
int Finish(bool folderKept);

}  // namespace BoardHeadless
