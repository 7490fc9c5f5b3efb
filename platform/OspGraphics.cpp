// SPDX-License-Identifier: Zlib
// OspGraphics.cpp: colour constants and bitmaps.
#include "OspGraphics.h"

namespace Osp {
namespace Graphics {

const Color Color::COLOR_WHITE(0xFFFFFFFFu);
const Color Color::COLOR_RED(0xFFFF0000u);
const Color Color::COLOR_BLACK(0xFF000000u);

result Bitmap::Construct(int width, int height, BitmapPixelFormat format) {
    if (width <= 0 || height <= 0) return Osp::Base::E_INVALID_ARG;
    m_width = width;
    m_height = height;
    m_format = format;
    m_pixels.assign(std::size_t(width) * std::size_t(height), 0u);
    return Osp::Base::E_SUCCESS;
}

}  // namespace Graphics
}  // namespace Osp
