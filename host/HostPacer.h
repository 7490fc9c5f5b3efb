// SPDX-License-Identifier: Zlib
// HostPacer.h: when a host with a real clock serves its next frame. One
// clock for live play and for replays: the game's clock is a frame clock that
// stands still between frames and reads, during a frame, the frame timer's
// due time (events read the due time of the frame they come before). A due
// time's real deadline is the due time times realMsPerTick plus an offset,
// so a late frame never moves the next one; the offset moves only when the
// clock stops (the background, a replay's pause) and after a stall.
//
// The pacer never waits: given the real time now it says how long until the
// next frame is due, and runs the frame when it is. A desktop host sleeps
// in between; a browser host asks again at its next frame callback. Reads
// and moves the framework's virtual clock and timers (OspHost.h); includes
// no SDL header.
#pragma once

#include <cstddef>
#include <vector>

#include "host/HostScript.h"

namespace Osp {
namespace Host {

class Runner;

class Pacer {
public:
    // A frame this late is not caught up with a burst of frames: the
    // deadlines move on by the delay (a stall, a suspended process). Less
    // than this is caught up, so a busy moment costs no game time.
    static constexpr double kMaxLateMs = 200.0;

    // replay: the script played on the virtual clock at the pace of its
    // timers (while none is pending, idleStepMs per frame); empty: live play,
    // whose frames are the frame timer's.
    Pacer(double realMsPerTick, long long idleStepMs, const std::vector<InputEvent>& replay);

    // The frame clock starts: its present reading is due at realNowMs.
    void Start(double realNowMs);

    // How long (real ms) until the next frame is due: 0 or less when it is
    // due now. False when nothing is due until an event comes (live play
    // with no timer pending, a replay on hold).
    bool UntilDue(double realNowMs, double& waitMs) const;
    // Runs the frame that is due (after UntilDue said so): the clock moves
    // to its due time, the timer expires and the runner serves the frame.
    void RunDue(Runner& runner, double realNowMs);

    // An input event is about to reach the application at realNowMs: the
    // clock reads the due time of the frame it comes before. While no timer
    // runs the clock stands still, and a timer started now (the return to
    // the foreground) counts its period from now. A replay's clock is the
    // script's, moved by the replay alone.
    void BeforeEvent(double realNowMs);

    // A replay's pause: the clock stops, and its deadlines move on by the
    // length of the pause.
    void Hold(double realNowMs);
    void Release(double realNowMs);
    bool Held() const { return m_held; }
    bool Replaying() const { return m_replay != nullptr; }

private:
    // The next due time on the frame clock; false when nothing is timed.
    bool NextDue(long long& due) const;
    double DeadlineOf(long long due) const { return double(due) * m_realMsPerTick + m_offsetMs; }

    double m_realMsPerTick;
    long long m_idleStepMs;
    const std::vector<InputEvent>* m_replay;  // null: live play
    std::size_t m_next = 0;                   // the replay's next event
    // Real ms at the frame clock's 0.
    double m_offsetMs = 0.0;
    bool m_held = false;
    double m_heldSinceMs = 0.0;
};

}  // namespace Host
}  // namespace Osp
