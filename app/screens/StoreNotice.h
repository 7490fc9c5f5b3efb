// SPDX-License-Identifier: Zlib
// StoreNotice.h: what the form does for the store around every frame, like a
// phone's system would: another try at a write that found the file busy,
// and a line over the picture while the best score still waits for it
// (the file busy, or refusing to be written).
#pragma once

#include "platform/OspGraphics.h"

namespace StoreNotice {

// After the game's frame: retries what waits (StoreRetry) and, while the
// best score is not stored, draws the notice along the picture's foot.
void AfterFrame(Osp::Graphics::Canvas& canvas);

// The notice's text: the file busy, or refusing the write (full, read-only).
extern const char* const kText;
extern const char* const kFailedText;

}  // namespace StoreNotice
