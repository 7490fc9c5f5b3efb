// SPDX-License-Identifier: Zlib
// BoardLink.h: the board's HTTP API as calls that block until the server
// answers or the time runs out. Used only off the UI thread (BoardService)
// or where waiting is the point (a headless run); never inside a frame.
//
// The secret travels only in the Authorization header, and only over HTTPS,
// or plain HTTP to this machine itself (a test's or a developer's server).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/board/BoardProtocol.h"

namespace Board {

// A server's address, read from "http://127.0.0.1:8080" or
// "https://board.example.org/prefix".
struct Address {
    bool https = false;
    std::string host;
    int port = 0;
    std::string base;  // the path before /api, without a trailing '/'
};
// False, with a reason, for an address the client will not talk to: not
// http(s), no host, a bad port, or plain HTTP to another machine (the
// player's secret would cross the network in the clear).
bool ParseAddress(const std::string& url, Address& address, std::string& error);

class Link {
public:
    // timeout: for connecting and for each read and write.
    explicit Link(const Address& address, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    Answer Register(const std::string& name);
    Answer Rename(const std::string& secret, const std::string& name);
    Answer TakeRun(const std::string& secret, const std::string& board);
    Answer Submit(const std::string& secret, const std::string& run, const std::string& replay);
    // day: "YYYY-MM-DD"; around: the player's id, or empty.
    Answer DailyBoard(const std::string& day, int limit, const std::string& around);
    // period: "week" or "all".
    Answer OpenBoard(const std::string& period, int limit, const std::string& around);
    Answer FetchReplay(const std::string& replay);
    Answer Health();

    // Ends a call in flight on another thread, and every later call, at once,
    // as no answer: a board turned off or a game quitting waits for no server.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Board
