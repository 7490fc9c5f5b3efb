// SPDX-License-Identifier: Zlib
// HostScript.cpp: reading and writing input scripts.
#include "host/HostScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/OspGraphics.h"

namespace Osp {
namespace Host {
namespace {

// Turns input scripts into lists of events and events back into script lines. LoadScript reads a
// size-limited file into memory and ParseScript feeds it line by line to one Parser, which
// remembers the last frame number and the background state from line to line. The first broken
// rule stops the reading, and the caller then gets an empty script and a message. FormatInputEvent
// writes the same grammar that the parser reads, so a record of a run can be played as a script.
constexpr int kScreenWidth = Osp::Graphics::SCREEN_WIDTH;
constexpr int kScreenHeight = Osp::Graphics::SCREEN_HEIGHT;

// Any run of blanks or tabs separates words, and blanks at the ends give none. An empty result is
// how Line recognises a line with nothing to do.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// The default stands for Release, so only the three touch kinds may be passed in.
const char* TouchWord(InputKind kind) {
    switch (kind) {
        case InputKind::Press: return "press";
        case InputKind::Move: return "move";
        default: return "release";
    }
}

// `# seed N`, with any spacing; false for any other comment.
bool IsSeedComment(const std::string& comment, std::string& number) {
    const std::vector<std::string> words = SplitWords(comment);
    if (words.empty() || words[0] != "seed") return false;
    // A bare "# seed" still returns true, with an empty number, so that Seed reports it instead of
    // it passing as an ordinary comment. Words after the number are ignored.
    number = words.size() > 1 ? words[1] : "";
    return true;
}

// Use one Parser per script and give it the lines in order. After a false from Line, the target
// may hold the events of earlier lines, so the caller has to discard it.
class Parser {
public:
    explicit Parser(Script& out) : m_out(out) {}

    // Fills m_error and returns false on the first broken rule.
    bool Line(int number, std::string text) {
        // Stored before any check, since Fail puts it into the message.
        m_line = number;
        // In a file with CR LF line ends, getline leaves the carriage return on the text.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // A comment may follow an event on the same line: "12 key ok # seed 7" sets the seed and
        // also adds the key.
        const std::size_t hash = text.find('#');
        if (hash != std::string::npos) {
            std::string seedWord;
            if (IsSeedComment(text.substr(hash + 1), seedWord) && !Seed(seedWord)) return false;
            text.erase(hash);
        }
        const std::vector<std::string> w = SplitWords(text);
        if (w.empty()) return true;

        long long frame = 0;
        if (!ParseDecimal(w[0], 1, kMaxScriptFrame, frame))
            return Fail("expected a frame number from 1 to " + std::to_string(kMaxScriptFrame) + ", got " +
                        QuoteOutside(w[0]));
        // Equal numbers are allowed, so several events can share a frame and keep their order. A
        // falling number could never be played, because the run only counts upwards.
        if (frame < m_lastFrame)
            return Fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(m_lastFrame) +
                        "; frame numbers must not decrease");
        if (w.size() < 2)
            return Fail("expected press, move, release, key, background, foreground or silent after the frame number");

        InputEvent e;
        e.frame = static_cast<int>(frame);
        const std::string& action = w[1];
        // Counts the words the action takes, the frame number and the action included. "5 key ok
        // now" has four words where three are used, so the check below reports 'now'.
        std::size_t used = 2;
        if (action == "press" || action == "move" || action == "release") {
            e.kind = action == "press" ? InputKind::Press : action == "move" ? InputKind::Move : InputKind::Release;
            if (!Coordinate(w, 2, kScreenWidth - 1, "X", action, e.x)) return false;
            if (!Coordinate(w, 3, kScreenHeight - 1, "Y", action, e.y)) return false;
            used = 4;
        } else if (action == "key") {
            // The size is tested first, so that the third word is read only when there is one.
            if (w.size() < 3 || (w[2] != "up" && w[2] != "down" && w[2] != "ok" && w[2] != "clear"))
                return Fail("expected up, down, ok or clear after 'key'" +
                            (w.size() < 3 ? std::string() : ", got " + QuoteOutside(w[2])));
            e.kind = w[2] == "up"     ? InputKind::KeyUp
                     : w[2] == "down" ? InputKind::KeyDown
                     : w[2] == "ok"   ? InputKind::KeyOk
                                      : InputKind::KeyClear;
            used = 3;
        } else if (action == "silent") {
            if (w.size() < 3 || (w[2] != "on" && w[2] != "off"))
                return Fail("expected on or off after 'silent'" + (w.size() < 3 ? std::string() : ", got " + QuoteOutside(w[2])));
            e.kind = w[2] == "on" ? InputKind::SilentOn : InputKind::SilentOff;
            used = 3;
        } else if (action == "background") {
            // The runner quietly drops a repeated background; in a script it is an error, as is a
            // foreground with none before it.
            if (m_background) return Fail("background while already in the background");
            e.kind = InputKind::Background;
        } else if (action == "foreground") {
            if (!m_background) return Fail("foreground without a background before it");
            e.kind = InputKind::Foreground;
        } else {
            return Fail("expected press, move, release, key, background, foreground or silent after the frame number, "
                        "got " + QuoteOutside(action));
        }
        if (w.size() > used) return Fail("unexpected " + QuoteOutside(w[used]) + " after '" + action + "'");
        // Only touches and keys count as input here. The silent switch may change in the
        // background, just as the runner allows it.
        const bool input = e.kind != InputKind::Background && e.kind != InputKind::Foreground &&
                           e.kind != InputKind::SilentOn && e.kind != InputKind::SilentOff;
        if (input && m_background)
            return Fail(std::string("'") + action + "' while in the background, where the application gets no input");
        // The state moves on only after the whole line has passed its checks.
        if (e.kind == InputKind::Background) m_background = true;
        if (e.kind == InputKind::Foreground) m_background = false;
        m_lastFrame = e.frame;
        m_out.events.push_back(e);
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    // Returns false so that a check can report and leave in one statement.
    bool Fail(const std::string& what) {
        m_error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

    // The upper limit is the largest 32-bit unsigned value. When several comments give a seed, the
    // last one counts.
    bool Seed(const std::string& word) {
        long long v = 0;
        if (!ParseDecimal(word, 0, 4294967295LL, v))
            return Fail("expected a seed from 0 to 4294967295 after '# seed'" +
                        (word.empty() ? std::string() : ", got " + QuoteOutside(word)));
        m_out.hasSeed = true;
        m_out.seed = static_cast<unsigned int>(v);
        return true;
    }

    // The value is written only on success. A missing word and a bad one give the same message,
    // except that the bad one is quoted.
    bool Coordinate(const std::vector<std::string>& w, std::size_t at, int max, const char* name,
                    const std::string& action, int& value) {
        long long v = 0;
        if (w.size() <= at || !ParseDecimal(w[at], 0, max, v))
            return Fail(std::string("expected ") + name + " from 0 to " + std::to_string(max) + " after '" + action +
                        "'" + (w.size() <= at ? std::string() : ", got " + QuoteOutside(w[at])));
        value = static_cast<int>(v);
        return true;
    }

    Script& m_out;
    std::string m_error;
    int m_line = 0;
    // Starts at the lowest number a line may carry, so the first event cannot count as a decrease.
    int m_lastFrame = 1;
    bool m_background = false;
};

}  // namespace

// Accepts digits only, with no sign or blank, and both limits are inclusive. "042" builds up as 0,
// 4, 42. Leading zeros count towards the length, so a 7 written with thirteen digits is refused.
// On false the value is left as it was.
bool ParseDecimal(const std::string& text, long long lo, long long hi, long long& value) {
    // Twelve digits already exceed every range asked for, and cannot overflow.
    if (text.empty() || text.size() > 12) return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

// Makes text from outside fit for a one-line message: a tab becomes \x09, while bytes from 0x80 up
// pass unchanged, which leaves UTF-8 readable.
std::string QuoteOutside(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "'";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Tested only when another byte is waiting, so a text of exactly the limit is shown whole,
        // without the mark. The limit counts bytes of the input; an escape of four characters
        // counts as one.
        if (shown == kMaxQuotedChars) {
            out += "'... (" + std::to_string(text.size()) + " bytes)";
            return out;
        }
        // Where char is signed, a byte from 0x80 up would be negative: it would pass the test for
        // control characters and index the hex digits below zero.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A backslash too, so that the escapes read one way only.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
        ++shown;
    }
    return out + "'";
}

// Parses into a script of its own and hands it over only when every line has passed. An empty
// stream is a valid script without events.
bool ParseScript(std::istream& in, Script& script, std::string& error) {
    Script parsed;
    Parser parser(parsed);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        if (text.size() > kMaxScriptLineBytes) {
            // The counter has not been raised for this line yet, hence the added one.
            error = "line " + std::to_string(number + 1) + ": longer than " + std::to_string(kMaxScriptLineBytes) +
                    " bytes";
            script = Script();
            return false;
        }
        if (!parser.Line(++number, text)) {
            error = parser.Error();
            script = Script();
            return false;
        }
    }
    script = std::move(parsed);
    return true;
}

namespace {

// The whole file into text, at most kMaxScriptBytes; false with a reason.
// A device (/dev/zero never ends) and a folder are refused before reading; a
// pipe is read, as a script may come from another program.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    // A terminal opened here does not become the controlling one, and programs started later do
    // not inherit the descriptor. Opening a pipe waits until something opens it for writing.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st;
    // Asks the open descriptor and not the path, so the file examined is the one that is read.
    bool ok = fstat(fd, &st) == 0;
    if (!ok) {
        error = std::string("cannot be read: ") + std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = "is a folder, not a script";
        ok = false;
    } else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        error = "is not a regular file or a pipe";
        ok = false;
    }
    char chunk[65536];
    while (ok) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        // A signal arriving before any data is no error; the read is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (text.size() + std::size_t(n) > kMaxScriptBytes) {
            // Checked before the chunk is added, so the text never grows past the limit. The shift
            // turns bytes into MiB: 3145728 would show as 3.
            error = "is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
            ok = false;
        } else {
            text.append(chunk, std::size_t(n));
        }
    }
    // Every outcome after a successful open ends here, so the descriptor is closed once. The error
    // text was built earlier, before close could change errno.
    close(fd);
    return ok;
}

}  // namespace

// The text is handed out before parsing, so the caller has it even when the script is refused;
// when the file cannot be read, textOut is left alone.
bool LoadScript(const std::string& path, Script& script, std::string& error, std::string* textOut) {
    std::string text;
    if (!ReadScriptFile(path, text, error)) {
        script = Script();
        return false;
    }
    if (textOut) *textOut = text;
    std::istringstream in(text);
    return ParseScript(in, script, error);
}

// Gives one line without its line end, which the caller adds. A press at 30, 40 in frame 12
// becomes "12 press 30 40", which Line reads back as the same event.
std::string FormatInputEvent(const InputEvent& e) {
    std::string line = std::to_string(e.frame) + " ";
    switch (e.kind) {
        case InputKind::Press:
        case InputKind::Move:
        case InputKind::Release:
            return line + TouchWord(e.kind) + " " + std::to_string(e.x) + " " + std::to_string(e.y);
        case InputKind::KeyUp: return line + "key up";
        case InputKind::KeyDown: return line + "key down";
        case InputKind::KeyOk: return line + "key ok";
        case InputKind::KeyClear: return line + "key clear";
        case InputKind::Background: return line + "background";
        case InputKind::Foreground: return line + "foreground";
        case InputKind::SilentOn: return line + "silent on";
        case InputKind::SilentOff: return line + "silent off";
    }
    // Reached only for a kind that has no case above; the line then holds just the frame number
    // and a blank.
    return line;
}

}  // namespace Host
}  // namespace Osp
