// SPDX-License-Identifier: Zlib
// OspFontFind.h: which font files the system offers for the game's text
// (internal to the font area).
#pragma once

#include <string>
#include <vector>

namespace Osp {
namespace Graphics {
namespace detail {

// The files to try for a style, best first: DejaVu Sans (the face the
// game's layout was made with) in the style, any sans in the style, then
// the other weight (a plain face is emboldened by the engine). Empty when
// fontconfig knows no usable face, or is missing. Asked once per process.
std::vector<std::string> SystemFontFiles(bool bold);
// Starts that look-up on a thread of its own; SystemFontFiles then waits
// for it. Once, before the first font is asked for (later calls do nothing).
void StartFontLookup();

}  // namespace detail
}  // namespace Graphics
}  // namespace Osp
