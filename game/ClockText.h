// SPDX-License-Identifier: Zlib
// ClockText.h: the countdown's text, kept apart from the drawing so that its
// format can be checked on its own.
#pragma once

#include "platform/OspBase.h"

// remainingMs >= 1: whole seconds with at least two digits, ".", and the
// hundredths as two digits ("90.00", "09.99", "00.00", "104.12"); the
// fraction is truncated, never rounded up.
Osp::Base::String FormatRemainingTime(long long remainingMs);
