// SPDX-License-Identifier: Zlib
// CommandLine.cpp: the command-line parser and the help text.
#include "CommandLine.h"

#include <cstring>

#include "AudioPlay.h"
#include "HostScript.h"

namespace {

// Turns the program's arguments into a CommandLine and builds the help text. The parser looks up
// each argument in one option table; the entry's kind decides whether a value is read and how it
// is checked. Values gather in a local CommandLine, and the rules between options are tested only
// once all arguments are read, so the order of options does not matter to them. The caller's
// object is written only on success; on a mistake the caller gets false and a message. The help
// text is fixed apart from the list of sound roles, which is filled in from the sound table.
enum class Kind { Flag, Text, Frames, Seed, Pair };

// The name is compared whole, dashes included, so a shortened option such as --head is not found.
struct Option {
    const char* name;
    Kind kind;
};

// The kind picks the branch of ParseCommandLine that handles an entry. A new Flag also needs its
// own assignment there, and a new Text its own line in Store; the table alone stores nothing.
constexpr Option kOptions[] = {
    {"--help", Kind::Flag},       {"-h", Kind::Flag},           {"--headless", Kind::Flag},
    {"--silent", Kind::Flag},     {"--frames", Kind::Frames},   {"--seed", Kind::Seed},
    {"--input", Kind::Text},      {"--record", Kind::Text},     {"--screenshot", Kind::Text},
    {"--trace", Kind::Text},      {"--res", Kind::Text},        {"--home", Kind::Text},
    {"--autoplay", Kind::Flag},
    {"--version", Kind::Flag},
    {"--stats", Kind::Flag},      {"--json", Kind::Flag},       {"--daily", Kind::Flag},
    {"--replay", Kind::Text},     {"--verify", Kind::Text},     {"--export-replay", Kind::Pair},
    {"--frame-log", Kind::Text},  {"--scale", Kind::Text},
};

// Returns a pointer into the constant table, so nobody frees it, or null for an unknown name. The
// name is a std::string, so == compares characters and not addresses.
const Option* FindOption(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// Handles the Text options only; the parser has already refused an empty value. A repeated option
// simply overwrites the earlier value, and a name without a branch here changes nothing.
void Store(const std::string& name, const std::string& value, CommandLine& line) {
    if (name == "--input") line.input = value;
    else if (name == "--record") line.record = value;
    else if (name == "--screenshot") line.screenshot = value;
    else if (name == "--trace") line.trace = value;
    else if (name == "--res") line.resFolder = value;
    else if (name == "--home") line.homeFolder = value;
    else if (name == "--frame-log") line.frameLog = value;
    else if (name == "--scale") line.scale = value;
    else if (name == "--replay") line.replay = value;
    else if (name == "--verify") line.verify = value;
}

// The history's commands run alone: each with at most --home and --res
// (and --stats with --json); --daily and --replay start a window game.
bool CheckCommands(const CommandLine& l, std::string& error) {
    // Each command given counts as 1, however often it is repeated: --stats --daily makes 2 and is
    // refused, --stats --stats makes 1. A non-empty text stands for its option, which works
    // because the parser accepts no empty values.
    const int commands = int(l.stats) + int(!l.verify.empty()) + int(!l.exportWhich.empty()) + int(!l.replay.empty()) +
                         int(l.daily);
    if (commands > 1) {
        error = "--stats, --verify, --export-replay, --replay and --daily each run alone";
        return false;
    }
    // --json is not counted as a command, so the count above lets it through alone and it needs
    // this test.
    if (l.json && !l.stats) {
        error = "--json goes with --stats";
        return false;
    }
    // A replay in its window may still stop at a frame and leave a screenshot.
    const bool shown = l.frames || !l.screenshot.empty();
    // --frames and --screenshot count only without --replay: "--replay last --frames 100" passes,
    // "--stats --frames 100" does not. --autoplay needs no term of its own, since the parser has
    // already required --headless with it.
    const bool runOptions =
        l.headless || l.hasSeed || !l.input.empty() || !l.record.empty() || !l.trace.empty() || (shown && l.replay.empty());
    // --daily is left out here because it starts a real game: it may go with --record, --trace,
    // --frames or --screenshot, and has its own narrower test below.
    if (commands == 1 && runOptions && !l.daily) {
        error = "--stats, --verify, --export-replay and --replay take no options of a game run";
        return false;
    }
    // Tests hasSeed and not the seed's value, so --seed 0 is refused as well.
    if (l.daily && (l.hasSeed || !l.input.empty() || l.headless)) {
        error = "--daily plays the day's seed in a window; it takes no --seed, --input or --headless";
        return false;
    }
    return true;
}

}  // namespace

// Reads from argv[1] on, as argv[0] is not an option. With no arguments the loop does not run and
// the defaults are returned as a success.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
    // Filled in place of the caller's object, so a mistake found halfway leaves that one
    // untouched.
    CommandLine parsed;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg;
        std::string value;
        // Kept apart from the value, because "--input=" has an inline value that is empty: it must
        // be refused as empty and not take the next argument instead.
        bool inlineValue = false;
        const std::size_t eq = arg.find('=');
        // rfind with position 0 tests for a prefix. Only the first '=' splits, so --input=a=b
        // gives the value "a=b". A single dash is never split: "-h=1" is looked up whole and is
        // unknown.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const Option* o = FindOption(name);
        if (!o) {
            error = arg.rfind("-", 0) == 0 ? "unknown option '" + name + "'" : "unexpected argument '" + arg + "'";
            return false;
        }
        if (o->kind == Kind::Flag) {
            if (inlineValue) {
                error = "option '" + name + "' takes no value";
                return false;
            }
            // The last else stands for --silent, the one flag left in the table. A new flag
            // without a branch before it would switch the sound off.
            if (name == "--help" || name == "-h") parsed.help = true;
            else if (name == "--version") parsed.version = true;
            else if (name == "--headless") parsed.headless = true;
            else if (name == "--autoplay") parsed.autoplay = true;
            else if (name == "--stats") parsed.stats = true;
            else if (name == "--json") parsed.json = true;
            else if (name == "--daily") parsed.daily = true;
            else parsed.silent = true;
            // A flag is finished here; going on would take the next argument as its value.
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like: "--frames -5" reaches the range
            // check with "-5", and "--input --headless" names a file "--headless". Moving i keeps
            // the loop from reading the value again as an option.
            value = argv[++i];
        }
        if (o->kind == Kind::Pair) {
            // i now rests on the argument that held the first value, so the second is at i + 1 for
            // both "--export-replay best FILE" and "--export-replay=best FILE". The bound is
            // tested first, before argv[i + 1] is read.
            if (i + 1 >= argc || value.empty() || argv[i + 1][0] == '\0') {
                error = "option '" + name + "' needs two values: best, last or a game's number, and a file";
                return false;
            }
            parsed.exportWhich = value;
            parsed.exportFile = argv[++i];
        } else if (o->kind == Kind::Text) {
            // An empty field means "not given" in all the later checks, so an empty value would
            // pass unnoticed as a missing option.
            if (value.empty()) {
                error = "option '" + name + "' needs a non-empty value";
                return false;
            }
            Store(name, value, parsed);
        } else if (o->kind == Kind::Frames) {
            long long v = 0;
            // The range starts at 1 because 0 in frames means that the option was not given. The
            // message prints the upper limit from the constant, while the help text has it written
            // out and must be changed with it.
            if (!Osp::Host::ParseDecimal(value, 1, Osp::Host::kMaxScriptFrame, v)) {
                error = "--frames must be a whole number from 1 to " + std::to_string(Osp::Host::kMaxScriptFrame) + ", got '" +
                        value + "'";
                return false;
            }
            parsed.frames = static_cast<int>(v);
        } else {
            // The upper limit is the largest 32-bit unsigned number, too large for a 32-bit int,
            // hence the long long until the range is checked.
            long long v = 0;
            if (!Osp::Host::ParseDecimal(value, 0, 4294967295LL, v)) {
                error = "--seed must be a whole number from 0 to 4294967295, got '" + value + "'";
                return false;
            }
            // 0 is a valid seed, so only this flag tells "--seed 0" from no seed at all.
            parsed.hasSeed = true;
            parsed.seed = static_cast<unsigned int>(v);
        }
    }
    // Help and version skip the rules between options, so "--help --json" succeeds. A mistake
    // within one argument has already returned from the loop: "--help --foo" still fails.
    if (parsed.help || parsed.version) {
        line = parsed;
        return true;
    }
    if (!parsed.input.empty() && !parsed.headless) {
        error = "--input replays a script only with --headless";
        return false;
    }
    // The match is exact, so "Fill" is refused. An empty scale means not given and passes.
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
    // --input needs --headless and --record refuses it, so the two can never be used together.
    if (!parsed.record.empty() && parsed.headless) {
        error = "--record writes what a player does in a window; it cannot be used with --headless";
        return false;
    }
    // Runs last, since it builds on the rules above, such as --autoplay implying --headless.
    if (!CheckCommands(parsed, error)) return false;
    line = parsed;
    return true;
}

std::string CommandLineHelp() {
    std::string roles;
    // The separator goes before each role but the first. Wrapping it in std::string makes the +
    // join text.
    for (const SoundEffect& effect : SOUND_EFFECTS) roles += std::string(roles.empty() ? "" : ", ") + effect.role;
    // A raw string: line breaks, spaces and quotes are printed as they stand. The text must not
    // contain a closing parenthesis followed directly by a double quote, which would end it early.
    std::string help = R"(Usage: tarvik [OPTION]...
Tarvik, a hoop-shooting arcade game: drag from the ball, let go, and lob it
into the hoop before the 90-second clock runs out.

Options:
  --headless         run without a window and without sound, on a virtual clock
  --frames N         stop after frame N (1 to 10000000); otherwise a window runs
                     until it is closed and a headless run stops after the last
                     frame its --input script names (frame 1 without a script)
  --seed N           seed the random generator with N (0 to 4294967295)
  --input FILE       headless: replay the input script FILE (format below)
  --autoplay         headless: the demo bot plays the game from the first frame,
                     as a player would (not with --input)
  --record FILE      window: write the player's touches and keys to FILE as a
                     script that --headless --input FILE replays
  --screenshot FILE  when the run ends, write the last frame drawn as a PNG
  --trace FILE       write one JSON object per line for every frame drawn:
                     frame, ticks, state, score, elapsed, clock_running, x2, x3,
                     the waiting ball (x, y, points), the balls in flight (x, y,
                     vx, vy, serial), the sounds started in the frame, the six
                     volumes and the silent switch; floats with 9 significant
                     digits; sounds: @ROLES@
  --frame-log FILE   write one line "FRAME TIME" for every frame drawn (in a
                     window: shown), TIME the monotonic clock in ms with three
                     decimals, read right after the frame
  --scale MODE       window: integer (the largest whole scale, crisp, with
                     bars) or fill (the largest picture of the screen's shape,
                     smoothed only between pixels); kept with the window size
  --res DIR          read the images and sounds from DIR
  --home DIR         keep the best score, the court, the volumes, the silent
                     switch and the window size in DIR (created when missing);
                     a headless run without it (and without TARVIK_HOME) uses a
                     fresh temporary folder, removed at exit
  --silent           start with the silent switch on; so does TARVIK_SILENT=1
  -h, --help         show this help and exit
  --version          print the version and exit

History (every finished game is kept in the data folder, the last 1000 and
the best one always):
  --stats [--json]   print the statistics of the kept games (JSON with --json)
  --daily            play today's challenge: a seed from the UTC date, the
                     same spots for everyone that day (only its first game;
                     DAILY and the date show while it is played)
  --replay WHICH     watch a game in a window, at its real pace (space
                     pauses, Esc ends it); WHICH is best, last, a game's
                     number or a replay FILE
  --export-replay WHICH FILE
                     write a kept game (best, last or its number) to FILE as
                     a replay: a header and the input script
  --verify FILE      replay FILE headless, print the score it reaches; exit 0
                     only when it matches the claim, its digest, a version it
                     replays and (daily) the day's seed; 1 names the check
                     that failed, 2 an invalid file or impossible claim
  Tab on the play screen before the first shot opens the statistics screen
  (Tab, Esc or a click closes it; its DAILY GAME button starts the challenge).

Keys in the window:
  + or - (also on the keypad), Up or Down, the volume keys   volume up or down
  M   silent switch on or off        P   pause or resume
  F11 or Alt+Enter   fullscreen      Esc   pause menu (Resume, Quit)
  F10 scaling mode (integer or fill)
In the pause menu: Up or Down and Enter, or the mouse, choose; Esc resumes;
Q quits. Every volume change shows a bar for 1.5 s; a crossed-out speaker
shows while the silent switch is on.
Gamepad: the left stick or the d-pad moves a pointer, A holds the touch at it,
B or Start opens (and closes) the pause menu, Back or Y is Tab (statistics),
the shoulder buttons step the volume down (left) and up (right).
Minimising the window or leaving it also pauses the game.

Demo: after 20 s (589 frames) on the play screen of a game nobody has shot
in, with no touch or key, the game plays itself under a DEMO mark, headless
too: a shot every 1.2 to 2.5 s, at most two balls in the air. A demo game runs
to its time-up, shows it for 4 s, and a fresh demo game starts (so do the games
of --autoplay). A touch or a volume key ends the demo and starts a fresh game;
it does nothing else. The demo writes no best score and no setting, and never
starts in the day's challenge (--daily or DAILY GAME), which waits on its spots.

Seeds: --seed N is used when given; otherwise the '# seed N' line of the
--input script; otherwise, when recording, a seed from the clock, written to the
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
  FRAME background     FRAME foreground
  FRAME silent on      FRAME silent off
  X is 0 to 399 and Y 0 to 239 (screen pixels); frame numbers never decrease;
  background and foreground alternate, starting with background; no touch or
  key comes while in the background. The whole script is checked before the
  first frame: a bad line stops the program with its line number.

Exit status: 0 when the run ended normally; 1 when the game could not run
(no display, missing resources) or an output could not be written; 2 for a
mistake on the command line or in the script.
)";
    // 7 is the length of the marker @ROLES@, and only its first occurrence is replaced. The marker
    // must stay in the text: without it find returns npos and replace throws std::out_of_range.
    help.replace(help.find("@ROLES@"), 7, roles);
    return help;
}

