// SPDX-License-Identifier: Zlib
// Verify.cpp: the replay's claims, its replayed game, and the verdict.
#include "core/Verify.h"

#include <ctime>

#include "core/DailySeed.h"
#include "core/GameRun.h"
#include "core/GameTally.h"
#include "platform/OspHost.h"

namespace {

// Hears a replayed run: the frame at which the time ran out and the score.
class VerifyObserver : public Osp::Host::IFrameObserver, public GameEvents {
public:
    void OnFrameStarting(int) override {}
    void OnFrameDrawn(int frame) override {
        // The time-up event carries no frame number, so OnTimeUp just sets a flag and the frame is
        // read here, at the next drawn-frame call. Clearing the flag first keeps later frames from
        // overwriting the result.
        if (!m_timeUpPending) return;
        m_timeUpPending = false;
        m_timeUpFrame = frame;
        m_score = m_tally.Score();
        // Nothing after the time-up can change the verdict: stop there.
        if (Osp::Host::Runner* runner = Osp::Host::Runner::Current()) runner->RequestQuit();
    }
    // The game's events are passed on to the tally, which needs the start, shots and baskets
    // before the time-up to give the score read in OnFrameDrawn.
    void OnGameStarted(unsigned seed, int court) override { m_tally.OnGameStarted(seed, court); }
    void OnShot(const GameShot& shot) override { m_tally.OnShot(shot); }
    void OnBasket(const GameBasket& basket) override { m_tally.OnBasket(basket); }
    void OnTimeUp(int score) override {
        m_tally.OnTimeUp(score);
        m_timeUpPending = true;
    }
    // Zero stands for a run that never reached its time-up; RecordReplay and VerifyReplayText both
    // test for it.
    int m_timeUpFrame = 0;  // the first time-up heard
    int m_score = 0;

private:
    GameTally m_tally;
    bool m_timeUpPending = false;
};

// The claims a replay's header makes beyond its script: which version
// played it and whether it was a daily game. Empty when they hold, else
// what failed.
std::string CheckClaims(const Replay& replay) {
    // A game keeps the day it started, which the date line tells.
    if (replay.daily != 0 && replay.format >= 2 && DayOfMoment(replay.date) != replay.daily)
        return "the daily day " + DayText(replay.daily) + " is not the day the game started (" + replay.date + ")";
    // Text that is no version gives -1, which falls below the oldest replayable version and so is
    // refused by the same test. "1.2.3" becomes 10203 and passes if this program is at least that
    // new.
    const int version = VersionNumber(replay.version);
    if (version < kOldestReplayableVersion || version > ProgramVersion())
        return "version " + replay.version + " is not one this program (" + VersionText(ProgramVersion()) +
               ") can replay";
    // An ordinary game has no daily claim left to prove; the checks below concern the day and its
    // seed.
    if (replay.daily == 0) return "";
    if (replay.format < 2) return "the daily claim lies outside the digest of this old replay, so it proves nothing";
    if (DayText(replay.daily).empty() || DailySeed(replay.daily) != replay.seed)
        return "the seed " + std::to_string(replay.seed) + " is not the daily seed of " +
               (DayText(replay.daily).empty() ? std::to_string(replay.daily) : DayText(replay.daily));
    return "";
}

// A claim no game can make: a daily day the calendar lacks, or a day (or
// start) after tomorrow's UTC date, when no game has been played yet
// anywhere. Empty when there is none.
std::string ImpossibleClaim(const Replay& replay) {
    // Days are yyyymmdd numbers, so comparing them as integers follows the calendar, even across a
    // month's end: 20250228 < 20250301. One day of 86400 seconds is allowed beyond the present UTC
    // date.
    const int tomorrow = UtcDay(std::time(nullptr) + 86400);
    if (replay.daily != 0 && !IsRealDay(replay.daily))
        return "the daily day " + std::to_string(replay.daily) + " is no day of the calendar";
    if (replay.daily > tomorrow)
        return "the daily day " + DayText(replay.daily) + " has not come yet (tomorrow is " + DayText(tomorrow) + ")";
    // A date line that is not a moment gives 0 and passes this test. Format 1 is left out because
    // its digest does not cover the date.
    if (replay.format >= 2 && DayOfMoment(replay.date) > tomorrow)
        return "the game cannot have started on " + replay.date + ", after tomorrow (" + DayText(tomorrow) + ")";
    return "";
}

// The first failure sets the check name and headline message, later ones just join the list, so
// the order of the calls in VerifyReplayText decides what is reported first.
void Fail(VerifyOutcome& outcome, const char* check, const std::string& message) {
    if (outcome.failures.empty()) {
        outcome.check = check;
        outcome.message = message;
    }
    outcome.failures.push_back(message);
}

// Points the resources at a folder for the life of the object.
class ResourcesAt {
public:
    // With an empty folder nothing is changed, and m_set keeps the destructor from restoring a
    // folder that was never saved.
    explicit ResourcesAt(const std::string& folder) : m_set(!folder.empty()) {
        if (!m_set) return;
        m_previous = Osp::Host::GetResourceFolder();
        Osp::Host::SetResourceFolder(folder);
    }
    ~ResourcesAt() {
        if (m_set) Osp::Host::SetResourceFolder(m_previous);
    }
    // A copy would restore the previous folder a second time, possibly while the original is still
    // in use.
    ResourcesAt(const ResourcesAt&) = delete;
    ResourcesAt& operator=(const ResourcesAt&) = delete;

private:
    bool m_set;
    std::string m_previous;
};

}  // namespace

bool RecordReplay(unsigned seed, int court, const std::vector<Osp::Host::InputEvent>& script, int lastFrame,
                  const std::string& date, Replay& replay) {
    VerifyObserver observer;
    GameRunOptions run;
    run.seed = seed;
    run.court = court;
    run.script = script;
    run.frames = lastFrame;
    run.events = &observer;
    run.observer = &observer;
    // The caller's replay is assigned at the very end, so a failed run leaves it untouched.
    if (!RunGame(run).ran || observer.m_timeUpFrame == 0) return false;
    Replay made;
    // The format stays 2 and daily stays 0, so the result is an ordinary game whatever its seed.
    made.version = VersionText(ProgramVersion());
    made.date = date;
    made.seed = seed;
    made.court = court;
    made.frames = observer.m_timeUpFrame;
    made.score = observer.m_score;
    // Events after the time-up must go, since a replay holding one is refused by ParseReplay.
    for (const Osp::Host::InputEvent& e : script)
        if (e.frame <= observer.m_timeUpFrame) made.events.push_back(e);
    replay = std::move(made);
    return true;
}

VerifyOutcome VerifyReplayText(const std::string& text, const VerifyOptions& options) {
    VerifyOutcome outcome;
    bool digestOk = false;
    std::string error;
    if (!ParseReplay(text, outcome.replay, digestOk, error)) {
        outcome.kind = VerifyOutcome::Kind::BadFile;
        outcome.check = "format";
        outcome.message = error;
        return outcome;
    }
    const Replay& replay = outcome.replay;
    const std::string impossible = ImpossibleClaim(replay);
    if (!impossible.empty()) {
        outcome.kind = VerifyOutcome::Kind::BadFile;
        outcome.check = "claim";
        outcome.message = impossible;
        return outcome;
    }
    // This must stand before RunGame and live until the function returns, so that the run finds
    // its resources and every return path restores the old folder.
    ResourcesAt resources(options.resFolder);
    VerifyObserver observer;
    GameRunOptions run;
    run.seed = replay.seed;
    run.court = replay.court;
    run.draw = options.draw;
    run.script = replay.events;
    // The margin lets a late time-up be named: with 2712 claimed the run may go on to frame 2742,
    // so one at 2720 is reported as such.
    run.frames = replay.frames + kReplayMarginFrames;
    run.events = &observer;
    run.observer = &observer;
    const GameRunResult ran = RunGame(run);
    outcome.timeUpFrame = observer.m_timeUpFrame;
    outcome.score = observer.m_score;
    // An interruption is tested before any comparison, because a run cut short has no time-up and
    // would look like a false claim.
    if (ran.stopSignal != 0) {
        outcome.kind = VerifyOutcome::Kind::Interrupted;
        outcome.check = "stopped";
        outcome.message = "the check was interrupted before its end; nothing is known";
        outcome.stopSignal = ran.stopSignal;
        return outcome;
    }
    if (!ran.ran) {
        outcome.kind = VerifyOutcome::Kind::Failed;
        outcome.check = "run";
        outcome.message = "the replay could not be run";
        return outcome;
    }
    // From here a failed check does not return; the later ones still run and add their own
    // sentences.
    if (!digestOk) Fail(outcome, "digest", "the file does not match its digest (a line was changed)");
    const std::string claims = CheckClaims(replay);
    if (!claims.empty()) Fail(outcome, "claim", claims);
    // Scores are compared just when the frames agree, so a wrong time-up is not reported a second
    // time as a wrong score.
    if (observer.m_timeUpFrame != replay.frames) {
        if (observer.m_timeUpFrame == 0)
            Fail(outcome, "time-up", "the time does not run out by frame " + std::to_string(replay.frames) + ", as claimed");
        else
            Fail(outcome, "time-up", "the time runs out at frame " + std::to_string(observer.m_timeUpFrame) +
                                         ", not at frame " + std::to_string(replay.frames) + " as claimed");
    } else if (observer.m_score != replay.score) {
        Fail(outcome, "score", "the replay scores " + std::to_string(observer.m_score) + ", the file claims " +
                                   std::to_string(replay.score));
    }
    outcome.kind = outcome.failures.empty() ? VerifyOutcome::Kind::Verified : VerifyOutcome::Kind::Differs;
    return outcome;
}
