// SPDX-License-Identifier: Zlib
// The two file roots, and the clock and silent switch of the system area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "tests/TestSupport.h"

using Osp::Base::String;
using Osp::Host::ResolvePath;

namespace {

// The two roots get separate folders, so a path resolved against the wrong one shows up as a
// different host path.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Osp::Host::SetResourceFolder(m_res.Path());
        Osp::Host::SetHomeFolder(m_home.Path());
    }
    // The folders and environment variables belong to the whole process. Clearing them here, which
    // gtest does after a failed test too, keeps them from steering later tests.
    void TearDown() override {
        Osp::Host::SetResourceFolder("");
        Osp::Host::SetHomeFolder("");
        unsetenv("TARVIK_RES");
        unsetenv("TARVIK_HOME");
        Osp::Host::SetFolderSources({});
    }

    tarvik_test::TempDir m_res;
    tarvik_test::TempDir m_home;
};

TEST_F(PathsTest, RootsMapIntoTheirFolders) {
    const struct {
        const char* path;
        bool home;
        const char* name;
    } cases[] = {
        {"/Res/ball.png", false, "ball.png"},
        {"/Res/sub/ball.png", false, "sub/ball.png"},
        {"/Res/.hidden", false, ".hidden"},
        {"/Res/a..b", false, "a..b"},
        {"/Home/Tarvik.Db", true, "Tarvik.Db"},
    };
    // The root is replaced by its folder and the rest is kept as it stands. Dots inside a longer
    // name are allowed: "/Res/a..b" becomes the folder plus "/a..b".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string host;
        ASSERT_TRUE(ResolvePath(String(c.path), host));
        EXPECT_EQ(host, (c.home ? m_home : m_res).Path() + "/" + c.name);
    }
}

TEST_F(PathsTest, NamesThatWouldLeaveTheirFolderAndOtherRootsAreRefused) {
    // Refusal goes by whole segments: "..", "." and empty ones fail, even where the path would end
    // up inside the folder again. The root must match in case and be followed by a name, so
    // "/res/ball.png" and "/Res/" both fail.
    const char* refused[] = {
        "/Res/../secret",   "/Res/a/../../x", "/Res/..",      "/Home/..",     "/Home/../Tarvik.Db",
        "/Res/./ball.png",  "/Res/.",         "/Res//ball.png", "/Res/sub/",  "/Res/",
        "/Home/",           "/Res",           "/res/ball.png",  "Res/ball.png", "/Other/ball.png",
        "/etc/passwd",      "",               "ball.png",
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        // A marker value shows that a refusal leaves the output string alone.
        std::string host = "untouched";
        EXPECT_FALSE(ResolvePath(String(path), host));
        EXPECT_EQ(host, "untouched");
    }
}

TEST_F(PathsTest, ResolvingOpensAndCreatesNothing) {
    std::string host;
    ASSERT_TRUE(ResolvePath(String("/Home/new.db"), host));
    EXPECT_FALSE(std::filesystem::exists(host));
    // Also catches a file made under some name other than the resolved one.
    EXPECT_TRUE(std::filesystem::is_empty(m_home.Path()));
}

TEST_F(PathsTest, ExplicitFolderOverridesTheEnvironmentAndEmptyDropsIt) {
    tarvik_test::TempDir envRes, envHome;
    // The first two entries name the variables to read. SetUp has already set explicit folders, so
    // both sources compete in the first half of the test.
    Osp::Host::SetFolderSources({"TARVIK_RES", "TARVIK_HOME", "", ""});
    setenv("TARVIK_RES", envRes.Path().c_str(), 1);
    setenv("TARVIK_HOME", envHome.Path().c_str(), 1);

    std::string host;
    ASSERT_TRUE(ResolvePath(String("/Res/a.png"), host));
    EXPECT_EQ(host, m_res.Path() + "/a.png");
    ASSERT_TRUE(ResolvePath(String("/Home/b.db"), host));
    EXPECT_EQ(host, m_home.Path() + "/b.db");

    // With the explicit folders dropped, the variables take effect without the sources being set
    // again.
    Osp::Host::SetResourceFolder("");
    Osp::Host::SetHomeFolder("");
    ASSERT_TRUE(ResolvePath(String("/Res/a.png"), host));
    EXPECT_EQ(host, envRes.Path() + "/a.png");
    ASSERT_TRUE(ResolvePath(String("/Home/b.db"), host));
    EXPECT_EQ(host, envHome.Path() + "/b.db");
    EXPECT_EQ(Osp::Host::GetHomeFolder(), envHome.Path() + "/");
}

TEST(Clock, VirtualClockMovesOnlyWhenAdvanced) {
    // Starts at a value the clock is not set to, so the first read must really write its result.
    long long ticks = -1;
    Osp::Host::UseVirtualClock(1000);
    EXPECT_TRUE(Osp::Host::IsVirtualClock());
    EXPECT_EQ(Osp::System::SystemTime::GetTicks(ticks), Osp::Base::E_SUCCESS);
    EXPECT_EQ(ticks, 1000);
    Osp::System::SystemTime::GetTicks(ticks);
    EXPECT_EQ(ticks, 1000);
    Osp::Host::AdvanceVirtualClock(34);
    Osp::Host::AdvanceVirtualClock(0);
    Osp::System::SystemTime::GetTicks(ticks);
    EXPECT_EQ(ticks, 1034);
    // Past 32 bits: the clock is 64-bit milliseconds.
    Osp::Host::UseVirtualClock(0);
    // Cut to 32 bits, this would read back as 705,032,704.
    Osp::Host::AdvanceVirtualClock(5'000'000'000LL);
    Osp::System::SystemTime::GetTicks(ticks);
    EXPECT_EQ(ticks, 5'000'000'000LL);

    // The clock mode is shared by the process, so the real clock is put back for later tests.
    Osp::Host::UseRealClock();
    EXPECT_FALSE(Osp::Host::IsVirtualClock());
    long long first = 0, second = 0;
    Osp::System::SystemTime::GetTicks(first);
    Osp::System::SystemTime::GetTicks(second);
    // Two quick reads may fall in the same millisecond, so equal values pass.
    EXPECT_GE(second, first);
}

TEST(SilentMode, OnlyTheSilentModeKeyIsKnown) {
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent);
        Osp::Host::SetSilentMode(silent);
        // Starts as the opposite of the expected answer, so a call that reports success without
        // writing fails.
        bool value = !silent;
        EXPECT_EQ(Osp::System::SettingInfo::GetValue(String(L"SilentMode"), value), Osp::Base::E_SUCCESS);
        EXPECT_EQ(value, silent);
        bool untouched = true;
        // Keys are case-sensitive. In the pass where silent is false, a wrong match would
        // overwrite the true held here.
        EXPECT_EQ(Osp::System::SettingInfo::GetValue(String(L"silentmode"), untouched),
                  Osp::Base::E_OBJ_NOT_FOUND);
        EXPECT_TRUE(untouched);
    }
}

}  // namespace

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the change below, since setenv may invalidate the pointer
        // from getenv. m_had tells a variable that was unset from one set to an empty string, so
        // the destructor can restore either state.
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (m_had) setenv(m_name, m_old.c_str(), 1);
        else unsetenv(m_name);
    }

private:
    // The pointer alone is kept, so the name must outlive the object; the string literals used
    // below do.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(BaseDirectories, EmptyOrRelativeVariablesCountAsUnset) {
    tarvik_test::TempDir data, home;
    const std::string dataPath = data.Path(), homePath = home.Path();
    // A null pointer means the variable is unset and "" means it is set but empty. The other
    // pointers refer into dataPath and homePath, which must outlive the table.
    const struct {
        const char* xdg;
        const char* home;
        std::string expected;  // "" for no folder at all
    } cases[] = {
        {dataPath.c_str(), homePath.c_str(), dataPath + "/tarvik/"},
        {"", homePath.c_str(), homePath + "/.local/share/tarvik/"},
        {"relative/data", homePath.c_str(), homePath + "/.local/share/tarvik/"},
        {nullptr, homePath.c_str(), homePath + "/.local/share/tarvik/"},
        {"", "", ""},
        {nullptr, "relative-home", ""},
        {nullptr, nullptr, ""},
    };
    const std::filesystem::path here = std::filesystem::current_path();
    tarvik_test::TempDir cwd;
    // Working from an empty folder makes a relative value visible: "relative/data" used as it
    // stands would create something here.
    std::filesystem::current_path(cwd.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" +
                     (c.home ? c.home : "(unset)"));
        // Both variables hold until the end of this round and are then restored, so no case sees
        // the values of the one before.
        ScopedVariable xdg("XDG_DATA_HOME", c.xdg), homeVar("HOME", c.home);
        Osp::Host::SetFolderSources({"", "", "", "tarvik"});
        EXPECT_EQ(Osp::Host::GetHomeFolder(), c.expected);
        EXPECT_EQ(Osp::Host::GetPlayerHomeFolder(), c.expected);
        if (c.expected.empty()) {
            EXPECT_NE(Osp::Host::GetHomeFolderProblem().find("HOME"), std::string::npos);
        } else {
            // Unlike ResolvePath, which creates nothing, the calls above must leave the folder
            // existing on disk.
            EXPECT_TRUE(std::filesystem::is_directory(c.expected));
            EXPECT_EQ(Osp::Host::GetHomeFolderProblem(), "");
        }
        // Nothing is ever made under the current folder or at the root.
        EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
        // An empty variable joined without a check would give this path: "" + "/tarvik".
        EXPECT_FALSE(std::filesystem::exists("/tarvik"));
    }
    // The old working folder returns before cwd is destroyed. The checks in the loop are EXPECTs,
    // which do not return, so a failed one still reaches this line.
    std::filesystem::current_path(here);
    Osp::Host::SetFolderSources({});
}

}  // namespace
