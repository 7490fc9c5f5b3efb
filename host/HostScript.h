// SPDX-License-Identifier: Zlib
// HostScript.h: the input script of a headless run, and the record a window
// run writes in the same format.
//
// One event per line: `FRAME press X Y`, `FRAME move X Y`, `FRAME release X Y`,
// `FRAME key up|down`, `FRAME background`, `FRAME foreground`,
// `FRAME silent on|off`. FRAME (1 .. kMaxScriptFrame) is the number of the
// frame the event comes before; frames never decrease down the file, and
// events of one frame keep their file order. X is 0 .. 399, Y 0 .. 239.
// Text from `#` to the end of a line is a comment, and a comment line
// `# seed N` names the seed the run was made with. Background and foreground
// alternate, starting with background, and no touch or key comes while in the
// background: a script that breaks a rule is refused as a whole.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace Osp {
namespace Host {

constexpr int kMaxScriptFrame = 10000000;

enum class InputKind { Press, Move, Release, KeyUp, KeyDown, Background, Foreground, SilentOn, SilentOff };

struct InputEvent {
    int frame = 1;
    InputKind kind = InputKind::Press;
    int x = 0;  // touches only
    int y = 0;
};

struct Script {
    std::vector<InputEvent> events;  // in delivery order
    bool hasSeed = false;
    unsigned int seed = 0;
};

// Reads a whole script. On the first bad line: false, error = "line N: what
// was expected", and script left empty, so nothing of it is ever replayed.
bool ParseScript(std::istream& in, Script& script, std::string& error);
// As ParseScript, from a file; error also names a file that cannot be read.
bool LoadScript(const std::string& path, Script& script, std::string& error);

// Plain decimal digits only (no sign, no spaces) making a number within
// lo .. hi; false (value untouched) otherwise.
bool ParseDecimal(const std::string& text, long long lo, long long hi, long long& value);

// The script line for an event (no line break).
std::string FormatInputEvent(const InputEvent& event);

}  // namespace Host
}  // namespace Osp
