// SPDX-License-Identifier: Zlib
// main.cpp: the desktop's way into the module. Reads the command line, sets
// up the folders, the silent switch and the run (window or headless, inputs
// and outputs), then enters the module through OspMain as the phone would.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/Tarvik2Entry.h"
#include "app/board/BoardFiles.h"
#include "app/board/BoardHeadless.h"
#include "app/board/BoardPlay.h"
#include "app/board/BoardScreen.h"
#include "app/cli/CommandLine.h"
#include "app/cli/Commands.h"
#include "app/cli/RunFiles.h"
#include "app/records/DailyGame.h"
#include "app/records/HistoryRecorder.h"
#include "app/records/Stats.h"
#include "app/records/TraceWriter.h"
#include "app/screens/ScreenDress.h"
#include "app/screens/StatsScreen.h"
#include "host/HostOutputs.h"
#include "host/HostRunner.h"
#include "platform/OspHost.h"
#include "platform/OspIo.h"
#include "platform/OspLog.h"
#include "sound/AudioPlay.h"
#include "store/HistoryDb.h"
#include "store/SettingsDb.h"
#include "store/StoreRetry.h"

// The project's version, given by the build.
#ifndef TARVIK_VERSION
#define TARVIK_VERSION "unknown"
#endif

#ifndef TARVIK_RELATIVE_RES_DIR
#define TARVIK_RELATIVE_RES_DIR ""
#endif
#ifndef TARVIK_INSTALLED_RES_DIR
#define TARVIK_INSTALLED_RES_DIR ""
#endif

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
// How long a command of the history waits for a file another copy holds.
constexpr int kCommandWaitMs = 30000;
// How long the start waits to set the history up; past that the first
// write does it.
constexpr int kPrepareWaitMs = 3000;

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// An install moved to another prefix keeps its layout: the resources sit at
// the same place relative to the executable as where they were installed.
void FindRelocatedResources() {
    if (const char* env = std::getenv("TARVIK_RES"); env && *env) return;
    const std::string relative = TARVIK_RELATIVE_RES_DIR;
    if (relative.empty()) return;
    char* base = SDL_GetBasePath();
    if (!base) return;
    const std::string folder = base;
    SDL_free(base);
    if (!IsFolder(folder + "res") && IsFolder(folder + relative)) Osp::Host::SetResourceFolder(folder + relative);
}

// A headless run is a test, a replay or a bot, never the player's own game:
// without a folder named for it, it keeps its scores and settings in a fresh
// folder of its own, removed when the run ends.
class ScratchHome {
public:
    ~ScratchHome() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    bool Make() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "tarvik-home-XXXXXX").string();
        if (ec || !mkdtemp(pattern.data())) return false;
        m_path = pattern;
        return true;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Output to a closed or full standard output is a failure, not a success
// that printed nothing.
int FlushStdout(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Osp::Log::Say("tarvik", "cannot write to the standard output: %s", std::strerror(errno));
        return status == 0 ? kExitFailure : status;
    }
    return status;
}

// The game writes its database, journal and settings into the data folder;
// inside the resource folder they would sit among (or replace) the files the
// game reads, and an install's resources would be written to.
bool DataFolderOutsideResources(const std::string& home, const std::string& resources, std::string& error) {
    if (resources.empty()) return true;
    std::error_code ec;
    const std::filesystem::path h = std::filesystem::weakly_canonical(std::filesystem::absolute(home, ec), ec);
    const std::filesystem::path r = std::filesystem::weakly_canonical(std::filesystem::absolute(resources, ec), ec);
    if (ec || r.empty()) return true;
    auto inside = std::mismatch(r.begin(), r.end(), h.begin(), h.end());
    // Trailing slashes give an empty last part; it matches anything.
    const bool under = inside.first == r.end() || (std::next(inside.first) == r.end() && inside.first->empty());
    if (!under) return true;
    error = std::string(h == r ? "that is" : "that is inside") + " the resource folder " + r.string() +
            ", which the game reads: the data folder must be another";
    return false;
}

int Usage(const std::string& message) {
    Osp::Log::Say("tarvik", "%s (see tarvik --help)", message.c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    Osp::Host::SetFolderSources({"TARVIK_RES", "TARVIK_HOME", TARVIK_INSTALLED_RES_DIR, "tarvik"});
    Osp::Host::SetFontVariable("TARVIK_FONT");
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) return Usage(error);
    if (line.help) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        return FlushStdout(0);
    }
    if (line.version) {
        std::fputs(CommandLineVersion(TARVIK_VERSION).c_str(), stdout);
        return FlushStdout(0);
    }

    if (!line.resFolder.empty()) {
        if (!IsFolder(line.resFolder)) return Usage("--res: there is no folder " + line.resFolder);
        Osp::Host::SetResourceFolder(line.resFolder);
    } else {
        FindRelocatedResources();
    }
    // The data folder named on the line or by the variable: the same checks
    // for both, so that a file named TARVIK_HOME stops the run as --home does.
    const char* homeVariable = std::getenv("TARVIK_HOME");
    const std::string namedHome = !line.homeFolder.empty() ? line.homeFolder
                                  : homeVariable           ? homeVariable
                                                           : "";
    const std::string homeSource = !line.homeFolder.empty() ? "--home" : "TARVIK_HOME";
    if (!namedHome.empty()) {
        if (!DataFolderOutsideResources(namedHome, Osp::Host::GetResourceFolder(), error))
            return Usage(homeSource + " " + Osp::Host::QuoteOutside(namedHome) + ": " + error);
        std::error_code ec;
        std::filesystem::create_directories(namedHome, ec);
        if (!IsFolder(namedHome))
            return Usage(homeSource + ": cannot make the folder " + Osp::Host::QuoteOutside(namedHome) + ": " +
                         (ec ? ec.message() : std::string(std::strerror(ENOTDIR))));
        if (!line.homeFolder.empty()) Osp::Host::SetHomeFolder(line.homeFolder);
    } else if (Osp::Host::GetHomeFolder().empty()) {
        // The game still plays; it only cannot keep the best score.
        Osp::Log::Say("tarvik", "no data folder, so nothing is kept: %s (set TARVIK_HOME or use --home)",
                      Osp::Host::GetHomeFolderProblem().c_str());
    }
    // Before any command or run: no output may destroy what is read or kept.
    if (!CheckRunFiles(line, error)) return Usage(error);
    // The history's commands run outside any game: a file that another copy
    // holds (setting up an older file's totals takes seconds) is waited for,
    // not called unreadable.
    if (line.stats || !line.exportWhich.empty()) Osp::Io::Database::SetDefaultWaitLimit(kCommandWaitMs);
    if (line.stats) return FlushStdout(PrintStats(line.json));
    if (!line.exportWhich.empty()) return FlushStdout(ExportReplay(line.exportWhich, line.exportFile));
    if (!line.verify.empty()) return FlushStdout(VerifyReplay(line.verify));

    ScratchHome scratch;
    const char* homeEnv = std::getenv("TARVIK_HOME");
    if (line.headless && line.homeFolder.empty() && !(homeEnv && *homeEnv)) {
        if (!scratch.Make()) {
            Osp::Log::Say("tarvik", "cannot make a data folder for the headless run");
            return kExitFailure;
        }
        Osp::Host::SetHomeFolder(scratch.Path());
    }
    const char* silentEnv = std::getenv("TARVIK_SILENT");
    bool storedSilent = false;
    if (line.silent || (silentEnv && std::string(silentEnv) == "1"))
        Osp::Host::SetSilentMode(true);
    else if (SettingsDb::GetSilent(storedSilent))
        Osp::Host::SetSilentMode(storedSilent);

    // Before the first frame: what a file of an older version needs made
    // (its totals, summed from every game) is made now, not in the time-up
    // frame's write of the first game.
    if (line.replay.empty()) {
        Osp::Io::Database::SetDefaultWaitLimit(kPrepareWaitMs);
        HistoryDb::Prepare();
        Osp::Io::Database::SetDefaultWaitLimit(Osp::Io::Database::kBusyTimeoutMs);
    }

    Osp::Host::RunConfig config;
    config.title = "Tarvik";
    config.iconPath = "/Res/tarvik.png";
    config.idleStepMs = Form1::kFramePeriodMs;
    config.headless = line.headless;
    config.frames = line.frames;
    config.screenshotPath = line.screenshot;
    config.recordPath = line.record;
    config.silentChanged = [](bool silent) { SettingsDb::StoreSilent(silent); };
    config.soundVolume = &EffectsVolume;
    config.textWanted = [] { return BoardScreen::WantsText(); };
    config.textTyped = [](const std::string& text) { BoardScreen::Typed(text); };
    gameAutoplay = line.autoplay;
    gameRewardCues = !line.headless || line.cues;
    config.frameLogPath = line.frameLog;
    config.scaleGiven = Osp::Host::ParseScaleMode(line.scale, config.scale);

    Osp::Host::Script script;
    int inputDay = 0;  // the day a "# daily-day" line of the script names
    if (!line.input.empty()) {
        std::string text;
        if (!Osp::Host::LoadScript(line.input, script, error, &text))
            return Usage("script " + Osp::Host::QuoteOutside(line.input) + ": " + error);
        config.script = script.events;
        inputDay = DayInScript(text);
    }

    // A replay plays its own script, where nothing of the player's is read
    // or written.
    Replay replay;
    std::unique_ptr<PrivateHome> replayHome;
    if (!line.replay.empty()) {
        if (!FindReplay(line.replay, replay, error)) return Usage("--replay " + line.replay + ": " + error);
        replayHome = std::make_unique<PrivateHome>(replay.court);
        if (!replayHome->Ready()) return kExitFailure;
        config.script = replay.events;
        // It ends with its game, or sooner at a --frames given, and plays its script alone.
        const int replayEnd = replay.frames + kReplayMarginFrames;
        config.frames = line.frames > 0 && line.frames < replayEnd ? line.frames : replayEnd;
        gameNoDemo = true;
        gameReplay = true;
        gameReplayName = line.replayName;
    }
    int dailyDay = 0;

    if (!line.replay.empty()) {
        gameSeed = {true, replay.seed};
    } else if (line.daily && !(line.headless && !line.server.empty())) {
        dailyDay = UtcDay(std::time(nullptr));
        gameSeed = {true, DailySeed(dailyDay)};
        DailyGame::ExpectDailyGame(dailyDay);
    } else if (line.hasSeed) {
        gameSeed = {true, line.seed};
    } else if (script.hasSeed) {
        gameSeed = {true, script.seed};
    } else {
        // A record and the history must know the seed, or their replays
        // would start elsewhere; it comes from the clock as the game's own would.
        gameSeed = {true, static_cast<unsigned int>(std::time(nullptr))};
    }
    // The board: in a headless run only with --server; in a window when the
    // data folder keeps it on (or --server turns it on).
    const std::string home = Osp::Host::GetHomeFolder();
    if (line.newPlayer) {
        if (home.empty() || !Board::ForgetPlayer(home, error)) return Usage("--new-player: " + error);
        std::printf("the board's name and secret are forgotten; the next game on the board asks for a name\n");
    }
    const bool boardHeadless = line.headless && !line.server.empty();
    int firstGameBoard = kHistoryOffBoard;  // the board's run the first game plays, if any
    if (boardHeadless) {
        if (line.server == "off") return Usage("--server off turns the window's board off; a headless run has none");
        unsigned seed = 0;
        bool onBoard = false;
        if (const int status = BoardHeadless::Prepare(home, line.server, line.boardName, line.daily, seed, onBoard))
            return status == kExitUsage ? Usage("the board cannot be used") : status;
        if (onBoard) {
            gameSeed = {true, seed};
            firstGameBoard = line.daily ? kHistoryBoardDaily : kHistoryBoardOpen;
        }
    } else if (!line.headless && line.replay.empty() && !home.empty()) {
        Board::Account account;
        if (!Board::LoadAccount(home, account, error)) Osp::Log::Say("board", "%s", error.c_str());
        if (!line.server.empty()) {
            account.on = line.server != "off";
            if (account.on) account.server = line.server;
            if (!Board::SaveAccount(home, account, error)) Osp::Log::Say("board", "%s", error.c_str());
        }
        BoardPlay::Begin(home, account, line.boardName, line.daily);
    }
    // A DAILY GAME click plays the run's day: the script's, or the day of the
    // click itself, so that a game keeps the day it started (the day its
    // replay's date line tells); a record fixes the day its start notes.
    DailyGame::SetRunDay(inputDay ? inputDay : line.record.empty() ? 0 : UtcDay(std::time(nullptr)));
    if (!line.record.empty()) config.recordComments.push_back("seed " + std::to_string(gameSeed.value));
    if (!line.record.empty()) config.recordComments.push_back(DayNote(DailyGame::RunDay()));


    TraceWriter trace;
    if (!line.trace.empty() && !trace.Open(line.trace)) return kExitFailure;
    HistoryRecorder history(gameSeed.value, dailyDay, line.trace.empty() ? nullptr : &trace);
    history.SetEnabled(line.replay.empty());
    history.SetFirstGameBoard(firstGameBoard);
    HistoryRecorder::SetActive(&history);
    Osp::Host::SetFrameObserver(&history);
    Osp::Host::SetEscapeAsOkKey(&FormEscapeIsOk);
    Osp::Host::SetScreenQueries(&FormScreenButtonsWanted, &FormStatisticsReady);
    Osp::Host::SetBoardQuery(&FormBoardState);

    Osp::Host::ConfigureRun(config);
    int status = OspMain(argc, argv);
    // A best (or a game) that found the file busy is tried until the end;
    // one that never got in fails a headless run, whose caller must know.
    if (!StoreRetry::FinishPending() && status == 0 && line.headless) status = kExitFailure;
    if (boardHeadless && status == 0) status = BoardHeadless::Finish(scratch.Path().empty());
    BoardPlay::End();
    Osp::Host::SetFrameObserver(nullptr);
    HistoryRecorder::SetActive(nullptr);
    if (!trace.Close() && status == 0) status = kExitFailure;
    // Stopped by a signal with every output written: the shell's usual status.
    if (status == 0 && Osp::Host::StopSignal() != 0) status = 128 + Osp::Host::StopSignal();
    // The exit status keeps only 8 bits; a failure must not wrap to 0.
    if (status != 0 && (status & 0xFF) == 0) status = kExitFailure;
    return status;
}

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "store/StoreMerge.h"

// The page's way to merge what another tab stored: it writes the stored copy
// of the game's file to this path, calls this between two frames, then
// stores the merged file. 0 when merged; otherwise the reason is logged and
// this tab's file is left as it was.
extern "C" EMSCRIPTEN_KEEPALIVE int tarvik_merge_stored() {
    std::string message;
    if (MergeStoreFrom("/tmp/tarvik-stored.Db", message)) return 0;
    std::fprintf(stderr, "store: cannot merge the stored copy: %s\n", message.c_str());
    return 1;
}
#endif
