// SPDX-License-Identifier: Zlib
// RunFiles.h: every command-line option that takes a value, with the role of
// the file it names (read from the option rows of CommandLine, where each
// option declares it); and the check before a run that no output destroys
// what the run reads or what the game keeps.
//
// An output may not be an input of the run (the script, the replay or the
// file to verify, anything in the resource folder), another output's file,
// or any file in the data folder the run uses or in the player's own data
// folder (the one a run without --home would use), whatever --home says.
// Devices and pipes are written to, never replaced, so they clash with
// nothing (--trace /dev/null twice is fine).
#pragma once

#include <string>
#include <vector>

#include "app/cli/CommandLine.h"

struct RunFileOption {
    const char* option;                 // "--trace"
    FileRole role;
    std::string CommandLine::*path;     // where the parser puts the value; null for None
    bool folder = false;                // the value names a folder (inputs only)
};

// Every option that takes a value, each exactly once, in the order of the
// option rows.
const std::vector<RunFileOption>& RunFileOptions();

// False, with a reason naming the option, its file and what it would
// destroy, when an output of line clashes with anything above. Reads the
// folders from the host's settings, so the resource and data folders must be
// set up first.
bool CheckRunFiles(const CommandLine& line, std::string& reason);
