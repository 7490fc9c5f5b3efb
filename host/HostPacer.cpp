// SPDX-License-Identifier: Zlib
// HostPacer.cpp: the frame clock's deadlines for live play and replays.
#include "host/HostPacer.h"

#include <algorithm>

#include "host/HostRunner.h"
#include "platform/OspHost.h"
#include "platform/OspSystem.h"

namespace Osp {
namespace Host {
namespace {

long long Ticks() {
    long long now = 0;
    Osp::System::SystemTime::GetTicks(now);
    return now;
}

void ClockTo(long long due) {
    const long long now = Ticks();
    if (due > now) AdvanceVirtualClock(due - now);
}

}  // namespace

Pacer::Pacer(double realMsPerTick, long long idleStepMs, const std::vector<InputEvent>& replay)
    : m_realMsPerTick(realMsPerTick), m_idleStepMs(idleStepMs), m_replay(replay.empty() ? nullptr : &replay) {}

void Pacer::Start(double realNowMs) { m_offsetMs = realNowMs - double(Ticks()) * m_realMsPerTick; }

bool Pacer::NextDue(long long& due) const {
    if (!m_replay) return GetNextTimerDue(due);
    // A replay's frames are steps of the virtual clock: to the next timer's
    // due time, or by the idle step while none is pending (the background).
    const long long now = Ticks();
    due = GetNextTimerDue(due) ? std::max(due, now) : now + m_idleStepMs;
    return true;
}

bool Pacer::UntilDue(double realNowMs, double& waitMs) const {
    long long due = 0;
    if (m_held || !NextDue(due)) return false;
    waitMs = DeadlineOf(due) - realNowMs;
    return true;
}

void Pacer::RunDue(Runner& runner, double realNowMs) {
    long long due = 0;
    if (m_held || !NextDue(due)) return;
    const double lateMs = realNowMs - DeadlineOf(due);
    if (lateMs > kMaxLateMs) m_offsetMs += lateMs;
    if (m_replay) {
        StepScriptedFrame(runner, *m_replay, m_next, m_idleStepMs);
    } else {
        ClockTo(due);
        if (FireNextDueTimer(due)) runner.ServeFrame();
    }
    // Between frames, where its clips' decoding delays none.
    PollAudioDevice();
}

void Pacer::BeforeEvent(double realNowMs) {
    if (m_replay) return;
    long long due = 0;
    if (GetNextTimerDue(due)) {
        ClockTo(due);
        return;
    }
    Start(realNowMs);
}

void Pacer::Hold(double realNowMs) {
    if (m_held) return;
    m_held = true;
    m_heldSinceMs = realNowMs;
}

void Pacer::Release(double realNowMs) {
    if (!m_held) return;
    m_held = false;
    m_offsetMs += realNowMs - m_heldSinceMs;
}

}  // namespace Host
}  // namespace Osp
