// SPDX-License-Identifier: Zlib
// The command line: what is accepted, what each mistake is told as, the
// help's layout made from the option table and the key table, and the files
// a line names by their role.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "host/HostInputMap.h"

namespace {

// Runs the command line parser in process on made-up argument lists and compares the filled
// struct, the error text and the printed help with what is expected. Lines that should pass or
// fail go through ParseArgs, which puts a program name in front and hands back the parser's
// verdict. The help is checked twice: once by searching its text, and once by splitting it into
// sections with IsContinuation and EntryName and comparing those with the option and key tables.
// The last test turns a parsed line into lists of paths by role.
bool ParseArgs(std::vector<const char*> args, CommandLine& line, std::string& error) {
    // The parser takes an argument vector shaped like main's, where the program's name comes
    // first. The vector is a copy, so the caller's list, such as a row of the table of mistakes,
    // stays as it was.
    args.insert(args.begin(), "tarvik");
    return ParseCommandLine(int(args.size()), args.data(), line, error);
}

TEST(CommandLine, OptionsAreReadInBothSpellings) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseArgs({"--headless", "--seed=0", "--input", "in.txt", "--screenshot=a.png",
                           "--trace", "t.json", "--res", "r", "--home=h", "--silent", "--frames=10000000"},
                          line, error))
        << error;
    EXPECT_TRUE(line.headless);
    EXPECT_TRUE(line.silent);
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.frames, 10000000);
    // Zero is a valid seed, so the value alone could not show that one was given; the flag is
    // checked beside it.
    EXPECT_TRUE(line.hasSeed);
    EXPECT_EQ(line.seed, 0u);
    EXPECT_EQ(line.input, "in.txt");
    EXPECT_EQ(line.screenshot, "a.png");
    EXPECT_EQ(line.trace, "t.json");
    EXPECT_EQ(line.resFolder, "r");
    EXPECT_EQ(line.homeFolder, "h");

    EXPECT_FALSE(line.autoplay);

    // A second line is needed because --autoplay is refused together with --input, which the first
    // line uses.
    CommandLine autoplay;
    ASSERT_TRUE(ParseArgs({"--autoplay", "--headless", "--trace", "t.json", "--screenshot", "a.png", "--seed", "3",
                           "--frames", "400"},
                          autoplay, error))
        << error;
    EXPECT_TRUE(autoplay.autoplay);

    // --record is refused with --headless, so it gets a line of its own. The seed here is the
    // largest 32-bit unsigned value; one more is refused in the table of mistakes below.
    CommandLine window;
    ASSERT_TRUE(ParseArgs({"--record", "rec.txt", "--seed", "4294967295"}, window, error)) << error;
    EXPECT_FALSE(window.headless);
    EXPECT_EQ(window.record, "rec.txt");
    EXPECT_EQ(window.seed, 4294967295u);
}

// Each row pairs the arguments with the whole message, compared for equality, so changing a
// message's wording means changing its row too. The number rows sit just outside the limits:
// frames 0 and 10000001, seed -1 and 4294967296.
TEST(CommandLine, MistakesAreToldPlainly) {
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"-x"}, "unknown option '-x'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--frames"}, "option '--frames' needs a value"},
        {{"--trace"}, "option '--trace' needs a value"},
        {{"--trace="}, "option '--trace' needs a non-empty value"},
        {{"--frames", "0"}, "--frames must be a whole number from 1 to 10000000, got '0'"},
        {{"--frames=10000001"}, "--frames must be a whole number from 1 to 10000000, got '10000001'"},
        {{"--frames", "ten"}, "--frames must be a whole number from 1 to 10000000, got 'ten'"},
        {{"--seed", "4294967296"}, "--seed must be a whole number from 0 to 4294967295, got '4294967296'"},
        {{"--seed", "-1"}, "--seed must be a whole number from 0 to 4294967295, got '-1'"},
        {{"--headless=yes"}, "option '--headless' takes no value"},
        {{"--input", "in.txt"}, "--input replays a script only with --headless"},
        {{"--headless", "--record", "r.txt"},
         "--record writes what a player does in a window; it cannot be used with --headless"},
        {{"--headless", "--autoplay", "--input", "in.txt"}, "--autoplay lets the bot play; it cannot be used with --input"},
        {{"--autoplay"}, "--autoplay plays a headless run only; add --headless"},
        {{"--autoplay=1"}, "option '--autoplay' takes no value"},
        {{"--replay-name", "Ann"}, "--replay-name names the player of a --replay"},
        {{"--headless", "--name", "Ann", "--input", "in.txt"},
         "--name is the name on the board; a headless run uses it only with --server"},
        {{"--headless", "--server", "http://127.0.0.1:8030"},
         "--headless --server plays an --input script on the board's run; add --input FILE"},
        {{"--server", "http://127.0.0.1:8030", "--seed", "3"}, "--server plays the seed the board gives; it takes no --seed"},
        {{"--daily", "--headless", "--input", "in.txt"},
         "--daily plays the day's seed in a window (headless only with --server); it takes no --seed, and --input "
         "only with --headless --server"},
        // A repeated option is refused, whichever spelling each time.
        {{"--home", "a", "--home", "b"}, "option '--home' is given twice"},
        {{"--headless", "--trace", "a", "--trace=b"}, "option '--trace' is given twice"},
        {{"--export-replay", "best", "a", "--export-replay", "last", "b"}, "option '--export-replay' is given twice"},
        {{"--headless", "--frames", "3", "--frames=3"}, "option '--frames' is given twice"},
        {{"--headless", "--silent", "--headless"}, "option '--headless' is given twice"},
        {{"-h", "--help"}, "option '--help' is given twice (--help and -h are one option)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        CommandLine line;
        // A fresh string for each row, so a message left by the row before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseArgs(c.args, line, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    CommandLine line;
    std::string error;
    // Asking for help is a successful parse that sets a flag, even after another valid option.
    ASSERT_TRUE(ParseArgs({"--frames", "3", "-h"}, line, error));
    EXPECT_TRUE(line.help);
    const std::string help = CommandLineHelp();
    // A plain search of the whole text, so it also finds TARVIK_SILENT=1, which is not an option.
    // Where an entry stands is left to the layout test.
    for (const char* option : {"--headless", "--frames N", "--seed N", "--input FILE", "--record FILE",
                               "--screenshot FILE", "--trace FILE", "--res DIR", "--home DIR", "--silent",
                               "TARVIK_SILENT=1", "--help", "--autoplay", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(help.find(option), std::string::npos);
    }
}

// A line of six or more spaces and then text.
bool IsContinuation(const std::string& line) {
    // The index of the first non-space equals the number of leading spaces. The npos test matters:
    // a blank line gives npos, a huge number that would pass as six or more.
    const std::size_t text = line.find_first_not_of(' ');
    return text != std::string::npos && text >= 6;
}

// "  NAME  description": two spaces, a name (which may hold single spaces),
// two or more spaces, the description. The parsing is by hand: GCC's
// std::regex warns of itself under the sanitizer build.
bool EntryName(const std::string& line, std::string& name) {
    // The length test comes first so that line[2] exists. A third space means a deeper indent,
    // which is no entry.
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') return false;
    // The search starts after the indent, or the indent itself would be taken for the gap. In "
    // --seed N  text" the single space is passed over, the gap is at 10, and the name is the 8
    // characters from 2.
    const std::size_t gap = line.find("  ", 2);
    if (gap == std::string::npos) return false;
    const std::size_t description = line.find_first_not_of(' ', gap);
    if (description == std::string::npos) return false;
    name = line.substr(2, gap - 2);
    return true;
}

// The help's layout that other tools read: the sections Options:, Keys:,
// Files:, Environment: and Exit status:, each entry "  NAME  description" with further
// lines indented by six or more; every option of the table and every key
// binding is an entry, and nothing else is.
TEST(CommandLine, TheHelpListsEveryOptionAndKeyAsAnEntryOfItsSection) {
    std::map<std::string, std::vector<std::string>> sections;
    std::istringstream in(CommandLineHelp());
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty()) {
            section.clear();
            continue;
        }
        if (line == "Options:" || line == "Keys:" || line == "Files:" || line == "Environment:" ||
            line == "Exit status:") {
            EXPECT_EQ(sections.count(line), 0u) << "a second " << line;
            section = line;
            // Indexing creates the section even if no entry follows, so a repeated heading is
            // noticed by the count above.
            sections[section];
            continue;
        }
        EXPECT_LE(line.size(), 80u) << line;
        // Text outside the sections is held to the line length only.
        if (section.empty()) continue;
        std::string name;
        if (IsContinuation(line)) {
            EXPECT_FALSE(sections[section].empty()) << "a continuation before the first entry: " << line;
        } else if (EntryName(line, name)) {
            sections[section].push_back(name);
        } else {
            ADD_FAILURE() << section << " has a line that is neither an entry nor a continuation: '" << line << "'";
        }
    }
    std::vector<std::string> options;
    std::size_t count = 0;
    const CommandLineOption* table = CommandLineOptions(count);
    // The expected entry is spelled as the help prints it: the name, then a space and the argument
    // if there is one, as in "--frames N".
    for (std::size_t i = 0; i < count; ++i)
        options.push_back(std::string(table[i].name) + (table[i].argument ? std::string(" ") + table[i].argument : ""));
    // Comparing whole vectors makes a missing, extra, repeated or reordered entry fail.
    EXPECT_EQ(sections["Options:"], options);
    std::vector<std::string> keys;
    const Osp::Host::KeyBinding* bindings = Osp::Host::KeyTable(count);
    for (std::size_t i = 0; i < count; ++i) keys.push_back(bindings[i].name);
    EXPECT_EQ(sections["Keys:"], keys);
    EXPECT_FALSE(sections["Files:"].empty());
    EXPECT_FALSE(sections["Environment:"].empty());
    for (const std::string& code : sections["Exit status:"])
        EXPECT_TRUE(!code.empty() && code.find_first_not_of("0123456789") == std::string::npos) << code;
    // The size is checked before the third entry is read; a missing section gives an empty string,
    // which fails here.
    EXPECT_EQ(sections["Exit status:"].size() >= 3 ? sections["Exit status:"][2] : "", "2");
}

// Every option is found by its own name, and the files a line names come
// back by role: the outputs the run must check, the inputs it reads.
TEST(CommandLine, EachOptionsValueLandsInItsFieldAndFilesComeBackByRole) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseArgs({"--headless", "--trace", "t", "--screenshot", "s", "--frame-log", "f", "--input", "i",
                           "--res", "r", "--home", "h", "--", },
                          line, error))
        << error;
    // Joins the paths into one string, so a single comparison covers their options, values, number
    // and order.
    auto names = [](const std::vector<NamedPath>& files) {
        std::string out;
        for (const NamedPath& f : files) out += f.option + "=" + f.path + " ";
        return out;
    };
    EXPECT_EQ(names(CommandLineFiles(line, FileRole::Output)), "--trace=t --screenshot=s --frame-log=f ");
    EXPECT_EQ(names(CommandLineFiles(line, FileRole::Input)), "--input=i --res=r ");
    // The home folder is neither an input nor an output, yet it is still returned under its own
    // role.
    EXPECT_EQ(names(CommandLineFiles(line, FileRole::None)), "--home=h ");

    CommandLine exported;
    ASSERT_TRUE(ParseArgs({"--export-replay", "best", "out.replay"}, exported, error)) << error;
    EXPECT_EQ(names(CommandLineFiles(exported, FileRole::Output)), "--export-replay=out.replay ")
        << "the pair's file is the output, not the game it names";

    // The board's daily run, headless.
    CommandLine daily;
    ASSERT_TRUE(ParseArgs({"--daily", "--headless", "--server", "http://127.0.0.1:1", "--input", "i", "--name", "Ann"},
                          daily, error))
        << error;
    EXPECT_EQ(daily.server, "http://127.0.0.1:1");
    EXPECT_EQ(daily.boardName, "Ann");

    CommandLine ended;
    // After the bare -- even --frames counts as a plain argument, so the message is the one for an
    // unexpected argument.
    EXPECT_FALSE(ParseArgs({"--headless", "--", "--frames", "3"}, ended, error));
    EXPECT_EQ(error, "unexpected argument '--frames'") << "-- ends the options";
}

}  // namespace
