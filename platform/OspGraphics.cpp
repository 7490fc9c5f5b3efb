// SPDX-License-Identifier: Zlib
// OspGraphics.cpp: colour constants and bitmaps.
#include "OspGraphics.h"

namespace Osp {
namespace Graphics {

// Holds the colour constants and sizes a bitmap's pixel store, with Construct dropping the opaque
// mark that a later MarkIfOpaque scan may set.
const Color Color::COLOR_WHITE(0xFFFFFFFFu);
const Color Color::COLOR_RED(0xFFFF0000u);
const Color Color::COLOR_BLACK(0xFF000000u);

result Bitmap::Construct(int width, int height, BitmapPixelFormat format) {
    if (width <= 0 || height <= 0) return Osp::Base::E_INVALID_ARG;
    m_width = width;
    m_height = height;
    m_format = format;
    // Widened before multiplying, so the product cannot overflow int; a repeated Construct also
    // zeroes old pixels.
    m_pixels.assign(std::size_t(width) * std::size_t(height), 0u);
    m_opaque = false;
    return Osp::Base::E_SUCCESS;
}

void Bitmap::MarkIfOpaque() {
    std::uint32_t all = 0xFF000000u;
    // A single alpha of 0xFE clears bit 24 for good, failing the test below.
    for (std::uint32_t p : m_pixels) all &= p;
    m_opaque = !m_pixels.empty() && (all & 0xFF000000u) == 0xFF000000u;
}

}  // namespace Graphics
}  // namespace Osp
