// SPDX-License-Identifier: Zlib
// TraceWriter.cpp: one JSON line per frame.
#include "OspHost.h"
#include "TraceWriter.h"

#include <cmath>
#include <cstdio>

#include "AudioPlay.h"
#include "Form1.h"
#include "OspLog.h"
#include "OspMedia.h"
#include "OspSystem.h"

namespace {

// The writer that receives sounds now, or null. The play observer is a plain static function that
// carries no object, so ClipStarted finds its writer here. A second writer that opens takes this
// place, and the first then gets no more sounds.
TraceWriter* g_listening = nullptr;

void AppendFloat(std::string& out, float value) {
    // JSON has no infinity and no NaN; a reader must still get a valid line.
    if (!std::isfinite(value)) {
        Osp::Log::SayOnce("non-finite", "host", "the trace writes a value that is not a finite number as null");
        out += "null";
        return;
    }
    char text[32];
    // Nine significant digits are enough to read every float back as the same value: 0.1f is
    // written as 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    out += text;
}

void AppendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // JSON allows no raw control byte in a string, so those below 0x20 are dropped, not
        // escaped. The cast matters: where char is signed, the bytes of a UTF-8 letter are
        // negative and would be dropped too.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    out += '"';
}

}  // namespace

TraceWriter::~TraceWriter() { Close(); }

bool TraceWriter::Open(const std::string& path) {
    // Opening again first commits the trace that was open; a failure there is logged and does not
    // stop the new one.
    Close();
    std::string reason;
    if (!m_file.Open(path, Osp::Io::Links::Follow, reason)) {
        Osp::Log::Say("host", "cannot write the trace %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    m_path = path;
    g_listening = this;
    Osp::Host::SetPlayObserver(&TraceWriter::ClipStarted);
    return true;
}

bool TraceWriter::Close() {
    // Only the writer that listens now may take the observer away; an older one that closes later
    // must not silence its successor.
    if (g_listening == this) {
        Osp::Host::SetPlayObserver(nullptr);
        g_listening = nullptr;
    }
    // With nothing open there is nothing to lose, so the destructor may follow an explicit Close.
    if (!m_file.IsOpen()) return true;
    std::string reason;
    if (m_file.Commit(reason)) return true;
    Osp::Log::Say("host", "cannot write the trace %s: %s", m_path.c_str(), reason.c_str());
    return false;
}

void TraceWriter::ClipStarted(const std::string& framePath) {
    if (g_listening) g_listening->m_sounds.push_back(SoundRole(framePath));
}

// Clips started between the last drawn frame and this one belong to no line and are dropped here.
void TraceWriter::OnFrameStarting(int) { m_sounds.clear(); }

void TraceWriter::OnFrameDrawn(int frame) {
    if (!m_file.IsOpen() || !pForm1) return;
    long long ticks = 0;
    Osp::System::SystemTime::GetTicks(ticks);
    const std::string line = FormatFrame(frame, ticks, pForm1->m_game, m_sounds) + "\n";
    m_file.Write(line);
    m_sounds.clear();
}

// Gives the role of the first effect whose file matches; a clip outside the table keeps its path,
// so it still shows in the trace.
std::string TraceWriter::SoundRole(const std::string& framePath) {
    for (const SoundEffect& effect : SOUND_EFFECTS)
        if (framePath == Osp::Base::String(effect.file).ToUtf8()) return effect.role;
    return framePath;
}

// Builds the line by hand in a fixed key order, without its newline. Numbers that are floats must
// go through AppendFloat, and text through AppendString, or the line may stop being valid JSON.
std::string TraceWriter::FormatFrame(int frame, long long ticks, const TarvikGame& game,
                                     const std::vector<std::string>& sounds) {
    std::string out = "{\"frame\":" + std::to_string(frame);
    out += ",\"ticks\":" + std::to_string(ticks);
    out += ",\"state\":" + std::to_string(int(game.m_nGameState));
    out += ",\"score\":" + std::to_string(game.m_nScore);
    out += ",\"elapsed\":" + std::to_string(game.m_llElapsed);
    out += ",\"clock_running\":";
    AppendBool(out, game.m_bClockRunning);
    out += ",\"x2\":";
    AppendBool(out, game.m_bX2Active);
    out += ",\"x3\":";
    AppendBool(out, game.m_bX3Active);
    out += ",\"waiting\":{\"x\":";
    AppendFloat(out, game.m_ballStart.x);
    out += ",\"y\":";
    AppendFloat(out, game.m_ballStart.y);
    out += ",\"points\":" + std::to_string(game.m_ballStart.userInt[BALL_POINTS]) + "}";
    out += ",\"balls\":[";
    for (int i = 0; i < game.m_ballList.GetCount(); ++i) {
        const BOB* ball = static_cast<const BOB*>(game.m_ballList.GetAt(i));
        if (i > 0) out += ",";
        out += "{\"x\":";
        AppendFloat(out, ball->x);
        out += ",\"y\":";
        AppendFloat(out, ball->y);
        out += ",\"vx\":";
        AppendFloat(out, ball->vx);
        out += ",\"vy\":";
        AppendFloat(out, ball->vy);
        out += ",\"serial\":" + std::to_string(ball->userInt[BALL_SERIAL]) + "}";
    }
    out += "],\"sounds\":[";
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (i > 0) out += ",";
        AppendString(out, sounds[i]);
    }
    out += "],\"volumes\":[";
    for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) {
        if (i > 0) out += ",";
        // The table holds a pointer to each volume, so the line shows the value at the moment it
        // is written.
        out += std::to_string(*SOUND_EFFECTS[i].volume);
    }
    out += "],\"silent\":";
    AppendBool(out, Osp::Host::GetSilentMode());
    out += "}";
    return out;
}
