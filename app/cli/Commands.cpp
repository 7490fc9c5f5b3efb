// SPDX-License-Identifier: Zlib
// Commands.cpp: --stats, --export-replay, --verify (on the game's core) and
// finding replays.
#include "app/cli/Commands.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/records/HistoryRecorder.h"
#include "app/records/ReplayHistory.h"
#include "app/records/Stats.h"
#include "core/Verify.h"
#include "host/HostOutputs.h"
#include "platform/OspHost.h"
#include "platform/OspIoFile.h"
#include "platform/OspLog.h"
#include "store/HistoryDb.h"
#include "store/ScoreDbManager.h"

namespace {

// Also returned when the history cannot be read or a file cannot be written; 2 is for a refused
// argument or a bad file. Both stay below 128, where the statuses for a stopping signal begin.
constexpr int kExitDiffers = 1;
constexpr int kExitBadInput = 2;

// The upper bound is the largest 32-bit int, so the atoi in FindReplay cannot overflow. "0" is not
// a number here: FindReplay takes it for a file name and ExportReplay refuses it.
bool IsNumber(const std::string& text) {
    long long v = 0;
    return Osp::Host::ParseDecimal(text, 1, 2147483647LL, v);
}

}  // namespace

PrivateHome::PrivateHome(int court) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-replay-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so pattern must be a writable buffer. On
    // failure m_folder stays empty, Ready() is false and the data folder is unchanged.
    if (!mkdtemp(&pattern[0])) {
        Osp::Log::Say("tarvik", "cannot make a private folder for the replay");
        return;
    }
    m_folder = pattern;
    // The order matters: the old folder is noted before the switch, and the court is stored after
    // it, so that it lands in the private folder and not in the player's.
    m_previous = Osp::Host::GetHomeFolder();
    Osp::Host::SetHomeFolder(m_folder);
    if (!ScoreDbManager::UpdateIndexOfBg(court)) Osp::Log::Say("tarvik", "cannot set the replay's court");
}

PrivateHome::~PrivateHome() {
    // Empty means the constructor switched nothing, so there is no earlier folder to put back.
    if (m_folder.empty()) return;
    Osp::Host::SetHomeFolder(m_previous);
    // With an error_code, remove_all reports a failure there instead of throwing out of the
    // destructor; a folder that cannot be removed is left behind.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

bool FindReplay(const std::string& which, Replay& replay, std::string& error) {
    // The three history forms win over files: a file called "12" or "best" has to be given with a
    // path, as "./12".
    if (which != "best" && which != "last" && !IsNumber(which)) {
        bool digestOk = false;
        if (!LoadReplay(which, replay, digestOk, error)) return false;
        // A wrong digest is only noted; the replay still loads and is returned.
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
    // The check above makes back() valid. This entry serves "last"; the next two lines replace its
    // id for "best" or a number.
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
    std::fputs((json ? StatsJson(stats) : StatsTable(stats)).c_str(), stdout);
    return 0;
}

int ExportReplay(const std::string& which, const std::string& file) {
    // The same test as in FindReplay, so its file branch is never reached from an export.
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
    std::string text, error;
    if (!ReadReplayText(file, text, error)) {
        Osp::Log::Say("tarvik", "%s: %s", file.c_str(), error.c_str());
        return kExitBadInput;
    }
    const VerifyOutcome outcome = VerifyReplayText(text, VerifyOptions());
    const Replay& replay = outcome.replay;
    switch (outcome.kind) {
        case VerifyOutcome::Kind::BadFile:
            Osp::Log::Say("tarvik", "%s: %s", file.c_str(), outcome.message.c_str());
            return kExitBadInput;
        case VerifyOutcome::Kind::Interrupted:
            std::printf("stopped: %s\n", outcome.message.c_str());
            // SIGINT is 2, for instance, which gives 130.
            return 128 + outcome.stopSignal;
        case VerifyOutcome::Kind::Failed:
            Osp::Log::Say("tarvik", "%s", outcome.message.c_str());
            return kExitDiffers;
        case VerifyOutcome::Kind::Differs:
            for (const std::string& failure : outcome.failures) std::printf("differs: %s\n", failure.c_str());
            return kExitDiffers;
        case VerifyOutcome::Kind::Verified:
            break;
    }
    // Only Verified gets here, since each other case returns. The temporary day text lives until
    // printf has returned, so its c_str() stays valid.
    std::printf("verified: score %d at frame %d (seed %u, court %d%s)\n", outcome.score, replay.frames, replay.seed,
                replay.court, replay.daily ? (", daily " + DayText(replay.daily)).c_str() : "");
    return 0;
}
