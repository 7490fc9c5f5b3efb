// SPDX-License-Identifier: Zlib
// CommandLine.h: the desktop command line of the game, read before the
// application starts. Every option is listed by CommandLineHelp.
#pragma once

#include <string>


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
    std::string exportWhich;    // --export-replay WHICH FILE
    std::string exportFile;
    std::string verify;         // FILE
    std::string frameLog;
    std::string scale;  // window only: "integer" or "fill"; empty: the kept mode
};

// Accepts `--name value` and `--name=value`; a later option overrides an
// earlier one. On a mistake (unknown option, missing value, number out of
// range, an option that needs --headless or a window): false, and error says
// which and what was expected.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

// The --help text: every option, the frame timing of headless runs and the
// exit codes.
std::string CommandLineHelp();

