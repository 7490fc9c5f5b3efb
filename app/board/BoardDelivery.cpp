// SPDX-License-Identifier: Zlib
// BoardDelivery.cpp: one game's delivery and the back-off between attempts.
#include "app/board/BoardDelivery.h"

#include <algorithm>

namespace Board {

Delivery Deliver(Link& link, const std::string& secret, Queue& queue, const Pending& pending, int failures) {
    return Settle(link.Submit(secret, pending.run, pending.replay), queue, pending, failures);
}

Delivery Settle(const Answer& answer, Queue& queue, const Pending& pending, int failures) {
    Delivery d;
    // The board's check of the game failed, not the game: its run stays open
    // and the same file may pass on a less loaded board, so it is tried again,
    // a few times, before the player is told it is off the board.
    if (answer.outcome == Outcome::Refused && answer.check == "verify" && failures + 1 < kVerifyTries) {
        d.kind = Delivery::Kind::Later;
        d.check = answer.check;
        d.words = "not sent yet: the board could not check the game now; it goes again soon";
        return d;
    }
    switch (answer.outcome) {
        case Outcome::Ok: {
            std::string error;
            if (ParsePlacing(answer.body, d.placing, error)) {
                d.kind = Delivery::Kind::Placed;
                d.words = PlacingText(pending.board, d.placing);
            } else {
                // Taken, though its answer cannot be read: sending it again
                // would only be refused as twice.
                d.kind = Delivery::Kind::Already;
                d.words = "on the board";
            }
            queue.Remove(pending.run);
            return d;
        }
        case Outcome::Refused:
            d.check = answer.check;
            d.words = RefusalText(answer.check);
            d.kind = answer.check == "twice" ? Delivery::Kind::Already : Delivery::Kind::Refused;
            queue.Remove(pending.run);
            return d;
        case Outcome::Busy:
        case Outcome::Unreachable:
            d.kind = Delivery::Kind::Later;
            d.check = answer.check;
            d.retryAfterSeconds = answer.retryAfterSeconds;
            d.words = "not sent yet: the board is out of reach; it goes when the board is back";
            return d;
    }
    return d;
}

std::chrono::milliseconds BackOff(int failures, int retryAfterSeconds) {
    constexpr long long kFirstMs = 2000, kLongestMs = 5 * 60 * 1000;
    long long wait = kFirstMs;
    for (int i = 1; i < failures && wait < kLongestMs; ++i) wait *= 2;
    wait = std::min(wait, kLongestMs);
    // A server's own Retry-After is kept even past our longest wait, up to an hour.
    const long long asked = std::min<long long>(std::max(retryAfterSeconds, 0), 3600) * 1000;
    return std::chrono::milliseconds(std::max(wait, asked));
}

}  // namespace Board
