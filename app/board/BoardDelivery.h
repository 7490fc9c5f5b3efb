// SPDX-License-Identifier: Zlib
// BoardDelivery.h: sending one kept game and what its answer means for the
// queue. Nothing is lost: the game is in the queue before it is sent and
// leaves it only when the server has taken it or refused it for good.
// Nothing counts twice: a game whose answer was lost on the way is sent
// again, and the server's "twice" refusal says it had it already.
#pragma once

#include <chrono>
#include <string>

#include "app/board/BoardFiles.h"
#include "app/board/BoardLink.h"

namespace Board {

struct Delivery {
    enum class Kind {
        Placed,    // taken: placing holds the score and rank
        Already,   // the server had it already (an earlier answer was lost)
        Refused,   // refused for good; check and words say why
        Later,     // no answer or busy: it stays queued
    };
    Kind kind = Kind::Later;
    Placing placing;
    std::string check;
    std::string words;  // for the player
    int retryAfterSeconds = 0;
};

// What the server's answer to pending means; removes it from queue unless
// it must be tried again. failures: the attempts of this game that failed
// before this one.
Delivery Settle(const Answer& answer, Queue& queue, const Pending& pending, int failures = 0);
// Sends pending and settles the answer.
Delivery Deliver(Link& link, const std::string& secret, Queue& queue, const Pending& pending, int failures = 0);

// How often a game the board could not check (its verifier ran out of time
// or failed) is sent before it counts as refused.
constexpr int kVerifyTries = 3;

// The wait before the next attempt after `failures` failed ones in a row:
// 2 s doubling up to 5 minutes, or longer when the server said so.
std::chrono::milliseconds BackOff(int failures, int retryAfterSeconds);

}  // namespace Board
