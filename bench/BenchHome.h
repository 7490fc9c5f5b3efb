// SPDX-License-Identifier: Zlib
// BenchHome.h: a fresh data folder for the game and the store, removed with
// its contents at the end, so that no benchmark reads or writes the player's
// own best score.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/OspHost.h"

namespace tarvik_bench {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    bool Ok() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// "/Home/" in a temporary folder and "/Res/" on the committed art, for the
// lifetime of the object.
class BenchFolders {
public:
    BenchFolders() {
        Osp::Host::SetResourceFolder(TARVIK_TEST_RES);
        Osp::Host::SetHomeFolder(m_home.Path());
    }
    ~BenchFolders() { Osp::Host::SetHomeFolder(""); }
    bool Ok() const { return m_home.Ok(); }
    const std::string& Home() const { return m_home.Path(); }

private:
    TempFolder m_home;
};

}  // namespace tarvik_bench
