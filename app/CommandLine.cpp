// CommandLine.cpp: the command-line parser and the help text.
#include "CommandLine.h"

#include <cstring>

#include "AudioPlay.h"
#include "HostScript.h"

namespace {

enum class Kind { Flag, Text, Frames, Seed };

struct Option {
    const char* name;
    Kind kind;
};

constexpr Option kOptions[] = {
    {"--help", Kind::Flag},       {"-h", Kind::Flag},           {"--headless", Kind::Flag},
    {"--silent", Kind::Flag},     {"--frames", Kind::Frames},   {"--seed", Kind::Seed},
    {"--input", Kind::Text},      {"--record", Kind::Text},     {"--screenshot", Kind::Text},
    {"--trace", Kind::Text},      {"--res", Kind::Text},        {"--home", Kind::Text},
    {"--frame-log", Kind::Text},  {"--scale", Kind::Text},
};

const Option* FindOption(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

void Store(const std::string& name, const std::string& value, CommandLine& line) {
    if (name == "--input") line.input = value;
    else if (name == "--record") line.record = value;
    else if (name == "--screenshot") line.screenshot = value;
    else if (name == "--trace") line.trace = value;
    else if (name == "--res") line.resFolder = value;
    else if (name == "--home") line.homeFolder = value;
    else if (name == "--frame-log") line.frameLog = value;
    else if (name == "--scale") line.scale = value;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
    CommandLine parsed;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        const std::size_t eq = arg.find('=');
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
            if (name == "--help" || name == "-h") parsed.help = true;
            else if (name == "--headless") parsed.headless = true;
            else parsed.silent = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (o->kind == Kind::Text) {
            if (value.empty()) {
                error = "option '" + name + "' needs a non-empty value";
                return false;
            }
            Store(name, value, parsed);
        } else if (o->kind == Kind::Frames) {
            long long v = 0;
            if (!Osp::Host::ParseDecimal(value, 1, Osp::Host::kMaxScriptFrame, v)) {
                error = "--frames must be a whole number from 1 to " + std::to_string(Osp::Host::kMaxScriptFrame) + ", got '" +
                        value + "'";
                return false;
            }
            parsed.frames = static_cast<int>(v);
        } else {
            long long v = 0;
            if (!Osp::Host::ParseDecimal(value, 0, 4294967295LL, v)) {
                error = "--seed must be a whole number from 0 to 4294967295, got '" + value + "'";
                return false;
            }
            parsed.hasSeed = true;
            parsed.seed = static_cast<unsigned int>(v);
        }
    }
    if (parsed.help) {
        line = parsed;
        return true;
    }
    if (!parsed.input.empty() && !parsed.headless) {
        error = "--input replays a script only with --headless";
        return false;
    }
    if (!parsed.scale.empty() && parsed.scale != "integer" && parsed.scale != "fill") {
        error = "--scale must be integer or fill, got '" + parsed.scale + "'";
        return false;
    }
    if (!parsed.scale.empty() && parsed.headless) {
        error = "--scale sizes the picture in a window; it cannot be used with --headless";
        return false;
    }
    if (!parsed.record.empty() && parsed.headless) {
        error = "--record writes what a player does in a window; it cannot be used with --headless";
        return false;
    }
    line = parsed;
    return true;
}

std::string CommandLineHelp() {
    std::string roles;
    for (const SoundEffect& effect : SOUND_EFFECTS) roles += std::string(roles.empty() ? "" : ", ") + effect.role;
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
  --home DIR         keep the best score, the court and the window size in DIR
                     (created when missing)
  --silent           start with the silent switch on; so does TARVIK_SILENT=1
  -h, --help         show this help and exit

Keys in the window:
  + or - (also on the keypad), Up or Down, the volume keys   volume up or down
  M   silent switch on or off        P   pause or resume
  F11 or Alt+Enter   fullscreen      Esc   quit
  F10 scaling mode (integer or fill)
Minimising the window or leaving it also pauses the game.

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
  FRAME key up         FRAME key down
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
    help.replace(help.find("@ROLES@"), 7, roles);
    return help;
}

