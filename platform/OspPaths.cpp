// SPDX-License-Identifier: Zlib
// OspPaths.cpp: the "/Res/" and "/Home/" roots on the host file system.
#include "platform/OspHost.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace Osp {
namespace Host {
namespace {

FolderSources g_sources;
std::string g_resFolder;   // explicit settings; empty when not set
std::string g_homeFolder;
std::string g_prefFolder;  // the XDG data folder, made once on first use
bool g_prefResolved = false;
std::string g_prefProblem;  // why g_prefFolder is empty

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

const char* Variable(const std::string& name) {
    if (name.empty()) return nullptr;
    const char* value = std::getenv(name.c_str());
    return value && *value ? value : nullptr;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name is safe when it is non-empty and no component is "", "." or "..".
bool IsSafeName(const std::string& name) {
    if (name.empty()) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

// The base-directory rules: a variable that is empty or holds a relative
// path counts as unset (SDL's preference path took "" as the root and a
// relative one as under the current folder).
const char* AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

// The XDG data folder of the application, or empty with the reason.
std::string XdgDataFolder(std::string& why) {
    if (g_sources.applicationName.empty()) {
        why = "no application name";
        return std::string();
    }
    if (const char* data = AbsoluteVariable("XDG_DATA_HOME")) return WithSlash(data) + g_sources.applicationName + "/";
    if (const char* home = AbsoluteVariable("HOME"))
        return WithSlash(home) + ".local/share/" + g_sources.applicationName + "/";
    why = "neither XDG_DATA_HOME nor HOME environment is set (to an absolute path)";
    return std::string();
}

// mkdir -p, each new folder private to the user as the rules ask.
bool MakeFolders(const std::string& folder, std::string& why) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!IsFolder(folder)) {
        why = "cannot make " + folder + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

}  // namespace

void SetFolderSources(const FolderSources& sources) {
    g_sources = sources;
    g_prefResolved = false;
    g_prefFolder.clear();
    g_prefProblem.clear();
}

void SetResourceFolder(const std::string& folder) { g_resFolder = WithSlash(folder); }

std::string GetResourceFolder() {
    if (!g_resFolder.empty()) return g_resFolder;
    if (const char* env = Variable(g_sources.resourceVariable)) return WithSlash(env);
    if (char* base = SDL_GetBasePath()) {
        std::string beside = std::string(base) + "res/";
        SDL_free(base);
        if (IsFolder(beside)) return beside;
    }
    return WithSlash(g_sources.installedResources);
}

void SetHomeFolder(const std::string& folder) { g_homeFolder = WithSlash(folder); }

std::string GetHomeFolder() {
    if (!g_homeFolder.empty()) return g_homeFolder;
    if (const char* env = Variable(g_sources.homeVariable)) return WithSlash(env);
    if (!g_prefResolved && !g_sources.applicationName.empty()) {
        g_prefResolved = true;
        const std::string folder = XdgDataFolder(g_prefProblem);
        if (!folder.empty() && MakeFolders(folder, g_prefProblem)) g_prefFolder = folder;
    }
    return g_prefFolder;
}

std::string GetHomeFolderProblem() {
    GetHomeFolder();
    return g_prefProblem;
}

std::string GetPlayerHomeFolder() {
    if (const char* env = Variable(g_sources.homeVariable)) return WithSlash(env);
    std::string why;
    return XdgDataFolder(why);
}

bool ResolvePath(const Osp::Base::String& path, std::string& hostPath) {
    const std::string p = path.ToUtf8();
    std::string folder, name;
    if (p.rfind("/Res/", 0) == 0) {
        folder = GetResourceFolder();
        name = p.substr(5);
    } else if (p.rfind("/Home/", 0) == 0) {
        folder = GetHomeFolder();
        name = p.substr(6);
    } else {
        return false;
    }
    if (folder.empty() || !IsSafeName(name)) return false;
    hostPath = folder + name;
    return true;
}

}  // namespace Host
}  // namespace Osp
