// SPDX-License-Identifier: Zlib
// TraceWriter.cpp: one JSON line per frame.
#include "app/records/TraceWriter.h"
#include "platform/OspHost.h"

#include <cmath>
#include <cstdio>

#include "app/GameEventsFanOut.h"
#include "game/GameView.h"
#include "platform/OspLog.h"
#include "platform/OspMedia.h"
#include "platform/OspSystem.h"
#include "sound/AudioPlay.h"

namespace {

// The play observer is a plain function without an object, so ClipStarted finds its writer through
// this pointer. Open sets it and Close clears it.
TraceWriter* g_listening = nullptr;
// Not owned: ForgetGame must be called before the game is destroyed, or OnFrameDrawn would read a
// dead object.
const TarvikGame* g_game = nullptr;

void AppendFloat(std::string& out, float value) {
    // JSON has no infinity and no NaN; a reader must still get a valid line.
    if (!std::isfinite(value)) {
        Osp::Log::SayOnce("non-finite", "host", "the trace writes a value that is not a finite number as null");
        out += "null";
        return;
    }
    char text[32];
    // Nine significant digits are enough to read back the same float.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    out += text;
}

void AppendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

// Quotes and backslashes get a backslash in front, and control characters, which JSON forbids
// inside a string, are dropped.
void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
        // negative and be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    out += '"';
}

}  // namespace

// Detaches the writer from the game events and the play observer, which would otherwise keep
// pointers to a destroyed object. A failed commit here is only logged, as nobody receives the
// result.
TraceWriter::~TraceWriter() { Close(); }

// Closing first finishes an earlier trace and removes its registration, so the writer is not added
// to the game events twice. The writer registers only after the file has opened; on failure it
// stays detached.
bool TraceWriter::Open(const std::string& path) {
    Close();
    std::string reason;
    if (!m_file.Open(path, Osp::Io::Links::Follow, reason)) {
        Osp::Log::Say("host", "cannot write the trace %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    m_path = path;
    // Events left from an earlier trace must not appear in the first line of this one.
    m_events.clear();
    AppGameEvents().Add(this);
    g_listening = this;
    Osp::Host::SetPlayObserver(&TraceWriter::ClipStarted);
    return true;
}

// Detaches before committing and returns true when no file is open, so a second call does nothing
// more. False means that the finished trace could not be committed.
bool TraceWriter::Close() {
    AppGameEvents().Remove(this);
    // Only the writer that is listening may remove the observer; closing another one must not
    // silence it.
    if (g_listening == this) {
        Osp::Host::SetPlayObserver(nullptr);
        g_listening = nullptr;
    }
    if (!m_file.IsOpen()) return true;
    std::string reason;
    if (m_file.Commit(reason)) return true;
    Osp::Log::Say("host", "cannot write the trace %s: %s", m_path.c_str(), reason.c_str());
    return false;
}

// Sounds are stored by role as they start and wait in m_sounds for the frame's line.
void TraceWriter::ClipStarted(const std::string& framePath) {
    if (g_listening) g_listening->m_sounds.push_back(SoundRole(framePath));
}

void TraceWriter::WatchGame(const TarvikGame* game) { g_game = game; }
void TraceWriter::ForgetGame(const TarvikGame* game) {
    // The comparison lets an old game be forgotten after a new one is watched without losing the
    // new one.
    if (g_game == game) g_game = nullptr;
}

// Only sounds are cleared here. Events raised between two frames stay queued and go into the next
// line.
void TraceWriter::OnFrameStarting(int) { m_sounds.clear(); }

// Turns what gathered since the last line into one JSON line, then empties both lists so that
// nothing is reported twice.
void TraceWriter::OnFrameDrawn(int frame) {
    // While no game is watched no line is written, and queued events wait for the first frame that
    // has one.
    if (!m_file.IsOpen() || !g_game) return;
    long long ticks = 0;
    Osp::System::SystemTime::GetTicks(ticks);
    const std::string line = FormatFrame(frame, ticks, *g_game, m_sounds, m_events) + "\n";
    m_file.Write(line);
    m_sounds.clear();
    m_events.clear();
}

namespace {

const char* ContactName(GameContact what) {
    switch (what) {
        case GameContact::kRim: return "rim";
        case GameContact::kBoard: return "board";
        case GameContact::kWall: return "wall";
        case GameContact::kFloor: return "floor";
        case GameContact::kBall: return "ball";
    }
    // Reached only by a value that none of the cases names.
    return "?";
}

std::string Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

// The event texts are complete JSON objects, which FormatFrame joins unchanged. Serial 7 from spot
// 2 for 75 points gives {"event":"shot","serial":7,"spot":2,"points":75}.
std::string TraceWriter::ShotText(const GameShot& shot) {
    return "{\"event\":\"shot\",\"serial\":" + std::to_string(shot.serial) + ",\"spot\":" + std::to_string(shot.spot) +
           ",\"points\":" + std::to_string(shot.points) + "}";
}

std::string TraceWriter::BasketText(const GameBasket& b) {
    return "{\"event\":\"basket\",\"serial\":" + std::to_string(b.serial) + ",\"spot\":" + std::to_string(b.spot) +
           ",\"points\":" + std::to_string(b.points) + ",\"awarded\":" + std::to_string(b.awarded) +
           ",\"multiplier\":" + std::to_string(b.multiplier) + ",\"clean\":" + Bool(b.clean) +
           ",\"in_play\":" + Bool(b.inPlay) + "}";
}

// The handlers append in the order the game calls them, so the events array keeps the order within
// a frame.
void TraceWriter::OnGameStarted(unsigned seed, int court) {
    m_events.push_back("{\"event\":\"game\",\"seed\":" + std::to_string(seed) + ",\"court\":" + std::to_string(court) +
                       "}");
}
void TraceWriter::OnShot(const GameShot& shot) { m_events.push_back(ShotText(shot)); }
void TraceWriter::OnContact(int serial, GameContact what, int other) {
    std::string text = "{\"event\":\"contact\",\"serial\":" + std::to_string(serial) + ",\"with\":\"" +
                       ContactName(what) + "\"";
    // The second serial is written only for a ball against a ball; for the other contacts the key
    // is absent.
    if (what == GameContact::kBall) text += ",\"other\":" + std::to_string(other);
    m_events.push_back(text + "}");
}
void TraceWriter::OnBasket(const GameBasket& basket) { m_events.push_back(BasketText(basket)); }
void TraceWriter::OnBadgeChanged(bool x2, bool x3) {
    m_events.push_back("{\"event\":\"badges\",\"x2\":" + Bool(x2) + ",\"x3\":" + Bool(x3) + "}");
}
void TraceWriter::OnClockBonus(long long ms) {
    m_events.push_back("{\"event\":\"bonus\",\"ms\":" + std::to_string(ms) + "}");
}
void TraceWriter::OnBallGone(int serial, bool scoredOnce) {
    m_events.push_back("{\"event\":\"gone\",\"serial\":" + std::to_string(serial) + ",\"scored\":" + Bool(scoredOnce) +
                       "}");
}
void TraceWriter::OnTimeUp(int score) {
    m_events.push_back("{\"event\":\"time_up\",\"score\":" + std::to_string(score) + "}");
}

// Looks for the effect whose file converts to the same UTF-8 path. A clip outside the table keeps
// its path as its name, so it still shows in the trace.
std::string TraceWriter::SoundRole(const std::string& framePath) {
    for (const SoundEffect& effect : SOUND_EFFECTS)
        if (framePath == Osp::Base::String(effect.file).ToUtf8()) return effect.role;
    return framePath;
}

// Builds the whole line in memory, without the newline. Sounds are plain text and get quoted here,
// whereas events must already be valid JSON. Volumes and silent mode are not parameters: they are
// read at the moment of the call.
std::string TraceWriter::FormatFrame(int frame, long long ticks, const TarvikGame& game,
                                     const std::vector<std::string>& sounds, const std::vector<std::string>& events) {
    const GameView view(game);
    std::string out = "{\"frame\":" + std::to_string(frame);
    out += ",\"ticks\":" + std::to_string(ticks);
    out += ",\"state\":" + std::to_string(view.State());
    out += ",\"score\":" + std::to_string(view.Score());
    out += ",\"elapsed\":" + std::to_string(view.ElapsedMs());
    out += ",\"clock_running\":";
    AppendBool(out, view.ClockRunning());
    out += ",\"x2\":";
    AppendBool(out, view.X2());
    out += ",\"x3\":";
    AppendBool(out, view.X3());
    const GameBall waiting = view.Waiting();
    out += ",\"waiting\":{\"x\":";
    AppendFloat(out, waiting.x);
    out += ",\"y\":";
    AppendFloat(out, waiting.y);
    out += ",\"points\":" + std::to_string(waiting.points) + "}";
    out += ",\"balls\":[";
    for (int i = 0; i < view.BallCount(); ++i) {
        const GameBall ball = view.BallAt(i);
        // The comma goes before each ball but the first, so no balls give [] and the last has no
        // trailing comma.
        if (i > 0) out += ",";
        out += "{\"x\":";
        AppendFloat(out, ball.x);
        out += ",\"y\":";
        AppendFloat(out, ball.y);
        out += ",\"vx\":";
        AppendFloat(out, ball.vx);
        out += ",\"vy\":";
        AppendFloat(out, ball.vy);
        out += ",\"serial\":" + std::to_string(ball.serial) + "}";
    }
    out += "],\"sounds\":[";
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (i > 0) out += ",";
        AppendString(out, sounds[i]);
    }
    out += "],\"volumes\":[";
    for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) {
        if (i > 0) out += ",";
        // The table holds a pointer to the volume, so this is its value at this frame; the
        // position in the array is the effect's index in SOUND_EFFECTS.
        out += std::to_string(*SOUND_EFFECTS[i].volume);
    }
    out += "],\"silent\":";
    AppendBool(out, Osp::Host::GetSilentMode());
    // A frame without events has no "events" key at all, while balls and sounds are written even
    // when empty, so a reader must allow for its absence.
    if (!events.empty()) {
        out += ",\"events\":[";
        for (std::size_t i = 0; i < events.size(); ++i) out += (i > 0 ? "," : "") + events[i];
        out += "]";
    }
    out += "}";
    return out;
}
