// main.cpp: the desktop's way into the module. Reads the command line, sets
// up the folders, the silent switch and the run (window or headless, inputs
// and outputs), then enters the module through OspMain as the phone would.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "CommandLine.h"
#include "Form1.h"
#include "HostRunner.h"
#include "OspHost.h"
#include "OspLog.h"
#include "Tarvik2Entry.h"
#include "TraceWriter.h"

#ifndef TARVIK_RELATIVE_RES_DIR
#define TARVIK_RELATIVE_RES_DIR ""
#endif
#ifndef TARVIK_INSTALLED_RES_DIR
#define TARVIK_INSTALLED_RES_DIR ""
#endif

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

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

int Usage(const std::string& message) {
    Osp::Log::Say("tarvik", "%s (see tarvik --help)", message.c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    Osp::Host::SetFolderSources({"TARVIK_RES", "TARVIK_HOME", TARVIK_INSTALLED_RES_DIR, "tarvik"});
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) return Usage(error);
    if (line.help) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    }

    if (!line.resFolder.empty()) {
        if (!IsFolder(line.resFolder)) return Usage("--res: there is no folder " + line.resFolder);
        Osp::Host::SetResourceFolder(line.resFolder);
    } else {
        FindRelocatedResources();
    }
    if (!line.homeFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(line.homeFolder, ec);
        if (!IsFolder(line.homeFolder)) return Usage("--home: cannot make the folder " + line.homeFolder);
        Osp::Host::SetHomeFolder(line.homeFolder);
    }
    const char* silentEnv = std::getenv("TARVIK_SILENT");
    if (line.silent || (silentEnv && std::string(silentEnv) == "1")) Osp::Host::SetSilentMode(true);

    Osp::Host::RunConfig config;
    config.title = "Tarvik";
    config.iconPath = "/Res/tarvik.png";
    config.idleStepMs = Form1::kFramePeriodMs;
    config.headless = line.headless;
    config.frames = line.frames;
    config.screenshotPath = line.screenshot;
    config.recordPath = line.record;
    config.frameLogPath = line.frameLog;
    config.scaleGiven = Osp::Host::ParseScaleMode(line.scale, config.scale);

    Osp::Host::Script script;
    if (!line.input.empty()) {
        if (!Osp::Host::LoadScript(line.input, script, error)) return Usage("script " + line.input + ": " + error);
        config.script = script.events;
    }

    if (line.hasSeed) {
        gameSeed = {true, line.seed};
    } else if (script.hasSeed) {
        gameSeed = {true, script.seed};
    } else if (!line.record.empty()) {
        // A record must name its seed, or its replay would start elsewhere.
        gameSeed = {true, static_cast<unsigned int>(std::time(nullptr))};
    }
    if (!line.record.empty()) config.recordComments.push_back("seed " + std::to_string(gameSeed.value));

    TraceWriter trace;
    if (!line.trace.empty()) {
        if (!trace.Open(line.trace)) return kExitFailure;
        Osp::Host::SetFrameObserver(&trace);
    }

    Osp::Host::ConfigureRun(config);
    int status = OspMain(argc, argv);
    Osp::Host::SetFrameObserver(nullptr);
    if (!trace.Close() && status == 0) status = kExitFailure;
    // The exit status keeps only 8 bits; a failure must not wrap to 0.
    if (status != 0 && (status & 0xFF) == 0) status = kExitFailure;
    return status;
}
