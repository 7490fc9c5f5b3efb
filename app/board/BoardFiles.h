// SPDX-License-Identifier: Zlib
// BoardFiles.h: what the board client keeps in the player's data folder.
//
//   board.json     the server's address, whether the board is on, the
//                  player's id and name (nothing secret)
//   board-secret   the player's secret alone, readable by the player only
//                  (mode 0600); never printed, logged or drawn
//   board-queue/   one file per finished game not yet delivered: its run,
//                  its board and its replay
//
// Every file is written to a temporary file beside it and renamed over it,
// so that a crash leaves the old file or the new one, never half of one.
#pragma once

#include <string>
#include <vector>

namespace Board {

struct Account {
    std::string server;  // the address --server gave; empty: none
    bool on = false;     // the player turned the board on
    std::string player;  // the server's id of the player; empty: no name yet
    std::string name;
    std::string secret;  // kept in its own file
    bool HasPlayer() const { return !player.empty() && !secret.empty(); }
};

// Reads the account from folder (missing files: an empty account; a broken
// board.json: an empty account and a reason, the file left as it is).
bool LoadAccount(const std::string& folder, Account& account, std::string& error);
// Writes board.json and, when the account has one, the secret (0600).
bool SaveAccount(const std::string& folder, const Account& account, std::string& error);
// Forgets the player: the id, the name and the secret go; the next game on
// the board asks for a name again. The server and the on switch stay.
bool ForgetPlayer(const std::string& folder, std::string& error);

// A finished game waiting to be delivered.
struct Pending {
    std::string run;
    std::string board;   // "daily" or "open", for the words of its rank
    std::string replay;  // the file as the server takes it
};

// The queue of undelivered games, in the order they were added.
class Queue {
public:
    explicit Queue(std::string folder);
    // Keeps the game (before any attempt to send it, so a crash loses
    // nothing); false when it could not be written.
    bool Add(const Pending& pending, std::string& error);
    // Delivered, or refused for good: it leaves the queue.
    bool Remove(const std::string& run);
    // Every kept game, oldest first (files that cannot be read are skipped
    // and left where they are).
    std::vector<Pending> Load() const;

private:
    std::string FileOf(const std::string& run) const;
    std::string m_folder;
};

}  // namespace Board
