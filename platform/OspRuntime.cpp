// SPDX-License-Identifier: Zlib
// OspRuntime.cpp: one-shot timers kept in a list of pending ones; the
// runner asks for the next due time and fires them one at a time.
#include "platform/OspHost.h"
#include "platform/OspRuntime.h"

#include <algorithm>
#include <vector>

#include "platform/OspSystem.h"

namespace Osp {
namespace Base {
namespace Runtime {

struct TimerRegistry {
    static std::vector<Timer*>& Pending() {
        static std::vector<Timer*> pending;
        return pending;
    }
    static unsigned long long NextOrder() {
        static unsigned long long order = 0;
        return ++order;
    }
    static void Remove(Timer* timer) {
        auto& p = Pending();
        p.erase(std::remove(p.begin(), p.end(), timer), p.end());
        timer->m_pending = false;
    }
    // The earliest pending timer (by due time, then start order), or null.
    static Timer* Earliest() {
        Timer* best = nullptr;
        for (Timer* t : Pending()) {
            if (!best || t->m_due < best->m_due || (t->m_due == best->m_due && t->m_order < best->m_order))
                best = t;
        }
        return best;
    }
    static bool FireNext(long long nowMs) {
        Timer* t = Earliest();
        if (!t || t->m_due > nowMs) return false;
        Remove(t);
        t->m_pListener->OnTimerExpired(*t);
        return true;
    }
};

Timer::~Timer() { Cancel(); }

result Timer::Construct(const ITimerEventListener& listener) {
    m_pListener = const_cast<ITimerEventListener*>(&listener);
    return E_SUCCESS;
}

result Timer::Start(int periodMs) {
    if (!m_pListener || m_pending) return E_INVALID_STATE;
    if (periodMs < 0) return E_INVALID_ARG;
    long long now = 0;
    Osp::System::SystemTime::GetTicks(now);
    m_due = now + periodMs;
    m_order = TimerRegistry::NextOrder();
    m_pending = true;
    TimerRegistry::Pending().push_back(this);
    return E_SUCCESS;
}

result Timer::Cancel() {
    if (m_pending) TimerRegistry::Remove(this);
    return E_SUCCESS;
}

}  // namespace Runtime
}  // namespace Base

namespace Host {

using Osp::Base::Runtime::TimerRegistry;

bool GetNextTimerDue(long long& dueMs) {
    const auto* t = TimerRegistry::Earliest();
    if (!t) return false;
    dueMs = t->GetDueTicks();
    return true;
}

bool FireNextDueTimer(long long nowMs) { return TimerRegistry::FireNext(nowMs); }

int GetPendingTimerCount() { return static_cast<int>(TimerRegistry::Pending().size()); }

}  // namespace Host
}  // namespace Osp
