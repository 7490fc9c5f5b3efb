// SPDX-License-Identifier: Zlib
// HostPng.h: the screenshot's file format.
#pragma once

#include <cstdint>
#include <string>

namespace Osp {
namespace Host {

// Writes width x height 0xAARRGGBB pixels (pitch = width) as a PNG file,
// whole or not at all (Osp::Io::OutputFile); false with a reason when it
// cannot.
bool SavePng(const std::string& path, const std::uint32_t* pixels, int width, int height, std::string& reason);

}  // namespace Host
}  // namespace Osp
