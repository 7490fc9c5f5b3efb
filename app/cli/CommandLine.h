// SPDX-License-Identifier: Zlib
// CommandLine.h: the desktop command line of the game, read before the
// application starts. Every option is one row of a table (name, argument,
// where its value goes, the role of the file it names, its help text); the
// parser, --help and the check of outputs against inputs are made from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool silent = false;
    bool autoplay = false;   // headless only, not with input
    bool cues = false;       // headless: draw the reward cues too
    int frames = 0;  // 0: not given
    bool hasSeed = false;
    unsigned int seed = 0;
    std::string input;       // headless only
    std::string record;      // window only
    std::string screenshot;
    std::string trace;
    std::string resFolder;
    std::string homeFolder;
    // The history's commands (see Commands.h); each runs alone.
    bool stats = false;
    bool json = false;          // with --stats
    bool daily = false;
    std::string replay;         // best, last, N or FILE: watch it in a window
    std::string replayName;     // with --replay: whose game it is
    std::string exportWhich;    // --export-replay WHICH FILE
    std::string exportFile;
    std::string verify;         // FILE
    std::string frameLog;
    std::string scale;  // window only: "integer" or "fill"; empty: the kept mode
    // The online board (app/board/): nothing is sent without --server.
    std::string server;      // URL, or "off"
    std::string boardName;   // --name
    bool newPlayer = false;  // --new-player
};

// What an option's value is to the files of the run: nothing, something read,
// or something written (which must not be one of the inputs or kept data).
enum class FileRole { None, Input, Output };

enum class OptionKind {
    Flag,    // no value: sets `flag`
    Text,    // one non-empty value into `text`
    Frames,  // a frame number into `number`
    Seed,    // a seed into `seed`; sets `flag` (hasSeed)
    Pair,    // two values: `text`, then `second` (the file)
};

struct CommandLineOption {
    const char* name;      // "--trace"
    const char* alias;     // "-h", or null
    const char* argument;  // "FILE", "WHICH FILE"; null for a flag
    OptionKind kind;
    bool CommandLine::*flag;
    std::string CommandLine::*text;
    std::string CommandLine::*second;
    int CommandLine::*number;
    unsigned int CommandLine::*seed;
    FileRole role;  // of the value, or of the second value for a pair
    const char* help;
};

// Every option, in the order --help lists them.
const CommandLineOption* CommandLineOptions(std::size_t& count);

// The files a parsed line names, by role, each with the option that names it.
struct NamedPath {
    std::string option;
    std::string path;
};
std::vector<NamedPath> CommandLineFiles(const CommandLine& line, FileRole role);

// Accepts `--name value` and `--name=value`; a later option overrides an
// earlier one; `--` ends the options (the game takes no other arguments).
// On a mistake (unknown option, missing value, number out of range, an
// option that needs --headless or a window): false, and error says which
// and what was expected.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

// The --help text. Its sections Options:, Keys:, Files: and Exit status: list
// one entry a line: two spaces, the entry's name, two or more spaces, the
// description; a description's further lines are indented by more than six.
std::string CommandLineHelp();
// The --version text: the version, the copyright and the licence.
std::string CommandLineVersion(const char* version);
