// SPDX-License-Identifier: Zlib
// Commands.cpp: --stats, --export-replay, --verify and finding replays.
#include "Commands.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "Form1.h"
#include "GameTally.h"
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

constexpr int kExitDiffers = 1;
constexpr int kExitBadInput = 2;

// Watches a replayed run: the frame at which the time ran out and the score.
class VerifyObserver : public Osp::Host::IFrameObserver {
public:
    void OnFrameStarting(int) override {}
    void OnFrameDrawn(int frame) override {
        if (!pForm1) return;
        if (m_tally.Observe(pForm1->m_game) == GameTally::Seen::TimeUp) {
            m_timeUpFrame = frame;
            m_score = pForm1->m_game.m_nScore;
        }
    }
    int m_timeUpFrame = 0;  // the last time-up seen
    int m_score = 0;

private:
    GameTally m_tally;
};

bool IsNumber(const std::string& text) {
    long long v = 0;
    return Osp::Host::ParseDecimal(text, 1, 2147483647LL, v);
}

}  // namespace

PrivateHome::PrivateHome(int court) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-replay-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) {
        Osp::Log::Say("tarvik", "cannot make a private folder for the replay");
        return;
    }
    m_folder = pattern;
    m_previous = Osp::Host::GetHomeFolder();
    Osp::Host::SetHomeFolder(m_folder);
    if (!ScoreDbManager::UpdateIndexOfBg(court)) Osp::Log::Say("tarvik", "cannot set the replay's court");
}

PrivateHome::~PrivateHome() {
    if (m_folder.empty()) return;
    Osp::Host::SetHomeFolder(m_previous);
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

bool FindReplay(const std::string& which, Replay& replay, std::string& error) {
    if (which != "best" && which != "last" && !IsNumber(which)) {
        bool digestOk = false;
        if (!LoadReplay(which, replay, digestOk, error)) return false;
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
    std::vector<HistoryGame> games;
    std::vector<HistorySpot> spots;
    if (!HistoryDb::GetGames(games) || !HistoryDb::GetSpots(spots)) {
        Osp::Log::Say("tarvik", "the history cannot be read");
        return kExitDiffers;
    }
    const Stats stats = ComputeStats(games, spots, UtcDay(std::time(nullptr)));
    std::fputs((json ? StatsJson(stats) : StatsTable(stats)).c_str(), stdout);
    return 0;
}

int ExportReplay(const std::string& which, const std::string& file) {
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

int VerifyReplay(const std::string& file) {
    Replay replay;
    bool digestOk = false;
    std::string error;
    if (!LoadReplay(file, replay, digestOk, error)) {
        Osp::Log::Say("tarvik", "%s: %s", file.c_str(), error.c_str());
        return kExitBadInput;
    }
    PrivateHome home(replay.court);
    if (!home.Ready()) return kExitDiffers;
    Osp::Host::RunConfig config;
    config.headless = true;
    config.idleStepMs = Form1::kFramePeriodMs;
    config.frames = replay.frames;
    config.script = replay.events;
    VerifyObserver observer;
    Osp::Host::SetFrameObserver(&observer);
    Osp::Host::ConfigureRun(config);
    const GameSeed kept = gameSeed;
    gameSeed = {true, replay.seed};
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    const int status = OspMain(1, argv);
    gameSeed = kept;
    Osp::Host::SetFrameObserver(nullptr);
    Osp::Host::ConfigureRun(Osp::Host::RunConfig());
    if (status != 0) {
        Osp::Log::Say("tarvik", "the replay could not be run");
        return kExitDiffers;
    }
    bool same = true;
    if (!digestOk) {
        std::printf("differs: the script does not match its digest (a line was changed)\n");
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
    std::printf("verified: score %d at frame %d (seed %u, court %d%s)\n", observer.m_score, replay.frames,
                replay.seed, replay.court, replay.daily ? (", daily " + DayText(replay.daily)).c_str() : "");
    return 0;
}
