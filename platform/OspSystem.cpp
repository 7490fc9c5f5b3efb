// SPDX-License-Identifier: Zlib
// OspSystem.cpp: ticks (monotonic or virtual) and the silent switch.
#include "platform/OspHost.h"
#include "platform/OspSystem.h"

#include <cassert>
#include <chrono>

namespace Osp {
namespace {

bool g_virtual = false;
// Read only while g_virtual is set; UseRealClock leaves the number as it was.
long long g_virtualNow = 0;
bool g_silent = false;

// The epoch of steady_clock is unspecified, so only the difference between two readings has a
// meaning.
long long MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace System {

result SystemTime::GetTicks(long long& ticks) {
    ticks = g_virtual ? g_virtualNow : MonotonicMs();
    return Osp::Base::E_SUCCESS;
}

result SettingInfo::GetValue(const Osp::Base::String& key, bool& value) {
    if (key != Osp::Base::String(L"SilentMode")) return Osp::Base::E_OBJ_NOT_FOUND;
    value = g_silent;
    return Osp::Base::E_SUCCESS;
}

}  // namespace System

namespace Host {

void UseVirtualClock(long long startMs) {
    g_virtual = true;
    g_virtualNow = startMs;
}

// After a start of 1000, a step of 16 makes GetTicks report 1016. While the real clock is in use,
// the step has no effect on GetTicks.
void AdvanceVirtualClock(long long ms) {
    assert(ms >= 0 && "the tick count never goes backwards");
    g_virtualNow += ms;
}

void UseRealClock() { g_virtual = false; }

bool IsVirtualClock() { return g_virtual; }

void SetSilentMode(bool silent) { g_silent = silent; }

bool GetSilentMode() { return g_silent; }

}  // namespace Host
}  // namespace Osp
