// SPDX-License-Identifier: Zlib
// HostOutputs.h: the files a run writes, checked before it starts.
#pragma once

#include <string>
#include <vector>

namespace Osp {
namespace Host {

// An output of the run, by the option that names it ("--trace").
struct NamedOutput {
    std::string option;
    std::string path;  // empty: not asked for
};
// Refuses, before anything is written, outputs that would destroy what the
// run needs or keeps: the input script, any file in the data folder (the
// player's best score among them), or another output's file. False with a
// reason naming the option and the file.
bool CheckOutputs(const std::vector<NamedOutput>& outputs, const std::string& inputPath, std::string& reason);

}  // namespace Host
}  // namespace Osp
