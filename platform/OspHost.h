// SPDX-License-Identifier: Zlib
// OspHost.h: the hooks through which a desktop host drives our Osp stand-in.
// No phone program calls any of this; the application code never includes
// it (a test of the tree holds that rule). What the host controls here:
//   - where Application::Execute hands the run (the run entry) and what the
//     application may ask of the run in progress;
//   - the roots of the "/Res/" and "/Home/" paths, and where a font may be named;
//   - the tick source (the monotonic clock or a virtual one);
//   - the timers' due times and their expiry;
//   - the redraw queue and the display the current form is shown on;
//   - the silent switch, the audio device and the clips being started.
// Everything is called on the UI thread unless said otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "platform/OspApp.h"
#include "platform/OspBase.h"

namespace Osp {
namespace Host {

// ---- The run behind Application::Execute -----------------------------------

// What the application object may ask of the run in progress.
class IAppRun {
public:
    virtual ~IAppRun() = default;
    virtual Osp::App::Application* GetApplication() const = 0;
    virtual Osp::App::AppFrame* GetAppFrame() const = 0;
    // Ends the application after the current event.
    virtual void RequestQuit() = 0;
};
// The run in progress; the host sets it for the length of one Execute, and
// null when it ends.
void SetCurrentRun(IAppRun* run);
IAppRun* GetCurrentRun();

// Said by the application while it handles an input event that a screen of
// its own took before the game could see it (the board screen): the run
// leaves that event out of its record and of the frame observer, so that a
// kept game holds only what the game was given and replays the same without
// the screen. TakeInputLeftOut reads the mark and clears it.
void LeaveInputOutOfRecord();
bool TakeInputLeftOut();

// Execute hands the whole run to the entry: create the application through
// the factory, drive it to its end, and give the outcome. Without an entry,
// Execute fails with E_INVALID_STATE.
using RunEntry = Osp::Base::result (*)(Osp::App::ApplicationFactory factory);
void SetRunEntry(RunEntry entry);

// ---- Paths ------------------------------------------------------------------

// Maps a framework path to a host path; false (and hostPath untouched) when
// the path is refused or its folder is unknown. "/Res/name" is the read-only
// resource folder, "/Home/name" the player's data folder; any other path, and
// any name with an empty, "." or ".." component, is refused: nothing outside
// the two folders is ever opened through them.
bool ResolvePath(const Osp::Base::String& path, std::string& hostPath);

// Where the folders come from when nothing is set explicitly: environment
// variables that name them, the resource folder of an install, and the name
// under which the data folder is asked of the desktop (the XDG data home).
// Empty fields are skipped.
struct FolderSources {
    std::string resourceVariable;
    std::string homeVariable;
    std::string installedResources;
    std::string applicationName;
};
void SetFolderSources(const FolderSources& sources);

// Resource folder: an explicit setting, else the resource variable, else
// "res/" beside the executable, else the installed folder. Setting "" drops
// the explicit setting.
void SetResourceFolder(const std::string& folder);
std::string GetResourceFolder();

// Data folder: an explicit setting, else the home variable, else the XDG data
// home of the application name. Empty when none can be had. Setting "" drops
// the explicit setting.
void SetHomeFolder(const std::string& folder);
std::string GetHomeFolder();
// Why GetHomeFolder is empty (no usable XDG_DATA_HOME or HOME, or the folder
// could not be made); empty when it is not.
std::string GetHomeFolderProblem();
// The folder the player's own runs keep their data in, whatever this run
// was told: the home variable, else the XDG data home of the application
// name. Neither made nor checked; empty when none can be had.
std::string GetPlayerHomeFolder();

// ---- Fonts ------------------------------------------------------------------

// The environment variable through which a user names the TrueType file to
// draw text with, in place of fontconfig's match; empty (the default): none.
void SetFontVariable(const std::string& name);
// Starts finding the system's font files (fontconfig) on a thread of its
// own, so that a window's first frame does not wait for it; the first font
// asked for waits for the answer. Before the first font.
void FindFontsInBackground();

// ---- Time and timers --------------------------------------------------------

// Switches GetTicks to a virtual clock reading startMs; it moves only when
// advanced. UseRealClock goes back to the monotonic clock.
void UseVirtualClock(long long startMs = 0);
void AdvanceVirtualClock(long long ms);
void UseRealClock();
bool IsVirtualClock();

// Earliest due time (ticks in ms) among pending timers; false when none is pending.
bool GetNextTimerDue(long long& dueMs);
// Expires the earliest pending timer whose due time is at most nowMs and
// returns true; false (nothing called) when none is due. One timer per call,
// so the caller can handle what the expiry asked for before the next.
bool FireNextDueTimer(long long nowMs);
int GetPendingTimerCount();

// ---- Drawing ----------------------------------------------------------------

// The screen the frame's current form is shown on (the window host).
class IDisplay {
public:
    virtual ~IDisplay() = default;
    // pixels: width x height 0xAARRGGBB words, pitch = width, valid only for the call.
    virtual void Present(const std::uint32_t* pixels, int width, int height) = 0;
};
// Null (the default) shows nothing, as in the headless host and tests.
void SetDisplay(IDisplay* display);

// Serves the redraw requests made so far, in the order they were made (one
// Draw, then a Show when asked, per control); returns how many controls were
// drawn. Requests made while serving wait for the next call.
int DrawPendingControls();
bool HasPendingRedraw();

// ---- Sound ------------------------------------------------------------------

// The desktop's silent switch behind SettingInfo "SilentMode".
void SetSilentMode(bool silent);
bool GetSilentMode();

// Called with the framework path ("/Res/pip.wav") of every clip a player
// starts (every successful Play: start, restart or resume), whether or not a
// device plays it. Null switches it off. Called on the thread that calls Play.
using PlayObserver = void (*)(const std::string& framePath);
void SetPlayObserver(PlayObserver observer);
// Starts opening the audio device on a thread of its own, so that a slow
// sound server or ALSA probe delays no frame. Players made meanwhile open
// their files at once, start their clips unheard (the play observer still
// hears of them) and, once the device is open, decode each clip at its
// first play; nothing waits for it. Must come before the first player.
void OpenAudioDeviceInBackground();
// Settles a background opening that has finished: its one "audio:" line, if
// any, and the clips of the players made meanwhile. Never waits. Between
// frames: while nothing plays, the device is paused so that its thread mixes
// nothing; the next clip started resumes it.
void PollAudioDevice();
// Waits for a background opening to finish and settles it (before the end
// of a run); at once when none is under way.
void WaitForAudioDevice();
// Whether the mixer has a real audio device open (false: no player exists
// yet, or players run on the silent device and make no sound).
bool IsAudioDeviceOpen();
// Makes players use SDL's silent "dummy" audio driver instead of a device,
// for the whole run. Must come before the first player is created. Without
// it, a machine with no usable device says so once on stderr and falls back
// to the same silent driver by itself.
void UseSilentAudioDevice();
// Makes players use no audio at all, not even the silent driver: SDL's audio
// is never started. Players still find their files, keep their volumes and
// report every clip they start to the play observer; each clip is over as
// soon as it starts. For runs that only check a game (its rules need no
// sound). Must come before the first player or after the last; false undoes it.
void UseNoAudioDevice(bool none = true);

}  // namespace Host
}  // namespace Osp
