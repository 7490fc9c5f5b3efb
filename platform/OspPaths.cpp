// SPDX-License-Identifier: Zlib
// OspPaths.cpp: the "/Res/" and "/Home/" roots on the host file system.
#include "OspHost.h"

#include <SDL.h>

#include <cstdlib>
#include <sys/stat.h>

namespace Osp {
namespace Host {
namespace {

FolderSources g_sources;
std::string g_resFolder;   // explicit settings; empty when not set
std::string g_homeFolder;
std::string g_prefFolder;  // SDL's preference path, asked for once: asking creates it
bool g_prefResolved = false;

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

}  // namespace

void SetFolderSources(const FolderSources& sources) {
    g_sources = sources;
    g_prefResolved = false;
    g_prefFolder.clear();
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
        if (char* pref = SDL_GetPrefPath("", g_sources.applicationName.c_str())) {
            g_prefFolder = WithSlash(pref);
            SDL_free(pref);
        }
    }
    return g_prefFolder;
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
