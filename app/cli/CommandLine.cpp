// SPDX-License-Identifier: Zlib
// CommandLine.cpp: the option table, the parser and the help made from it.
#include "app/cli/CommandLine.h"

#include <cstring>
#include <iterator>

#include "host/HostInputMap.h"
#include "host/HostScript.h"
#include "sound/AudioPlay.h"

namespace {

using CL = CommandLine;
// The largest value a 32-bit unsigned int holds, 2^32 - 1. StoreValue refuses anything higher, so
// its cast of the parsed number to unsigned int loses nothing.
constexpr unsigned long long kHighestSeed = 4294967295ULL;

// Rows are filled by position: name, alias, argument, kind, then the member pointers flag, text,
// second, number and seed, then role and help. A row sets just the pointers its kind uses and
// leaves the rest null, and the parser writes through them without testing, so kind and pointers
// must agree.
constexpr CommandLineOption Flag(const char* name, bool CL::*flag, const char* help, const char* alias = nullptr) {
    return {name, alias, nullptr, OptionKind::Flag, flag, nullptr, nullptr, nullptr, nullptr, FileRole::None, help};
}
// The role decides whether CommandLineFiles reports the value as a path. An option whose value is
// a word, a name or a URL passes FileRole::None and stays out of those lists.
constexpr CommandLineOption Text(const char* name, const char* argument, std::string CL::*text, FileRole role,
                                 const char* help) {
    return {name, nullptr, argument, OptionKind::Text, nullptr, text, nullptr, nullptr, nullptr, role, help};
}

// @ROLES@ in a help text stands for the sound effects' names.
const CommandLineOption kOptions[] = {
    Flag("--headless", &CL::headless, "run without a window and without sound, on a virtual clock"),
    {"--frames", nullptr, "N", OptionKind::Frames, nullptr, nullptr, nullptr, &CL::frames, nullptr, FileRole::None,
     "stop after frame N (1 to 10000000); otherwise a window runs until it is closed and a headless run stops "
     "after the last frame its --input script names (frame 1 without a script)"},
    {"--seed", nullptr, "N", OptionKind::Seed, &CL::hasSeed, nullptr, nullptr, nullptr, &CL::seed, FileRole::None,
     "seed the random generator with N (0 to 4294967295)"},
    Text("--input", "FILE", &CL::input, FileRole::Input,
         "headless: replay the input script FILE (format under Script lines)"),
    Flag("--autoplay", &CL::autoplay,
         "headless: the demo bot plays the game from the first frame, as a player would (not with --input)"),
    Flag("--cues", &CL::cues,
         "headless: draw the reward cues (\"+points\" at the hoop, \"NEW BEST!\"), which a window always shows"),
    Text("--record", "FILE", &CL::record, FileRole::Output,
         "window: write the player's touches and keys to FILE as a script that --headless --input FILE replays"),
    Text("--trace", "FILE", &CL::trace, FileRole::Output,
         "write one JSON object per line for every frame drawn: frame, ticks, state, score, elapsed, "
         "clock_running, x2, x3, the waiting ball (x, y, points), the balls in flight (x, y, vx, vy, serial), the "
         "sounds started in the frame, the volumes and the silent switch; floats with 9 significant digits; "
         "sounds: @ROLES@"),
    Text("--screenshot", "FILE", &CL::screenshot, FileRole::Output,
         "when the run ends, write the last frame drawn as a PNG"),
    Text("--frame-log", "FILE", &CL::frameLog, FileRole::Output,
         "write one line \"FRAME TIME\" for every frame drawn (in a window: shown), TIME the monotonic clock in ms "
         "with three decimals, read right after the frame"),
    Text("--scale", "MODE", &CL::scale, FileRole::None,
         "window: integer (the largest whole scale, crisp, with bars) or fill (the largest picture of the "
         "screen's shape, smoothed only between pixels); kept with the window size"),
    Text("--res", "DIR", &CL::resFolder, FileRole::Input, "read the images and sounds from DIR"),
    // A folder the game both reads and writes: outputs are kept out of it
    // by the check itself.
    Text("--home", "DIR", &CL::homeFolder, FileRole::None,
         "keep the best score, the court, the volumes, the silent switch, the history and the window size in DIR "
         "(created when missing); a headless run without it (and without TARVIK_HOME) uses a fresh temporary "
         "folder, removed at exit"),
    Flag("--silent", &CL::silent, "start with the silent switch on; so does TARVIK_SILENT=1"),
    Flag("--stats", &CL::stats,
         "print the statistics of the kept games and the best score stored (a table, or JSON with --json)"),
    Flag("--json", &CL::json, "with --stats: print JSON"),
    Flag("--daily", &CL::daily,
         "play today's challenge: a seed from the UTC date, the same spots for everyone that day (only its first "
         "game; DAILY and the date show while it is played); with --server, the board's daily game"),
    Text("--server", "URL", &CL::server, FileRole::None,
         "play on the online board at URL (https://, or http:// on this machine), kept in the data folder; "
         "off turns the board off. Sent: the name you choose and the replay of each game, nothing else. "
         "Headless: take a run, play the --input script on its seed, send it, print the board's answer (exit 0 "
         "when the board took it)"),
    Text("--name", "NAME", &CL::boardName, FileRole::None,
         "the name on the board (1 to 16 letters, digits, spaces, '.', '_', '-'); chosen once, a new one renames "
         "you"),
    Flag("--new-player", &CL::newPlayer,
         "forget the board's name and secret kept in the data folder; the next game on the board asks for a name"),
    Text("--replay", "WHICH", &CL::replay, FileRole::Input,
         "watch a game in a window, at its real pace (space pauses, Esc ends it); WHICH is best, last, a game's "
         "number or a replay FILE"),
    Text("--replay-name", "NAME", &CL::replayName, FileRole::None,
         "with --replay: the player's name, shown beside REPLAY (the online board's replays)"),
    {"--export-replay", nullptr, "WHICH FILE", OptionKind::Pair, nullptr, &CL::exportWhich, &CL::exportFile,
     nullptr, nullptr, FileRole::Output,
     "write a kept game (best, last or its number) to FILE as a replay: a header and the input script"},
    Text("--verify", "FILE", &CL::verify, FileRole::Input,
         "replay FILE headless, print the score it reaches; exit 0 only when it matches the claim, its digest, a "
         "version it replays and (daily) the day the game started and its seed; 1 names the check that failed, 2 "
         "an invalid file or impossible claim"),
    Flag("--help", &CL::help, "show this help and exit (also -h)", "-h"),
    Flag("--version", &CL::version, "print the version, the copyright and the licence, and exit"),
};

// Matches the whole name or the alias, so a shortened form such as "--head" is not found. Null
// means no such option. The result points into kOptions, and ParseCommandLine subtracts the start
// of the table from it to get the row's index.
const CommandLineOption* FindOption(const std::string& name) {
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle.
    for (const CommandLineOption& o : kOptions)
        if (name == o.name || (o.alias && name == o.alias)) return &o;
    return nullptr;
}

// Handles the kinds that take one value; ParseCommandLine deals with Flag and Pair itself before
// it gets here. The value goes into the field that the row's member pointer names. On failure
// `error` is set and `line` is left as it was.
bool StoreValue(const CommandLineOption& o, const std::string& value, CommandLine& line, std::string& error) {
    long long v = 0;
    switch (o.kind) {
        case OptionKind::Text:
            // An empty string is how CommandLine says that a text option was not given. Without
            // this test "--input=" would pass as if the option were absent, and the checks further
            // down would not notice it.
            if (value.empty()) {
                error = "option '" + std::string(o.name) + "' needs a non-empty value";
                return false;
            }
            line.*o.text = value;
            return true;
        case OptionKind::Frames:
            // The range starts at 1 because CheckCommands reads a `frames` of 0 as not given. The
            // row's help text spells the upper bound out as a literal, so a change of
            // kMaxScriptFrame has to be repeated there.
            if (!Osp::Host::ParseDecimal(value, 1, Osp::Host::kMaxScriptFrame, v)) {
                error = std::string(o.name) + " must be a whole number from 1 to " +
                        std::to_string(Osp::Host::kMaxScriptFrame) + ", got '" + value + "'";
                return false;
            }
            line.*o.number = static_cast<int>(v);
            return true;
        case OptionKind::Seed:
            if (!Osp::Host::ParseDecimal(value, 0, static_cast<long long>(kHighestSeed), v)) {
                error = std::string(o.name) + " must be a whole number from 0 to " + std::to_string(kHighestSeed) +
                        ", got '" + value + "'";
                return false;
            }
            // The flag tells "--seed 0" from no seed at all, since 0 is a valid seed and the
            // number alone could not show the difference.
            line.*o.flag = true;
            line.*o.seed = static_cast<unsigned int>(v);
            return true;
        default: return true;
    }
}

// The history's commands run alone: each with at most --home and --res
// (and --stats with --json); --daily and --replay start a window game.
bool CheckCommands(const CommandLine& l, std::string& error) {
    // Counts how many of the five commands were asked for, a non-empty string standing for a given
    // option. "--stats --daily" makes 2 and is refused; an ordinary game run makes 0.
    const int commands = int(l.stats) + int(!l.verify.empty()) + int(!l.exportWhich.empty()) + int(!l.replay.empty()) +
                         int(l.daily);
    if (commands > 1) {
        error = "--stats, --verify, --export-replay, --replay and --daily each run alone";
        return false;
    }
    if (l.json && !l.stats) {
        error = "--json goes with --stats";
        return false;
    }
    // A replay in its window may still stop at a frame and leave a screenshot.
    const bool shown = l.frames || !l.screenshot.empty();
    // --frames and --screenshot count as options of a game run unless --replay is there: "--replay
    // best --screenshot a.png" passes, "--stats --screenshot a.png" does not. --autoplay needs no
    // mention, because CheckCombinations has already refused it without --headless, which is in
    // the list.
    const bool runOptions =
        l.headless || l.hasSeed || !l.input.empty() || !l.record.empty() || !l.trace.empty() || (shown && l.replay.empty());
    // --daily is counted as a command but is itself a game that may be recorded or traced, so it
    // is let through here and gets its own test below.
    if (commands == 1 && runOptions && !l.daily) {
        error = "--stats, --verify, --export-replay and --replay take no options of a game run";
        return false;
    }
    // "off" is a value of --server that names no board, so the rules for board games must not
    // apply to it: "--server off --seed 5" is accepted.
    const bool board = !l.server.empty() && l.server != "off";
    // "--daily --headless" alone stops here. With a --server URL it gets past this test, and the
    // one for headless board games further down then asks for --input as well.
    if (l.daily && (l.hasSeed || ((!l.input.empty() || l.headless) && !board))) {
        error = "--daily plays the day's seed in a window (headless only with --server); it takes no --seed, and "
                "--input only with --headless --server";
        return false;
    }
    if (!l.replayName.empty() && l.replay.empty()) {
        error = "--replay-name names the player of a --replay";
        return false;
    }
    // "--daily --server URL --seed 5" never gets this far: the --daily test above has already
    // refused the seed with its own message.
    if (board && l.hasSeed) {
        error = "--server plays the seed the board gives; it takes no --seed";
        return false;
    }
    // A window may name its player for the board its data folder keeps.
    if (!l.boardName.empty() && l.headless && !board) {
        error = "--name is the name on the board; a headless run uses it only with --server";
        return false;
    }
    // Nobody is there to play in a headless run, so the script has to supply the game. This also
    // rules out --autoplay on a board: it excludes --input and requires --headless, so with a
    // --server URL it ends up here.
    if (l.headless && board && l.input.empty()) {
        error = "--headless --server plays an --input script on the board's run; add --input FILE";
        return false;
    }
    return true;
}

// Runs once the whole line has been read, so the order in which the options were typed makes no
// difference. The first rule broken sets the message. CheckCommands comes last and builds on the
// tests here, for example that --input implies --headless.
bool CheckCombinations(const CommandLine& parsed, std::string& error) {
    if (!parsed.input.empty() && !parsed.headless) {
        error = "--input replays a script only with --headless";
        return false;
    }
    // Empty means that --scale was not given, which is no mistake; the two words are compared
    // exactly, so "Fill" is refused.
    if (!parsed.scale.empty() && parsed.scale != "integer" && parsed.scale != "fill") {
        error = "--scale must be integer or fill, got '" + parsed.scale + "'";
        return false;
    }
    if (!parsed.scale.empty() && parsed.headless) {
        error = "--scale sizes the picture in a window; it cannot be used with --headless";
        return false;
    }
    if (parsed.autoplay && !parsed.input.empty()) {
        error = "--autoplay lets the bot play; it cannot be used with --input";
        return false;
    }
    if (parsed.autoplay && !parsed.headless) {
        error = "--autoplay plays a headless run only; add --headless";
        return false;
    }
    if (!parsed.record.empty() && parsed.headless) {
        error = "--record writes what a player does in a window; it cannot be used with --headless";
        return false;
    }
    return CheckCommands(parsed, error);
}

// ---- The help --------------------------------------------------------------

constexpr std::size_t kHelpWidth = 79;
// Leaves 79 - 21 = 58 characters a line for the description. A name of up to 17 characters fits in
// front of it, with two spaces before and at least two after.
constexpr std::size_t kDescriptionColumn = 21;

// "  NAME  description", the description wrapped under its own column.
void Entry(std::string& out, const std::string& name, const std::string& text) {
    std::string line = "  " + name;
    // "--seed N" makes a line of 10 characters and is padded with 11 spaces to column 21.
    // "--export-replay WHICH FILE" makes 28, too long for the column, so its description starts
    // two spaces later, at 30, and just the lines after it return to column 21.
    line += line.size() + 2 <= kDescriptionColumn ? std::string(kDescriptionColumn - line.size(), ' ') : "  ";
    const std::string indent(kDescriptionColumn, ' ');
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        // The first line has less room when the name is long, so the room is worked out again for
        // each line. The subtraction is unsigned: a name that fills the width by itself would wrap
        // it to a huge number, and the text would no longer be broken.
        const std::size_t room = kHelpWidth - line.size();
        std::size_t end = text.size();
        if (end - at > room) {
            // The search starts at the character just past the room, because the space it finds is
            // not printed. With a room of 58, a space at offset 58 gives a line of exactly 58
            // characters.
            end = text.rfind(' ', at + room);
            // With no space inside the room, the next word is longer than the line. It is then
            // kept whole and overruns the width up to the following space, or to the end of the
            // text. This also keeps `end` beyond `at`, so that the loop moves on.
            if (end == std::string::npos || end <= at) end = text.find(' ', at + room);
            if (end == std::string::npos) end = text.size();
        }
        line += text.substr(at, end - at);
        out += line + "\n";
        // Steps over the space the line was broken at, so the next line does not begin with it.
        at = end < text.size() ? end + 1 : end;
        line = indent;
        first = false;
    }
    // An empty description never enters the loop, and without this line its name would be missing
    // from the help.
    if (first) out += line + "\n";
}

// Joins the roles with ", " in the order of SOUND_EFFECTS. The help of --trace takes its names
// from here, so a new effect shows up there without an edit.
std::string Roles() {
    std::string roles;
    for (const SoundEffect& effect : SOUND_EFFECTS) roles += std::string(roles.empty() ? "" : ", ") + effect.role;
    return roles;
}

// Pairs of a heading and its description. CommandLineHelp passes them to Entry, which does the
// wrapping, so the texts here carry no line breaks of their own.
const char* const kFiles[][2] = {
    {"$XDG_DATA_HOME/tarvik/Tarvik.Db",
     "the best score and the court, the volumes and the silent switch, and the history of games with their "
     "replays (the data folder is ~/.local/share/tarvik/ when XDG_DATA_HOME is unset; --home or TARVIK_HOME name "
     "another)"},
    {"$XDG_DATA_HOME/tarvik/window-size.txt", "the window's size and scaling mode, kept between runs"},
};

const char* const kEnvironment[][2] = {
    {"TARVIK_RES", "the folder of the images and sounds, as --res"},
    {"TARVIK_HOME", "the folder of the player's data, as --home"},
    {"TARVIK_SILENT", "when 1, start with the silent switch on, as --silent"},
    {"TARVIK_FONT", "the TrueType file to draw the texts with; otherwise fontconfig is asked for DejaVu Sans "
                    "Bold, then any bold sans face, then a plain one"},
    {"XDG_DATA_HOME", "where the player's data folder is made (~/.local/share when unset)"},
    {"SDL_VIDEODRIVER, SDL_AUDIODRIVER", "passed to SDL, which opens the window and the sound device"},
};

const char* const kExitStatus[][2] = {
    {"0", "the run ended normally (--verify: the replay reaches its claim)"},
    {"1", "the game could not run (no display, missing resources), an output or the standard output could not "
          "be written, or --verify found a difference"},
    {"2", "a mistake on the command line or in the script (--verify: an invalid file or an impossible claim)"},
    {"130", "a headless run stopped by SIGINT (143: by SIGTERM), its outputs complete"},
};

// Goes into the help as it stands, without Entry, so its lines must be kept within 79 characters
// by hand. The line break right after the opening parenthesis is part of the text and makes the
// blank line that follows the keys.
const char* const kProse = R"(
Gamepad:
  The left stick or the d-pad moves a pointer, A holds the touch at it, B or
  Start opens (and closes) the pause menu, Back or Y is Tab (statistics), the
  left shoulder steps the volume down and the right shoulder up. Every volume
  change shows a bar for 1.5 s; a crossed-out speaker shows while the silent
  switch is on. Minimising the window or leaving it also pauses the game.

History:
  Every finished game is kept in the data folder, the last 1000 and the best
  one always. --stats, --daily, --replay, --export-replay and --verify read
  them; each runs alone.

Demo:
  After 20 s (589 frames) on the play screen of a game nobody has shot in,
  with no touch or key, the game plays itself under a DEMO mark, headless
  too: a shot every 1.2 to 2.5 s, at most two balls in the air. A demo game
  runs to its time-up, shows it for 4 s, and a fresh demo game starts (so do
  the games of --autoplay). A touch or a volume key ends the demo and starts
  a fresh game; it does nothing else. The demo writes no best score and no
  setting, and never starts in the day's challenge (--daily or DAILY GAME),
  which waits on its spots.

Seeds:
  --seed N is used when given; otherwise the '# seed N' line of the --input
  script; otherwise, when recording, a seed from the clock, written to the
  record as its first line; otherwise the game seeds itself from the clock.

Frames and time in a headless run:
  The game is paced by its frame timer, which expires 100 ms after the start
  (and after every return to the foreground) and 34 ms after each frame. The
  virtual clock starts at 0 ms and jumps to each expiry, so frame 1 is drawn
  at 100 ms, frame 2 at 134 ms, and frame N at 100 + 34 x (N - 1) ms.
  A frame number names a step of the clock rather than a picture: the events
  of frame N are delivered, in file order, once the clock has reached frame N's
  time and before frame N is drawn. 'N background' stops the timer: from frame
  N on nothing is drawn, and the clock still moves on 34 ms per frame number.
  'M foreground' (M >= N) starts the timer again with 100 ms: frame M is not
  drawn, and frame M + 1 is drawn 100 ms after frame M's time. The game is
  thus away for 34 x (M - N) ms: '50 background' and '639 foreground' keep
  it away for 20026 ms.
  In a window, an event is numbered by the frame it arrives before, and the
  frame that follows a return to the foreground skips one number, so a record
  replays headless at the same frames. The game's clock in a window reads the
  same times as headless: each frame's due time on the timer.

Script lines (one event per line; '#' starts a comment):
  FRAME press X Y      FRAME move X Y      FRAME release X Y
  FRAME key up         FRAME key down       FRAME key ok
  FRAME key clear      (the board screen's key, B)
  FRAME background     FRAME foreground
  FRAME silent on      FRAME silent off
  X is 0 to 399 and Y 0 to 239 (screen pixels); frame numbers never decrease;
  background and foreground alternate, starting with background; no touch or
  key comes while in the background. The whole script is checked before the
  first frame: a bad line stops the program with its line number.
)";

}  // namespace

// Hands out the table itself, not a copy: it lasts as long as the program and is not the caller's
// to free. `count` is set to the number of rows.
const CommandLineOption* CommandLineOptions(std::size_t& count) {
    count = std::size(kOptions);
    return kOptions;
}

// Lists the paths given for one role, each with its option's name, in the order of the table
// rather than of the command line. Values come back as typed: "--replay best" yields "best" under
// FileRole::Input, although it names a kept game and not a file.
std::vector<NamedPath> CommandLineFiles(const CommandLine& line, FileRole role) {
    std::vector<NamedPath> files;
    for (const CommandLineOption& o : kOptions) {
        if (o.role != role) continue;
        // For a Pair the path is the second value; the first one tells which game is meant.
        // "--export-replay best out.txt" therefore yields "out.txt".
        const std::string CL::*member = o.kind == OptionKind::Pair ? o.second : o.text;
        // Rows such as --headless have no text member, and a call with FileRole::None reaches
        // them, so the pointer is tested before it is used.
        if (member && !(line.*member).empty()) files.push_back({o.name, line.*member});
    }
    return files;
}

// Reads into a fresh CommandLine and copies it to `line` at the very end. On failure the caller's
// `line` is untouched and `error` holds one message, about the first mistake found.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
    CommandLine parsed;
    // One entry a row of kOptions, not one a spelling, so that an option and its alias share it.
    bool given[std::size(kOptions)] = {};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Counts as the end of the options just where an option could stand: in "--input --" it is
        // taken as the file's name. A second "--" is an unexpected argument like any other.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded) {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        const std::size_t eq = arg.find('=');
        // The split is at the first '=', so "--res=a=b" gives the value "a=b". Short forms are not
        // split: "-h=x" is looked up whole and reported as unknown.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const CommandLineOption* o = FindOption(name);
        if (!o) {
            error = arg.rfind("-", 0) == 0 ? "unknown option '" + name + "'" : "unexpected argument '" + arg + "'";
            return false;
        }
        // A second value would silently win over the first (two data
        // folders, two traces): which one was meant is not ours to guess.
        const std::size_t row = static_cast<std::size_t>(o - kOptions);
        if (given[row]) {
            error = "option '" + std::string(o->name) + "' is given twice" +
                    (o->alias ? std::string(" (") + o->name + " and " + o->alias + " are one option)" : "");
            return false;
        }
        given[row] = true;
        if (o->kind == OptionKind::Flag) {
            // Tests for the '=' and not for the value, so "--headless=" is refused just as
            // "--headless=1" is.
            if (inlineValue) {
                error = "option '" + name + "' takes no value";
                return false;
            }
            parsed.*o->flag = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--input --trace" reads a script
            // called "--trace". The increment keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        if (o->kind == OptionKind::Pair) {
            // By now `i` stands on the argument that held the first value, whether that was the
            // option itself or the one after it, so the second value is at i + 1 both ways.
            // "--export-replay=best out.txt" works like the form with spaces.
            if (i + 1 >= argc || value.empty() || argv[i + 1][0] == '\0') {
                error = "option '" + name + "' needs two values: best, last or a game's number, and a file";
                return false;
            }
            parsed.*o->text = value;
            parsed.*o->second = argv[++i];
        } else if (!StoreValue(*o, value, parsed, error)) {
            return false;
        }
    }
    // --help and --version are answered even beside options that do not go together, such as
    // "--help --input f". An unknown name, a repeated option or a bad value has already failed in
    // the loop, so "--help --bogus" is still an error.
    if (!parsed.help && !parsed.version && !CheckCombinations(parsed, error)) return false;
    line = parsed;
    return true;
}

// Builds the options and the keys from the same tables the program reads them from, so a new row
// appears without an edit here. The result ends with a line break and can be printed as it is.
std::string CommandLineHelp() {
    std::string help =
        "Usage: tarvik [OPTION]...\n"
        "Tarvik, a hoop-shooting arcade game: drag from the ball, let go, and lob it\n"
        "into the hoop before the 90-second clock runs out. An argument '--' ends the\n"
        "options; the game takes no other arguments.\n"
        "\nOptions:\n";
    for (const CommandLineOption& o : kOptions) {
        std::string text = o.help;
        // 7 is the length of "@ROLES@". One replacement is made in each text, so a second mark in
        // the same help would stay visible. `text` is a copy, as the table's strings are constant.
        if (const std::size_t at = text.find("@ROLES@"); at != std::string::npos) text.replace(at, 7, Roles());
        Entry(help, std::string(o.name) + (o.argument ? std::string(" ") + o.argument : ""), text);
    }
    help += "\nKeys:\n";
    std::size_t keyCount = 0;
    const Osp::Host::KeyBinding* keys = Osp::Host::KeyTable(keyCount);
    for (std::size_t i = 0; i < keyCount; ++i) Entry(help, keys[i].name, keys[i].help);
    help += kProse;
    help += "\nFiles:\n";
    for (const auto& f : kFiles) Entry(help, f[0], f[1]);
    help += "\nEnvironment:\n";
    for (const auto& e : kEnvironment) Entry(help, e[0], e[1]);
    help += "\nExit status:\n";
    for (const auto& e : kExitStatus) Entry(help, e[0], e[1]);
    return help;
}

// The caller supplies the version, which must not be null because it is appended as a C string.
// The text ends with a line break.
std::string CommandLineVersion(const char* version) {
    return std::string("tarvik ") + version +
           "\n"
           "Copyright (C) 2026 The Tarvik developers\n"
           "Licence: zlib <https://zlib.net/zlib_license.html>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
