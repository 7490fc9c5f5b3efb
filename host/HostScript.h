// SPDX-License-Identifier: Zlib
// HostScript.h: the input script of a headless run, and the record a window
// run writes in the same format.
//
// One event per line: `FRAME press X Y`, `FRAME move X Y`, `FRAME release X Y`,
// `FRAME key up|down|ok`, `FRAME background`, `FRAME foreground`,
// `FRAME silent on|off`. FRAME (1 .. kMaxScriptFrame) is the number of the
// frame the event comes before; frames never decrease down the file, and
// events of one frame keep their file order. X is 0 .. 399, Y 0 .. 239.
// Text from `#` to the end of a line is a comment, and a comment line
// `# seed N` names the seed the run was made with. Background and foreground
// alternate, starting with background, and no touch or key comes while in the
// background: a script that breaks a rule is refused as a whole.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace Osp {
namespace Host {

constexpr int kMaxScriptFrame = 10000000;
// A script file is at most 64 MiB, and a line at most 4096 bytes: no
// recorded game comes near, and a file without end (a device, a runaway
// pipe) is refused instead of filling the memory.
constexpr std::size_t kMaxScriptBytes = std::size_t(64) << 20;
constexpr std::size_t kMaxScriptLineBytes = 4096;
// Outside text in a message shows at most this many characters.
constexpr std::size_t kMaxQuotedChars = 80;

// The values are kept in the player's history as they are: new kinds go last.
// Kept games store a kind as its number: new kinds go at the end.
enum class InputKind { Press, Move, Release, KeyUp, KeyDown, Background, Foreground, SilentOn, SilentOff, KeyOk, KeyClear };
constexpr int kInputKindCount = static_cast<int>(InputKind::KeyClear) + 1;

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
// As ParseScript, from a file; error also says why a file cannot be read
// (strerror), and refuses a folder, a device or other file that is neither
// a regular one nor a pipe, and one longer than kMaxScriptBytes.
// text, when given, receives the file's text (for comment lines of its own).
bool LoadScript(const std::string& path, Script& script, std::string& error, std::string* text = nullptr);

// Outside text (a word of a script, a path) fit for a message: in single
// quotes, control bytes and backslashes as \xNN, cut after
// kMaxQuotedChars characters with the full length said.
std::string QuoteOutside(const std::string& text);

// Plain decimal digits only (no sign, no spaces) making a number within
// lo .. hi; false (value untouched) otherwise.
bool ParseDecimal(const std::string& text, long long lo, long long hi, long long& value);

// The script line for an event (no line break).
std::string FormatInputEvent(const InputEvent& event);

}  // namespace Host
}  // namespace Osp
