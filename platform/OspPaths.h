// OspPaths.h: where the framework's two file roots live on this desktop.
// "/Res/name" is the read-only resource folder, "/Home/name" the player's
// data folder. Any other path, and any name with a ".." component, is
// refused: nothing outside the two folders is ever opened through them.
#pragma once

#include <string>

#include "OspBase.h"

namespace Osp {
namespace Host {

// Maps a framework path to a host path; false (and hostPath untouched) when
// the path is refused or its folder is unknown.
bool ResolvePath(const Osp::Base::String& path, std::string& hostPath);

// Resource folder: an explicit setting (SetResourceFolder, normally from
// --res), else $TARVIK_RES, else "res/" beside the executable, else the
// installed data folder. Setting "" drops the explicit setting.
void SetResourceFolder(const std::string& folder);
std::string GetResourceFolder();

// Data folder: an explicit setting (--home), else $TARVIK_HOME, else the XDG
// data home through SDL's preference path. Empty when none can be had.
// Setting "" drops the explicit setting.
void SetHomeFolder(const std::string& folder);
std::string GetHomeFolder();

}  // namespace Host
}  // namespace Osp
