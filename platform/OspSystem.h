// SPDX-License-Identifier: Zlib
// OspSystem.h: our stand-in for the phone framework's system area
// (Osp::System): the millisecond tick count and the "SilentMode" setting.
//
// The ticks come from a monotonic clock, or from a virtual clock that tests
// and the headless host advance by hand, so that a run can be reproduced.
#pragma once

#include "platform/OspBase.h"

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

}  // namespace Osp
