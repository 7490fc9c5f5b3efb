// SPDX-License-Identifier: Zlib
// Commands.cpp: --stats, --export-replay, --verify and finding replays.
#include "Commands.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "Form1.h"
#include "GameEventsFanOut.h"
#include "GameTally.h"
#include "HistoryRecorder.h"
#include "HistoryDb.h"
#include "HostOutputs.h"
#include "HostRunner.h"
#include "OspHost.h"
#include "OspIoFile.h"
#include "OspLog.h"
#include "ScoreDbManager.h"
#include "Stats.h"
#include "Tarvik2Entry.h"

namespace {

// Carries out the command-line work on kept games and replay files, returning an exit status for
// each command. Printing statistics reads the history, while exporting looks a replay up through
// FindReplay and writes its text to a file. Verifying plays the file's script again through
// OspMain, headless and in a temporary data folder, while an observer notes when the time ran out
// and with what score. Those findings are then compared with the file's claims. The run is steered
// through process-wide settings, which are put back afterwards.
constexpr int kExitDiffers = 1;
constexpr int kExitBadInput = 2;

// Hears a replayed run: the frame at which the time ran out and the score.
class VerifyObserver : public Osp::Host::IFrameObserver, public GameEvents {
public:
    void OnFrameStarting(int) override {}
    // The time-up event carries no frame number, so OnTimeUp only raises a flag and the next drawn
    // frame supplies the number and reads the tally. VerifyReplay takes a frame of 0 to mean that
    // no time-up was heard.
    void OnFrameDrawn(int frame) override {
        if (!m_timeUpPending) return;
        m_timeUpPending = false;
        m_timeUpFrame = frame;
        m_score = m_tally.Score();
        // Nothing after the time-up can change the verdict: stop there.
        if (Osp::Host::Runner* runner = Osp::Host::Runner::Current()) runner->RequestQuit();
    }
    void OnGameStarted(unsigned seed, int court) override { m_tally.OnGameStarted(seed, court); }
    void OnShot(const GameShot& shot) override { m_tally.OnShot(shot); }
    void OnBasket(const GameBasket& basket) override { m_tally.OnBasket(basket); }
    void OnTimeUp(int score) override {
        m_tally.OnTimeUp(score);
        m_timeUpPending = true;
    }
    int m_timeUpFrame = 0;  // the first time-up heard
    int m_score = 0;

private:
    GameTally m_tally;
    bool m_timeUpPending = false;
};

// The bounds keep an accepted text within a positive int, so FindReplay can give it to atoi
// without overflow.
bool IsNumber(const std::string& text) {
    long long v = 0;
    return Osp::Host::ParseDecimal(text, 1, 2147483647LL, v);
}

}  // namespace

// When no folder can be made, m_folder stays empty: Ready() is then false and the destructor has
// nothing to undo.
PrivateHome::PrivateHome(int court) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-replay-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    if (!mkdtemp(&pattern[0])) {
        Osp::Log::Say("tarvik", "cannot make a private folder for the replay");
        return;
    }
    m_folder = pattern;
    m_previous = Osp::Host::GetHomeFolder();
    Osp::Host::SetHomeFolder(m_folder);
    // Must follow SetHomeFolder, or the court would be stored among the player's own data.
    if (!ScoreDbManager::UpdateIndexOfBg(court)) Osp::Log::Say("tarvik", "cannot set the replay's court");
}

PrivateHome::~PrivateHome() {
    if (m_folder.empty()) return;
    // The old folder is back in force before the private one is deleted, so the data folder does
    // not point at a removed path. The error_code form keeps a failed removal from throwing out of
    // a destructor.
    Osp::Host::SetHomeFolder(m_previous);
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

// The words and numbers are tried before file names: "12" means kept game 12, while "./12" is no
// number and is loaded as a file.
bool FindReplay(const std::string& which, Replay& replay, std::string& error) {
    if (which != "best" && which != "last" && !IsNumber(which)) {
        bool digestOk = false;
        if (!LoadReplay(which, replay, digestOk, error)) return false;
        // A digest mismatch is only a note here and the replay is still returned; VerifyReplay
        // counts the same mismatch as a difference.
        if (!digestOk) Osp::Log::Say("tarvik", "note: %s does not match its digest; it was changed", which.c_str());
        return true;
    }
    std::vector<HistoryGame> games;
    if (!HistoryDb::GetGames(games)) {
        error = "the history cannot be read";
        return false;
    }
    if (games.empty()) {
        error = "no game has been kept yet";
        return false;
    }
    // "last" relies on GetGames putting the newest game at the back. A number replaces this id
    // without being looked up in the list; GetReplay decides whether that game exists.
    int id = games.back().id;
    if (which == "best") id = ComputeStats(games, {}, 0).bestId;
    if (IsNumber(which)) id = std::atoi(which.c_str());
    HistoryGame game;
    std::vector<HistoryEvent> events;
    if (!HistoryDb::GetReplay(id, game, events)) {
        error = "there is no kept game number " + which;
        return false;
    }
    if (!ReplayFromHistory(game, events, replay)) {
        error = "the replay of game " + std::to_string(id) + " is damaged";
        return false;
    }
    return true;
}

int PrintStats(bool json) {
    Stats stats;
    if (!LoadStats(UtcDay(std::time(nullptr)), stats)) {
        Osp::Log::Say("tarvik", "the history cannot be read");
        return kExitDiffers;
    }
    // fputs writes the text as it stands, so a percent sign in it is not taken for a format.
    std::fputs((json ? StatsJson(stats) : StatsTable(stats)).c_str(), stdout);
    return 0;
}

int ExportReplay(const std::string& which, const std::string& file) {
    // FindReplay would load any other word as a file, so export refuses it first and deals only
    // with kept games.
    if (which != "best" && which != "last" && !IsNumber(which)) {
        Osp::Log::Say("tarvik", "--export-replay takes best, last or a game's number, got '%s'", which.c_str());
        return kExitBadInput;
    }
    std::string error;
    if (!Osp::Host::CheckOutputs({{"--export-replay", file}}, "", error)) {
        Osp::Log::Say("tarvik", "%s", error.c_str());
        return kExitBadInput;
    }
    Replay replay;
    if (!FindReplay(which, replay, error)) {
        Osp::Log::Say("tarvik", "%s", error.c_str());
        return kExitDiffers;
    }
    // Written whole or not at all, like every other output of the game.
    std::string reason;
    if (!Osp::Io::WriteWholeFile(file, FormatReplay(replay), Osp::Io::Links::Follow, reason)) {
        Osp::Log::Say("tarvik", "cannot write %s: %s", file.c_str(), reason.c_str());
        return kExitDiffers;
    }
    std::printf("wrote %s: score %d, %d frames\n", file.c_str(), replay.score, replay.frames);
    return 0;
}

namespace {

// The claims a replay's header makes beyond its script: which version
// played it and whether it was a daily game. Empty when they hold, else
// what failed.
std::string CheckClaims(const Replay& replay) {
    const int version = VersionNumber(replay.version);
    if (version < kOldestReplayableVersion || version > ProgramVersion())
        return "version " + replay.version + " is not one this program (" + VersionText(ProgramVersion()) +
               ") can replay";
    if (replay.daily == 0) return "";
    if (replay.format < 2) return "the daily claim lies outside the digest of this old replay, so it proves nothing";
    if (DayText(replay.daily).empty() || DailySeed(replay.daily) != replay.seed)
        return "the seed " + std::to_string(replay.seed) + " is not the daily seed of " +
               (DayText(replay.daily).empty() ? std::to_string(replay.daily) : DayText(replay.daily));
    return "";
}

}  // namespace

int VerifyReplay(const std::string& file) {
    Replay replay;
    bool digestOk = false;
    std::string error;
    if (!LoadReplay(file, replay, digestOk, error)) {
        Osp::Log::Say("tarvik", "%s: %s", file.c_str(), error.c_str());
        return kExitBadInput;
    }
    // Declared before the observer and its listener, so it is destroyed after them and the
    // player's folder returns last.
    PrivateHome home(replay.court);
    if (!home.Ready()) return kExitDiffers;
    Osp::Host::RunConfig config;
    config.headless = true;
    config.idleStepMs = Form1::kFramePeriodMs;
    // The margin lets a late time-up be reported with its real frame; one beyond the margin leaves
    // the observer's frame at 0.
    config.frames = replay.frames + kReplayMarginFrames;
    config.script = replay.events;
    VerifyObserver observer;
    // Declared after the observer, so it goes first, while the pointer it holds is still valid.
    ScopedGameListener listening(&observer);
    Osp::Host::SetFrameObserver(&observer);
    Osp::Host::ConfigureRun(config);
    // Form1 reads the seed when it initializes and the demo flag at each timer tick, so both are
    // set before OspMain and restored before any return below.
    const GameSeed kept = gameSeed;
    const bool keptNoDemo = gameNoDemo;
    gameSeed = {true, replay.seed};
    gameNoDemo = true;
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    const int status = OspMain(1, argv);
    gameSeed = kept;
    gameNoDemo = keptNoDemo;
    // The observer lives on this stack frame, so the host must drop its pointer before the
    // function returns.
    Osp::Host::SetFrameObserver(nullptr);
    Osp::Host::ConfigureRun(Osp::Host::RunConfig());
    // Tested before the status and the comparisons, so a run cut short is not reported as a
    // difference. SIGINT, signal 2, gives 130.
    if (const int signal = Osp::Host::StopSignal()) {
        std::printf("stopped: the check was interrupted before its end; nothing is known\n");
        return 128 + signal;
    }
    if (status != 0) {
        Osp::Log::Say("tarvik", "the replay could not be run");
        return kExitDiffers;
    }
    // A failed check does not end the list, so each one gets its line. The score is compared only
    // when the frames agree.
    bool same = true;
    if (!digestOk) {
        std::printf("differs: the file does not match its digest (a line was changed)\n");
        same = false;
    }
    const std::string claims = CheckClaims(replay);
    if (!claims.empty()) {
        std::printf("differs: %s\n", claims.c_str());
        same = false;
    }
    if (observer.m_timeUpFrame != replay.frames) {
        if (observer.m_timeUpFrame == 0)
            std::printf("differs: the time does not run out by frame %d, as claimed\n", replay.frames);
        else
            std::printf("differs: the time runs out at frame %d, not at frame %d as claimed\n", observer.m_timeUpFrame,
                        replay.frames);
        same = false;
    } else if (observer.m_score != replay.score) {
        std::printf("differs: the replay scores %d, the file claims %d\n", observer.m_score, replay.score);
        same = false;
    }
    if (!same) return kExitDiffers;
    // The temporary daily text lives until the whole printf call ends, so its c_str() stays valid.
    std::printf("verified: score %d at frame %d (seed %u, court %d%s)\n", observer.m_score, replay.frames,
                replay.seed, replay.court, replay.daily ? (", daily " + DayText(replay.daily)).c_str() : "");
    return 0;
}
