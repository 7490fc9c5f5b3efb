// SPDX-License-Identifier: Zlib
// Input scripts: what is accepted, and what each mistake is told as.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/HostScript.h"

namespace {

using Osp::Host::InputEvent;
using Osp::Host::InputKind;
using Osp::Host::Script;

// Feeds input scripts held in strings to the script parser and checks the events, seed or error
// message that come out. Parse wraps the text in a stream, so the tests need no files on disk. One
// test reads a valid script, one checks the exact message for each kind of mistake, and the last
// sends events through FormatInputEvent and back through Parse, so the writer and the reader must
// agree on one syntax.
bool Parse(const std::string& text, Script& script, std::string& error) {
    std::istringstream in(text);
    return Osp::Host::ParseScript(in, script, error);
}

TEST(Script, EveryKindOfLineIsReadInFileOrder) {
    // Twelve lines give ten events: the seed comment and the blank line add none. The text also
    // covers leading and repeated spaces, a trailing comment, a CRLF ending, several events on one
    // frame, and silent off while in the background.
    const std::string text =
        "# seed 4294967295\n"
        "\n"
        "1 press 0 0\n"
        "   1   move 399 239   # trailing comment\n"
        "2 release 12 34\r\n"
        "2 key up\n"
        "2 key down\n"
        "2 key clear\n"
        "3 silent on\n"
        "3 background\n"
        "3 silent off\n"
        "900 foreground\n";
    Script script;
    std::string error;
    ASSERT_TRUE(Parse(text, script, error)) << error;
    EXPECT_TRUE(script.hasSeed);
    // The largest value an unsigned 32-bit integer holds, so a parse through a signed int would
    // not pass.
    EXPECT_EQ(script.seed, 4294967295u);
    // Kinds without a position are expected to carry 0, 0 rather than leftovers from an earlier
    // touch line.
    const struct {
        int frame;
        InputKind kind;
        int x, y;
    } expected[] = {
        {1, InputKind::Press, 0, 0},     {1, InputKind::Move, 399, 239},  {2, InputKind::Release, 12, 34},
        {2, InputKind::KeyUp, 0, 0},     {2, InputKind::KeyDown, 0, 0},   {2, InputKind::KeyClear, 0, 0},
        {3, InputKind::SilentOn, 0, 0},
        {3, InputKind::Background, 0, 0}, {3, InputKind::SilentOff, 0, 0}, {900, InputKind::Foreground, 0, 0},
    };
    // This must stop the test on a mismatch, because the loop below indexes expected by the number
    // of parsed events.
    ASSERT_EQ(script.events.size(), std::size(expected));
    for (std::size_t i = 0; i < script.events.size(); ++i) {
        SCOPED_TRACE(i);
        const InputEvent& e = script.events[i];
        EXPECT_EQ(e.frame, expected[i].frame);
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.x, expected[i].x);
        EXPECT_EQ(e.y, expected[i].y);
    }
}

TEST(Script, ABadLineIsNamedWithItsNumberAndNothingOfTheScriptIsKept) {
    // Messages are compared whole. The "got" part appears only when there is a word to quote: "4
    // key left" ends with got 'left', while "4 key" stops after 'key'.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 press 10 10\nfive press 1 1\n", "line 2: expected a frame number from 1 to 10000000, got 'five'"},
        {"0 press 1 1\n", "line 1: expected a frame number from 1 to 10000000, got '0'"},
        {"10000001 key up\n", "line 1: expected a frame number from 1 to 10000000, got '10000001'"},
        {"-3 key up\n", "line 1: expected a frame number from 1 to 10000000, got '-3'"},
        {"4\n", "line 1: expected press, move, release, key, background, foreground or silent after the frame number"},
        {"4 jump\n", "line 1: expected press, move, release, key, background, foreground or silent after the frame "
                     "number, got 'jump'"},
        {"4 press 400 10\n", "line 1: expected X from 0 to 399 after 'press', got '400'"},
        {"4 move 10 240\n", "line 1: expected Y from 0 to 239 after 'move', got '240'"},
        {"4 release 10\n", "line 1: expected Y from 0 to 239 after 'release'"},
        {"4 press 1.5 2\n", "line 1: expected X from 0 to 399 after 'press', got '1.5'"},
        {"4 press 1 2 3\n", "line 1: unexpected '3' after 'press'"},
        {"4 key left\n", "line 1: expected up, down, ok or clear after 'key', got 'left'"},
        {"4 key\n", "line 1: expected up, down, ok or clear after 'key'"},
        {"4 silent maybe\n", "line 1: expected on or off after 'silent', got 'maybe'"},
        {"4 background now\n", "line 1: unexpected 'now' after 'background'"},
        {"5 key up\n4 key up\n", "line 2: frame 4 comes after frame 5; frame numbers must not decrease"},
        {"4 foreground\n", "line 1: foreground without a background before it"},
        {"4 background\n5 background\n", "line 2: background while already in the background"},
        {"4 background\n5 press 1 1\n", "line 2: 'press' while in the background, where the application gets no input"},
        {"4 background\n5 key up\n", "line 2: 'key' while in the background, where the application gets no input"},
        {"# seed -1\n", "line 1: expected a seed from 0 to 4294967295 after '# seed', got '-1'"},
        {"1 key up # seed\n", "line 1: expected a seed from 0 to 4294967295 after '# seed'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Script script;
        std::string error;
        EXPECT_FALSE(Parse(c.text, script, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(Script, AFormattedEventReadsBackAsItself) {
    std::vector<InputEvent> events;
    // The order matters: touches and keys come before Background, since the parser refuses them
    // while in the background, and Foreground must follow a Background.
    for (InputKind kind : {InputKind::Press, InputKind::Move, InputKind::Release, InputKind::KeyUp,
                           InputKind::KeyDown, InputKind::KeyOk, InputKind::KeyClear, InputKind::SilentOn,
                           InputKind::SilentOff, InputKind::Background, InputKind::Foreground}) {
        InputEvent e;
        // Frames run from 7 to 17, one per event, which satisfies the rule that frame numbers must
        // not decrease.
        e.frame = 7 + int(events.size());
        e.kind = kind;
        const bool touch = kind == InputKind::Press || kind == InputKind::Move || kind == InputKind::Release;
        // Touches get (399, 239), (398, 238) and (397, 237): in range, starting at the upper
        // limits, and different for each event so that a mix-up shows. The other kinds keep 0,
        // which is what the parser gives them.
        e.x = touch ? 399 - int(events.size()) : 0;
        e.y = touch ? 239 - int(events.size()) : 0;
        events.push_back(e);
    }
    std::string text;
    for (const InputEvent& e : events) text += Osp::Host::FormatInputEvent(e) + "\n";
    Script script;
    std::string error;
    // The generated text is printed on failure because the message names only a line number within
    // it.
    ASSERT_TRUE(Parse(text, script, error)) << error << "\n" << text;
    ASSERT_EQ(script.events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(Osp::Host::FormatInputEvent(events[i]));
        EXPECT_EQ(script.events[i].frame, events[i].frame);
        EXPECT_EQ(script.events[i].kind, events[i].kind);
        EXPECT_EQ(script.events[i].x, events[i].x);
        EXPECT_EQ(script.events[i].y, events[i].y);
    }
}

}  // namespace
