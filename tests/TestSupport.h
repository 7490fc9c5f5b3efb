// SPDX-License-Identifier: Zlib
// TestSupport.h: small fixtures shared by the test programs: a temporary
// folder, the committed art as the resource folder, a frame canvas.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/OspGraphics.h"
#include "platform/OspHost.h"

namespace tarvik_test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-test-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        if (made) m_path = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points "/Res/" at the committed art in the source tree.
inline void UseCommittedResources() { Osp::Host::SetResourceFolder(TARVIK_TEST_RES); }

// Points "/Home/" at a temporary folder for the fixture's lifetime.
class ScopedHome {
public:
    ScopedHome() { Osp::Host::SetHomeFolder(m_dir.Path()); }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
};

}  // namespace tarvik_test
