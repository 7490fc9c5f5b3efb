// SPDX-License-Identifier: Zlib
// The table of the run's files: every option with a value is in it, and every
// output it declares is refused on every file the run reads or keeps. The
// cases are drawn from the table itself, so an option added later is checked
// the moment it is declared, and one left out of the table fails at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "app/cli/CommandLine.h"
#include "app/cli/RunFiles.h"
#include "platform/OspHost.h"
#include "tests/DbTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using namespace tarvik_test;

// Options the help shows with a value: "  --name VALUE".
std::set<std::string> OptionsWithAValue() {
    std::set<std::string> found;
    std::istringstream help(CommandLineHelp());
    for (std::string line; std::getline(help, line);) {
        if (line.compare(0, 4, "  --") != 0) continue;
        const std::size_t end = line.find_first_of(" =", 2);
        if (end == std::string::npos || end + 1 >= line.size()) continue;
        if (std::isupper(static_cast<unsigned char>(line[end + 1]))) found.insert(line.substr(2, end - 2));
    }
    return found;
}

TEST(RunFiles, EveryOptionWithAValueIsDeclaredOnce) {
    std::set<std::string> declared;
    for (const RunFileOption& o : RunFileOptions()) {
        EXPECT_TRUE(declared.insert(o.option).second) << o.option << " twice";
        EXPECT_EQ(o.path == nullptr, o.role == FileRole::None) << o.option;
    }
    const std::set<std::string> shown = OptionsWithAValue();
    ASSERT_FALSE(shown.empty());
    for (const std::string& option : shown) EXPECT_EQ(declared.count(option), 1u) << option << " is not in the table";
    for (const std::string& option : declared) EXPECT_EQ(shown.count(option), 1u) << option << " is not an option";
}

// Every declared output, pointed at each thing it must not destroy.
class RunFilesCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteFileBytes(m_files.File("input.txt"), "5 press 1 1\n"));
        ASSERT_TRUE(WriteFileBytes(m_res.File("ball.png"), "art"));
        ASSERT_TRUE(WriteFileBytes(m_home.File("Tarvik.Db"), "kept"));
        Osp::Host::SetResourceFolder(m_res.Path());
        Osp::Host::SetHomeFolder(m_home.Path());
        Osp::Host::SetFolderSources({"", "TARVIK_TEST_PLAYER_HOME", "", "tarvik"});
        setenv("TARVIK_TEST_PLAYER_HOME", m_player.Path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TARVIK_TEST_PLAYER_HOME");
        Osp::Host::SetFolderSources({});
        Osp::Host::SetResourceFolder("");
        Osp::Host::SetHomeFolder("");
    }
    void ExpectRefused(const CommandLine& line, const std::string& option, const std::string& file,
                       const std::string& because) {
        std::string reason;
        EXPECT_FALSE(CheckRunFiles(line, reason)) << option << " " << file;
        EXPECT_NE(reason.find(option + " " + file + ": "), std::string::npos) << reason;
        EXPECT_NE(reason.find(because), std::string::npos) << reason;
    }

    TempDir m_files, m_res, m_home, m_player;
};

TEST_F(RunFilesCheck, EveryOutputIsRefusedOnWhatTheRunReadsOrKeeps) {
    for (const RunFileOption& out : RunFileOptions()) {
        if (out.role != FileRole::Output) continue;
        SCOPED_TRACE(out.option);
        // Each input that names a file.
        for (const RunFileOption& in : RunFileOptions()) {
            if (in.role != FileRole::Input || in.folder) continue;
            CommandLine line;
            line.*in.path = m_files.File("input.txt");
            line.*out.path = m_files.File("input.txt");
            ExpectRefused(line, out.option, m_files.File("input.txt"),
                          std::string("the file of ") + in.option + " " + m_files.File("input.txt"));
        }
        // The resource folder, the data folder in use and the player's own.
        const struct {
            std::string file;
            std::string because;
        } kept[] = {{m_res.File("ball.png"), "in the resource folder"},
                    {m_res.File("new.png"), "in the resource folder"},
                    {m_home.File("Tarvik.Db"), "in the data folder"},
                    {m_home.File("anything"), "in the data folder"},
                    {m_player.File("Tarvik.Db"), "in the data folder " + m_player.Path()}};
        for (const auto& k : kept) {
            CommandLine line;
            line.*out.path = k.file;
            ExpectRefused(line, out.option, k.file, k.because);
        }
        // Every other output on the same file, existing or new.
        for (const RunFileOption& other : RunFileOptions()) {
            if (other.role != FileRole::Output || other.option == out.option) continue;
            for (const std::string& file : {m_files.File("input.txt"), m_files.File("new.out")}) {
                CommandLine line;
                line.*out.path = file;
                line.*other.path = file;
                std::string reason;
                EXPECT_FALSE(CheckRunFiles(line, reason)) << other.option << " " << file;
                EXPECT_NE(reason.find("that is also the file of"), std::string::npos) << reason;
            }
        }
        // A file of its own, or a device, is fine.
        for (const std::string& file : {m_files.File("fine.out"), std::string("/dev/null")}) {
            CommandLine line;
            line.*out.path = file;
            line.input = file == "/dev/null" ? std::string() : m_files.File("input.txt");
            std::string reason;
            EXPECT_TRUE(CheckRunFiles(line, reason)) << reason;
        }
    }
}

// A replay named as best, last or a number is no file, and names that only
// look alike (another folder, a link's target) are told apart by identity.
TEST_F(RunFilesCheck, NamesAreComparedByTheFileTheyReach) {
    CommandLine line;
    line.replay = "best";
    line.screenshot = m_files.File("best");
    std::string reason;
    EXPECT_TRUE(CheckRunFiles(line, reason)) << reason;

    ASSERT_EQ(symlink(m_files.File("input.txt").c_str(), m_files.File("link.txt").c_str()), 0);
    CommandLine linked;
    linked.input = m_files.File("input.txt");
    linked.trace = m_files.File("link.txt");
    ExpectRefused(linked, "--trace", m_files.File("link.txt"), "the file of --input");
    CommandLine dotted;
    dotted.trace = m_home.Path() + "/../" + std::filesystem::path(m_home.Path()).filename().string() + "/x";
    ExpectRefused(dotted, "--trace", dotted.trace, "in the data folder");
}

}  // namespace
