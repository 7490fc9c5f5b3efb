// SPDX-License-Identifier: Zlib
// RunFiles.cpp: the table of the run's files and the check of its outputs.
#include "app/cli/RunFiles.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/OspHost.h"

namespace {

// The option rows say each value's role; a value named DIR is a folder.
std::vector<RunFileOption> MakeRunFiles() {
    std::size_t count = 0;
    const CommandLineOption* rows = CommandLineOptions(count);
    std::vector<RunFileOption> files;
    for (std::size_t i = 0; i < count; ++i) {
        const CommandLineOption& o = rows[i];
        if (!o.argument) continue;
        std::string CommandLine::*path = o.role == FileRole::None ? nullptr
                                         : o.kind == OptionKind::Pair ? o.second
                                                                      : o.text;
        files.push_back({o.name, o.role, path, std::strcmp(o.argument, "DIR") == 0});
    }
    return files;
}


// What a name stands for: an existing file by its identity (links and other
// names of it included), a new one by the full path it would get.
struct Place {
    bool exists = false;
    bool replaceable = true;  // a regular file or none; devices and pipes are not replaced
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // absolute, with the links of its folders resolved
};

Place PlaceOf(const std::string& name) {
    Place p;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec);
    p.path = ec ? name : full.string();
    struct stat st;
    if (stat(name.c_str(), &st) == 0) {
        p.exists = true;
        p.replaceable = S_ISREG(st.st_mode);
        p.device = st.st_dev;
        p.inode = st.st_ino;
    }
    return p;
}

bool SameFile(const Place& a, const Place& b) {
    if (a.exists != b.exists) return false;
    return a.exists ? a.device == b.device && a.inode == b.inode : a.path == b.path;
}

// Whether place lies inside folder (at any depth).
bool Inside(const Place& place, const std::string& folder) {
    if (folder.empty()) return false;
    std::string root = PlaceOf(folder).path;
    if (root.empty()) return false;
    if (root.back() != '/') root.push_back('/');
    return place.path.compare(0, root.size(), root) == 0;
}

struct Named {
    std::string option;
    std::string value;
    Place place;
};

}  // namespace

// Made on first use, so it never depends on the order in which the
// program's static tables are set up.
const std::vector<RunFileOption>& RunFileOptions() {
    static const std::vector<RunFileOption> files = MakeRunFiles();
    return files;
}

bool CheckRunFiles(const CommandLine& line, std::string& reason) {
    std::vector<Named> inputs, outputs;
    for (const RunFileOption& o : RunFileOptions()) {
        if (!o.path || (line.*o.path).empty() || o.folder) continue;
        Named n{o.option, line.*o.path, PlaceOf(line.*o.path)};
        if (o.role == FileRole::Input && n.place.exists) inputs.push_back(n);
        if (o.role == FileRole::Output) outputs.push_back(n);
    }
    const std::string resources = Osp::Host::GetResourceFolder();
    const std::string data = Osp::Host::GetHomeFolder();
    const std::string player = Osp::Host::GetPlayerHomeFolder();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Named& out = outputs[i];
        if (!out.place.replaceable) continue;
        const std::string named = out.option + " " + out.value;
        for (const Named& in : inputs) {
            if (!SameFile(out.place, in.place)) continue;
            reason = named + ": that is the file of " + in.option + " " + in.value + ", which would be lost";
            return false;
        }
        if (Inside(out.place, resources)) {
            reason = named + ": that is in the resource folder " + resources + ", which the game reads";
            return false;
        }
        for (const std::string& folder : {data, player}) {
            if (!Inside(out.place, folder)) continue;
            reason = named + ": that is in the data folder " + folder + ", whose files the game keeps";
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (!outputs[j].place.replaceable || !SameFile(out.place, outputs[j].place)) continue;
            reason = named + ": that is also the file of " + outputs[j].option + " " + outputs[j].value;
            return false;
        }
    }
    return true;
}
