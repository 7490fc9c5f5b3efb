// OspSystem.h: our stand-in for the phone framework's system area
// (Osp::System): the millisecond tick count and the "SilentMode" setting.
//
// The ticks come from a monotonic clock, or from a virtual clock that tests
// and the headless host advance by hand, so that a run can be reproduced.
#pragma once

#include "OspBase.h"

namespace Osp {
namespace System {

using Osp::Base::result;

class SystemTime {
public:
    // Milliseconds since an arbitrary start; never goes backwards.
    static result GetTicks(long long& ticks);
};

class SettingInfo {
public:
    // Known key: "SilentMode" (the desktop's silent switch). Any other key
    // gives E_OBJ_NOT_FOUND and leaves value unchanged.
    static result GetValue(const Osp::Base::String& key, bool& value);
};

}  // namespace System

// Host-side controls that no phone program would call: the clock source and
// the silent switch.
namespace Host {

// Switches GetTicks to a virtual clock reading startMs; it moves only when
// advanced. UseRealClock goes back to the monotonic clock.
void UseVirtualClock(long long startMs = 0);
void AdvanceVirtualClock(long long ms);
void UseRealClock();
bool IsVirtualClock();

// The desktop's silent switch behind SettingInfo "SilentMode".
void SetSilentMode(bool silent);
bool GetSilentMode();

}  // namespace Host
}  // namespace Osp
