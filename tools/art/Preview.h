// SPDX-License-Identifier: Zlib
// Tarvik art generator: a contact sheet and screen mock-ups for checking the
// images together. Developer aid only; nothing here ships with the game.
#pragma once

#include "tools/art/Image.h"

#include <string>
#include <utility>
#include <vector>

namespace art {

// Writes sheet.png and one mock-up per background (play, time-up and the
// settings screen) into dir. The images are looked up by file name.
bool WritePreviews(const std::vector<std::pair<std::string, Image>>& images, const std::string& dir);

}  // namespace art
