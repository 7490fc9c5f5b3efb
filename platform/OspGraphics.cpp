// SPDX-License-Identifier: Zlib
// OspGraphics.cpp: colour constants and bitmaps.
#include "platform/OspGraphics.h"

#include <algorithm>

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
    m_opaque = false;
    m_decode = nullptr;
    return Osp::Base::E_SUCCESS;
}

result Bitmap::ConstructDeferred(int width, int height, BitmapPixelFormat format,
                                 std::function<bool(Bitmap&)> decode) {
    if (width <= 0 || height <= 0 || !decode) return Osp::Base::E_INVALID_ARG;
    m_width = width;
    m_height = height;
    m_format = format;
    m_pixels.clear();
    m_opaque = false;
    m_decode = std::move(decode);
    return Osp::Base::E_SUCCESS;
}

// Bitmaps are made with new, never const themselves: the pixels a const
// read asks for may be made here.
void Bitmap::Decode() const {
    std::function<bool(Bitmap&)> decode;
    decode.swap(m_decode);
    m_pixels.assign(std::size_t(m_width) * std::size_t(m_height), 0u);
    m_opaque = false;
    Bitmap& self = const_cast<Bitmap&>(*this);
    if (!decode(self)) {
        std::fill(m_pixels.begin(), m_pixels.end(), 0u);
        m_opaque = false;
    }
}

void Bitmap::MarkIfOpaque() {
    Settle();
    std::uint32_t all = 0xFF000000u;
    for (std::uint32_t p : m_pixels) all &= p;
    m_opaque = !m_pixels.empty() && (all & 0xFF000000u) == 0xFF000000u;
}

}  // namespace Graphics
}  // namespace Osp
