// SPDX-License-Identifier: Zlib
// StoreNotice.cpp: the busy store's notice over the frame.
#include "app/screens/StoreNotice.h"

#include "store/StoreRetry.h"

namespace StoreNotice {

const char* const kText = "BEST SCORE NOT SAVED YET: THE SCORE FILE IS BUSY";
const char* const kFailedText = "BEST SCORE NOT SAVED YET: THE SCORE FILE CANNOT BE WRITTEN";

void AfterFrame(Osp::Graphics::Canvas& canvas) {
    StoreRetry::RetryPending();
    if (!StoreRetry::IsPending(StoreRetry::kBestScoreKey)) return;
    using Osp::Graphics::Color;
    using Osp::Graphics::Point;
    // A dark band keeps the line legible on every court.
    canvas.SetForegroundColor(Color(24, 24, 32));
    canvas.SetLineWidth(1);
    for (int y = 225; y < 240; ++y) canvas.DrawLine(Point(0, y), Point(399, y));
    Osp::Graphics::Font font;
    font.Construct(3, 12);
    canvas.SetFont(font);
    canvas.SetForegroundColor(Color(255, 96, 64));
    const bool failed = !StoreRetry::FailureOf(StoreRetry::kBestScoreKey).empty();
    canvas.DrawText(Point(8, 226), Osp::Base::String(failed ? kFailedText : kText));
}

}  // namespace StoreNotice
