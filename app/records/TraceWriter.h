// SPDX-License-Identifier: Zlib
// TraceWriter.h: the --trace output. After every frame the runner draws, one
// JSON object on one line describes the game as the frame left it: frame
// number, virtual or real ticks, state, score, elapsed play time, whether the
// clock runs, the badges, the waiting ball, the balls in flight, the sounds
// started during the frame (by role), the six volumes and the silent switch;
// and, on the line of a frame that had any, the game's events since the line
// before (GameEvents.h: what the rules did, as they did it), as
// "events":[{"event":"shot",...},...]. A frame without events has no
// "events" key, so the rest of the line reads as it always has.
// Floats are written with 9 significant digits, enough to tell any two
// single-precision values apart; one that is not finite is written as null
// (and said once on stderr), so that every line stays valid JSON.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/GameEvents.h"
#include "game/TarvikGame.h"
#include "host/HostRunner.h"
#include "platform/OspIoFile.h"

class TraceWriter : public Osp::Host::IFrameObserver, public GameEvents {
public:
    TraceWriter() = default;
    // Closes the file and stops listening for sounds.
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Starts a new trace file and begins listening for started sounds and
    // the application's game events; false,
    // with one line on stderr, when the file cannot be written. The file
    // named appears (or is replaced) at Close, whole. One writer at a time
    // listens.
    bool Open(const std::string& path);
    // False (and one line on stderr) when some of the trace could not be written.
    bool Close();

    // The game the trace describes, handed over by the form that runs it
    // (null when it goes); the writer open then or later writes it. A frame
    // without a game writes nothing.
    static void WatchGame(const TarvikGame* game);
    // As WatchGame(nullptr), when `game` is the one watched.
    static void ForgetGame(const TarvikGame* game);

    void OnFrameStarting(int frame) override;
    void OnFrameDrawn(int frame) override;

    // One trace line (without the line break).
    static std::string FormatFrame(int frame, long long ticks, const TarvikGame& game,
                                   const std::vector<std::string>& sounds,
                                   const std::vector<std::string>& events = {});
    // The JSON objects of the events, as the trace writes them.
    static std::string ShotText(const GameShot& shot);
    static std::string BasketText(const GameBasket& basket);

    void OnGameStarted(unsigned seed, int court) override;
    void OnShot(const GameShot& shot) override;
    void OnContact(int serial, GameContact what, int other) override;
    void OnBasket(const GameBasket& basket) override;
    void OnBadgeChanged(bool x2, bool x3) override;
    void OnClockBonus(long long ms) override;
    void OnBallGone(int serial, bool scoredOnce) override;
    void OnTimeUp(int score) override;
    // "rebound", "basket", "clean", "yehaa", "airhorn" or "pip" for the six
    // effects' framework paths; any other path as it is.
    static std::string SoundRole(const std::string& framePath);

private:
    static void ClipStarted(const std::string& framePath);

    Osp::Io::OutputFile m_file;  // whole or not at all
    std::string m_path;
    std::vector<std::string> m_sounds;
    std::vector<std::string> m_events;  // since the last line written
};
