// SPDX-License-Identifier: Zlib
// HostOutputs.cpp: the check of a run's outputs against what it reads and keeps.
#include "host/HostOutputs.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/OspHost.h"

namespace Osp {
namespace Host {
namespace {

// The file's identity, when it is there.
bool Identify(const std::string& path, struct stat& st) { return !path.empty() && stat(path.c_str(), &st) == 0; }

// The folder a file would land in, links resolved.
std::string CanonicalFolderOf(const std::string& path) {
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist yet, so an output still to be
    // created can be placed too. A link at the file itself is followed as well, giving the folder
    // of its target.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::string() : resolved.parent_path().string();
}

}  // namespace

// Stops at the first conflict; reason is written only when the result is false.
bool CheckOutputs(const std::vector<NamedOutput>& outputs, const std::string& inputPath, std::string& reason) {
    struct stat input{};
    const bool hasInput = Identify(inputPath, input);
    const std::string home = GetHomeFolder();
    // The added "x" stands for a file in the folder, so that parent_path gives the folder itself:
    // "/a/b/" becomes "/a/b/x", then "/a/b". This relies on home ending in a separator.
    const std::string homeFolder = home.empty() ? std::string() : CanonicalFolderOf(home + "x");
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedOutput& o = outputs[i];
        if (o.path.empty()) continue;
        struct stat st{};
        const bool exists = Identify(o.path, st);
        // Devices and pipes are not overwritten by writing to them.
        const bool replaceable = !exists || S_ISREG(st.st_mode);
        const std::string named = o.option + " " + o.path;
        // Device and inode identify the file however its path is spelled, through links too.
        if (hasInput && exists && st.st_dev == input.st_dev && st.st_ino == input.st_ino && replaceable) {
            reason = named + ": that is the input script, which would be lost";
            return false;
        }
        if (!homeFolder.empty() && replaceable && CanonicalFolderOf(o.path) == homeFolder) {
            reason = named + ": that is in the data folder " + home + ", whose files the game keeps";
            return false;
        }
        // Looking only at earlier outputs tests each pair once; the message blames the later
        // option and names the earlier.
        for (std::size_t j = 0; j < i; ++j) {
            struct stat other{};
            const bool same = exists && replaceable && Identify(outputs[j].path, other) && other.st_dev == st.st_dev &&
                              other.st_ino == st.st_ino;
            // A file not yet created has no inode to compare, so folder and name decide: "out.txt"
            // and "./out.txt" clash although neither exists. Outputs not asked for have an empty
            // path and are passed over.
            if (same || (!exists && !outputs[j].path.empty() &&
                         CanonicalFolderOf(outputs[j].path) == CanonicalFolderOf(o.path) &&
                         std::filesystem::path(outputs[j].path).filename() == std::filesystem::path(o.path).filename())) {
                reason = named + ": that is also the file of " + outputs[j].option;
                return false;
            }
        }
    }
    return true;
}

}  // namespace Host
}  // namespace Osp
