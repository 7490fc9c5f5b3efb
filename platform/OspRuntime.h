// SPDX-License-Identifier: Zlib
// OspRuntime.h: our stand-in for the phone framework's runtime area
// (Osp::Base::Runtime): the one-shot timer that paces the game.
//
// Promises: a started timer expires once, on the UI thread, when the tick
// count (Osp::System::SystemTime, real or virtual) has reached its start time
// plus its period; it is no longer pending when its listener is called, so
// the listener may start it again. Nothing expires by itself: the application
// runner (or a test) fires due timers through the host controls below.
#pragma once

#include "platform/OspBase.h"

namespace Osp {
namespace Base {
namespace Runtime {

class Timer;
struct TimerRegistry;  // the pending timers, inside OspRuntime.cpp

class ITimerEventListener {
public:
    virtual ~ITimerEventListener() = default;
    virtual void OnTimerExpired(Timer& timer) = 0;
};

class Timer : public Osp::Base::Object {
public:
    Timer() = default;
    ~Timer() override;  // a pending timer is cancelled: it never calls a dead listener
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The listener must outlive the timer, or Cancel it first.
    result Construct(const ITimerEventListener& listener);
    // Expires once, periodMs from now. E_INVALID_STATE before Construct or
    // while already pending; E_INVALID_ARG for a negative period.
    result Start(int periodMs);
    // Withdraws a pending expiry; succeeds (and does nothing) when none is pending.
    result Cancel();

    // Host side, for the runner and tests.
    bool IsPending() const { return m_pending; }
    long long GetDueTicks() const { return m_due; }

private:
    friend struct TimerRegistry;
    ITimerEventListener* m_pListener = nullptr;
    bool m_pending = false;
    long long m_due = 0;
    unsigned long long m_order = 0;  // start order: equal due times expire first-started first
};

}  // namespace Runtime
}  // namespace Base

}  // namespace Osp
