// SPDX-License-Identifier: Zlib
// The history seen from the application: a whole headless game leaves one
// row whose figures agree with its trace, and the trace is the same with the
// history watching; replays verify, and an altered claim or line does not;
// replay files are read as untrusted; the daily seed follows the UTC date;
// the statistics of a small fixture; and the statistics screen's picture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/Form1.h"
#include "app/GameEventsFanOut.h"
#include "app/Tarvik2Entry.h"
#include "app/cli/Commands.h"
#include "app/records/DailyGame.h"
#include "app/records/HistoryRecorder.h"
#include "app/records/Stats.h"
#include "app/records/TraceWriter.h"
#include "app/screens/DailyLabel.h"
#include "app/screens/StatsScreen.h"
#include "core/Replay.h"
#include "host/HostPng.h"
#include "host/HostRunner.h"
#include "platform/OspHost.h"
#include "store/HistoryDb.h"
#include "tests/GameFixture.h"
#include "tests/TestSupport.h"

namespace {

using tarvik_test::TempDir;

// Seed 7 puts the first ball on spot 18 (265, 190); this drag scores one
// basket with it. The second shot, a press on the ball, misses.
const char* const kScript =
    "# seed 7\n"
    "5 press 265 190\n6 move 175 86\n8 release 175 86\n"
    "60 press 200 200\n61 release 200 200\n";
constexpr int kFrames = 2800;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Field(const std::string& line, const std::string& name) {
    const std::size_t at = line.find("\"" + name + "\":");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + name.size() + 3);
}

// One headless run of a script in this process, as main runs it, with or
// without the history watching; returns the trace.
std::string RunGame(const TempDir& dir, bool withHistory, const char* text = kScript, int frames = kFrames) {
    Osp::Host::Script script;
    std::istringstream in(text);
    std::string error;
    EXPECT_TRUE(Osp::Host::ParseScript(in, script, error)) << error;
    Osp::Host::RunConfig config;
    config.headless = true;
    config.frames = frames;
    config.idleStepMs = Form1::kFramePeriodMs;
    config.script = script.events;
    const std::string tracePath = dir.File(withHistory ? "with.jsonl" : "without.jsonl");
    TraceWriter trace;
    EXPECT_TRUE(trace.Open(tracePath));
    HistoryRecorder history(script.seed, 0, &trace);
    if (withHistory) HistoryRecorder::SetActive(&history);
    Osp::Host::SetFrameObserver(withHistory ? static_cast<Osp::Host::IFrameObserver*>(&history) : &trace);
    Osp::Host::ConfigureRun(config);
    gameSeed = {true, script.seed};
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(OspMain(1, argv), 0);
    gameSeed = {};
    HistoryRecorder::SetActive(nullptr);
    Osp::Host::SetFrameObserver(nullptr);
    Osp::Host::ConfigureRun(Osp::Host::RunConfig());
    EXPECT_TRUE(trace.Close());
    if (withHistory) {
        EXPECT_EQ(history.LastWrite(), 1);
    }
    return Slurp(tracePath);
}

class HistoryRun : public ::testing::Test {
protected:
    void SetUp() override { tarvik_test::UseCommittedResources(); }
    tarvik_test::ScopedHome m_home;
    TempDir m_out;
};

TEST_F(HistoryRun, AWholeHeadlessGameLeavesARowThatAgreesWithItsTrace) {
    const std::string trace = RunGame(m_out, true);
    EXPECT_EQ(trace, RunGame(m_out, false)) << "the history changes nothing the trace sees";

    // What the trace says: the rises of the score, the shot serials, the
    // frame at which the state became time-up.
    std::istringstream lines(trace);
    std::string line;
    int baskets = 0, score = 0, lastScore = 0, timeUp = 0, serials = 0;
    while (std::getline(lines, line)) {
        score = Field(line, "score");
        if (score > lastScore) ++baskets;
        lastScore = score;
        for (std::size_t at = line.find("\"serial\":"); at != std::string::npos; at = line.find("\"serial\":", at + 1))
            serials = std::max(serials, std::atoi(line.c_str() + at + 9) + 1);
        if (!timeUp && Field(line, "state") == GAME_STATE_TIME_UP) timeUp = Field(line, "frame");
    }
    ASSERT_GT(baskets, 0) << "the fixture's first shot scores";

    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    ASSERT_EQ(games.size(), 1u) << "only the run with the history watching keeps its game";
    const HistoryGame& g = games.front();
    EXPECT_EQ(g.score, score);
    EXPECT_EQ(g.shots, serials);
    EXPECT_EQ(g.baskets, baskets);
    EXPECT_EQ(g.cleans, 0) << "the shot touches the rim";
    EXPECT_EQ(g.longestRun, 1);
    EXPECT_EQ(g.topMultiplier, 1);
    EXPECT_EQ(g.frames, timeUp);
    EXPECT_EQ(g.seed, 7u);
    EXPECT_EQ(g.court, 0);
    EXPECT_EQ(g.daily, 0);
    EXPECT_EQ(g.version, ProgramVersion());
    EXPECT_EQ(g.dayUtc, UtcDay(std::time(nullptr))) << "unless the test ran across midnight UTC";
    std::vector<HistorySpot> spots;
    ASSERT_TRUE(HistoryDb::GetSpots(spots));
    ASSERT_FALSE(spots.empty());
    EXPECT_EQ(spots.back().spot, 18);
    EXPECT_EQ(spots.back().shots, 1);
    EXPECT_EQ(spots.back().baskets, 1);
}

// Two games in which guessing the baskets from the score went wrong: in the
// first, a ball that had scored still covered the lower gate point when
// another with the same points scored, and the basket went to the wrong
// ball (kept then: cleans 0, longest run 2, spot 8 no basket); in the
// second, a ball leaving play ended the X2 badge in the frame in which
// another scored, and a basket was booked with no ball (kept then: longest
// run 2, spot 11 no basket). The history now keeps what happened.
TEST_F(HistoryRun, MultiBallGamesKeepTheFiguresOfWhatHappened) {
    const struct {
        const char* script;
        int score, baskets, cleans, longestRun, topMultiplier;
        std::vector<HistorySpot> spots;
    } cases[] = {
        {"# seed 23407\n"
         "5 press 191 171\n5 move 132 82\n5 release 132 82\n"
         "21 press 298 141\n21 move 207 25\n21 release 207 25\n"
         "27 press 99 186\n27 move 84 68\n27 release 84 68\n",
         200, 3, 1, 3, 2, {{7, 1, 1}, {8, 1, 1}, {12, 1, 1}}},
        {"# seed 317578\n"
         "5 press 134 186\n5 move 105 119\n5 release 105 119\n"
         "21 press 99 186\n21 move 53 122\n21 release 53 122\n"
         "32 press 267 134\n32 move 195 50\n32 release 195 50\n"
         "46 press 267 134\n46 move 196 78\n46 release 196 78\n"
         "49 press 134 176\n49 move 99 89\n49 release 99 89\n",
         200, 3, 1, 3, 2, {{8, 1, 0}, {11, 1, 1}, {13, 1, 0}, {16, 2, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        tarvik_test::ScopedHome home;
        RunGame(m_out, true, c.script, 3200);
        std::vector<HistoryGame> games;
        ASSERT_TRUE(HistoryDb::GetGames(games));
        ASSERT_EQ(games.size(), 1u);
        const HistoryGame& g = games.front();
        EXPECT_EQ(g.score, c.score);
        EXPECT_EQ(g.baskets, c.baskets);
        EXPECT_EQ(g.cleans, c.cleans);
        EXPECT_EQ(g.longestRun, c.longestRun);
        EXPECT_EQ(g.topMultiplier, c.topMultiplier);
        EXPECT_EQ(g.tally, kTallyFromEvents);
        std::vector<HistorySpot> spots;
        ASSERT_TRUE(HistoryDb::GetSpots(spots));
        ASSERT_EQ(spots.size(), c.spots.size());
        for (std::size_t i = 0; i < spots.size(); ++i) {
            EXPECT_EQ(spots[i].spot, c.spots[i].spot);
            EXPECT_EQ(spots[i].shots, c.spots[i].shots);
            EXPECT_EQ(spots[i].baskets, c.spots[i].baskets) << "spot " << spots[i].spot;
        }
    }
}

// Verification replays the exported file where the player's data is not;
// the claim must match, and a changed line shows even when its forger
// recomputed the digest, because the score then differs.
TEST_F(HistoryRun, AReplayVerifiesAndAnAlteredScoreOrLineDoesNot) {
    RunGame(m_out, true);
    const std::string good = m_out.File("good.txt");
    ASSERT_EQ(ExportReplay("last", good), 0);
    Replay replay;
    bool digestOk = false;
    std::string error;
    ASSERT_TRUE(LoadReplay(good, replay, digestOk, error)) << error;
    EXPECT_TRUE(digestOk);
    EXPECT_EQ(replay.seed, 7u);

    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(m_out.File(name), std::ios::binary) << text;
        return m_out.File(name);
    };
    Replay forged = replay;
    forged.score += 25;
    Replay moved = replay;
    for (Osp::Host::InputEvent& e : moved.events)
        if (e.kind == Osp::Host::InputKind::Move) e.y += 40;  // the scoring shot now flies elsewhere
    std::string changedLine = FormatReplay(replay);
    changedLine.replace(changedLine.find("6 move 175 86"), 13, "6 move 175 90");
    struct Case {
        const char* name;
        std::string file;
        int status;
    } cases[] = {
        {"as exported", good, 0},
        {"a higher score claimed", write("forged.txt", FormatReplay(forged)), 1},
        {"a changed line, digest recomputed", write("moved.txt", FormatReplay(moved)), 1},
        {"a changed line, digest as it was", write("changed.txt", changedLine), 1},
    };
    std::vector<HistoryGame> before;
    ASSERT_TRUE(HistoryDb::GetGames(before));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VerifyReplay(c.file), c.status);
    }
    std::vector<HistoryGame> after;
    ASSERT_TRUE(HistoryDb::GetGames(after));
    EXPECT_EQ(after.size(), before.size()) << "verifying keeps nothing in the player's history";
}

// A daily claim proves itself: the digest covers every header line, the
// seed must be the day's and the version one this program replays; each
// failed check is said by name. A genuine daily game verifies.
TEST_F(HistoryRun, ADailyClaimMustHoldAndTheCheckThatFailsIsNamed) {
    constexpr int kDay = 20251226;
    const std::string dailyScript = "# seed " + std::to_string(DailySeed(kDay)) +
                                    "\n5 press 265 190\n6 move 175 86\n8 release 175 86\n";
    RunGame(m_out, true, dailyScript.c_str());
    Replay daily;
    std::string error;
    ASSERT_TRUE(FindReplay("last", daily, error)) << error;
    daily.daily = kDay;  // as a --daily run of that day keeps it, started on that day
    daily.date = MomentText(kDay, 235930);

    RunGame(m_out, true);  // seed 7: no day's seed
    Replay plain;
    ASSERT_TRUE(FindReplay("last", plain, error)) << error;

    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(m_out.File(name), std::ios::binary) << text;
        return m_out.File(name);
    };
    Replay claimed = plain;
    claimed.daily = kDay;
    claimed.date = daily.date;
    std::string edited = FormatReplay(plain);
    edited.replace(edited.find("# daily 0"), 9, "# daily " + std::to_string(kDay));
    Replay future = daily;
    future.version = "99.0";
    Replay format1 = daily;
    format1.format = 1;
    Replay plainFormat1 = plain;
    plainFormat1.format = 1;
    // Claims no game can make: days the calendar lacks, or not yet come.
    auto dailyOn = [&](int day) {
        Replay r = daily;
        r.daily = day;
        return FormatReplay(r);
    };
    Replay otherDay = daily;
    otherDay.date = MomentText(20251227, 1);  // started after midnight, but claims the day before
    Replay lateStart = plain;
    lateStart.date = "9999-12-31T00:00:00Z";
    std::string noted = FormatReplay(daily);
    noted.insert(noted.find("# seed"), "# note I scored 99999\n");
    std::string undated = FormatReplay(plain);
    undated.replace(undated.find("# date ") + 7, 20, "yesterday-afternoon!");
    const struct {
        const char* name;
        std::string file;
        int status;
        const char* said;
    } cases[] = {
        {"a genuine daily game", write("daily.txt", FormatReplay(daily)), 0, "verified: "},
        {"another seed claims the day, digest recomputed", write("claimed.txt", FormatReplay(claimed)), 1,
         "is not the daily seed of 2025-12-26"},
        {"the daily line edited", write("edited.txt", edited), 1, "does not match its digest"},
        {"a version this program cannot replay", write("future.txt", FormatReplay(future)), 1,
         "version 99.0 is not one"},
        {"a daily claim outside an old digest", write("format1.txt", FormatReplay(format1)), 1,
         "lies outside the digest"},
        {"an ordinary game of the first format", write("plain1.txt", FormatReplay(plainFormat1)), 0, "verified: "},
        {"a daily day that is not the day the game started", write("other-day.txt", FormatReplay(otherDay)), 1,
         "is not the day the game started"},
        {"the 13th month", write("month13.txt", dailyOn(20271332)), 2, "is no day of the calendar"},
        {"February 31", write("feb31.txt", dailyOn(20270231)), 2, "is no day of the calendar"},
        {"day 1", write("day1.txt", dailyOn(1)), 2, "is no day of the calendar"},
        {"the last day of the calendar", write("last.txt", dailyOn(99991231)), 2, "has not come yet"},
        {"a start after tomorrow", write("late.txt", FormatReplay(lateStart)), 2, "after tomorrow"},
        {"a comment outside the digest", write("noted.txt", noted), 2, "is no line of a replay"},
        {"a date that is no moment, digest recomputed", write("undated.txt", undated), 2,
         "the date must be a UTC moment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(VerifyReplay(c.file), c.status);
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
    }
}

// A replay ends with its claimed game: a claim no script could reach is
// refused unplayed, and a check stopped by a signal says so, not "differs".
TEST_F(HistoryRun, AReplayCannotOutlastItsGame) {
    RunGame(m_out, true);
    Replay replay;
    std::string error;
    ASSERT_TRUE(FindReplay("last", replay, error)) << error;
    const int latest = LatestPossibleTimeUp(replay.events);
    EXPECT_GE(latest, replay.frames);
    EXPECT_LT(latest, 20000) << "two shots cannot hold a game for minutes on end";
    EXPECT_EQ(LatestPossibleTimeUp({}), 0) << "no shot: the clock never starts";

    Replay endless = replay;
    endless.frames = 10000000;
    Replay idle = replay;
    idle.events.clear();
    const struct {
        const char* name;
        Replay replay;
        const char* error;
    } refused[] = {
        {"ten million frames", endless, "no game of this script can last until frame 10000000"},
        {"no shot at all", idle, "shoots no ball"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string file = m_out.File("refused.txt");
        std::ofstream(file, std::ios::binary) << FormatReplay(c.replay);
        Replay out;
        bool digestOk = false;
        EXPECT_FALSE(LoadReplay(file, out, digestOk, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(VerifyReplay(file), 2);
    }

    // Idle for longer than the demo waits, then the same game: with no demo
    // the check plays exactly the script, so the later game verifies.
    Replay late = replay;
    constexpr int kIdle = Attract::kIdleFrames + 200;
    for (Osp::Host::InputEvent& e : late.events) e.frame += kIdle;
    late.frames += kIdle;
    const std::string lateFile = m_out.File("late.txt");
    std::ofstream(lateFile, std::ios::binary) << FormatReplay(late);
    testing::internal::CaptureStdout();
    const int lateStatus = VerifyReplay(lateFile);
    const std::string lateSaid = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lateStatus, 0) << lateSaid;

    // Stopped by SIGTERM at the first sound (the check's game tells no one
    // outside it, but its players still report the clips they start).
    const std::string file = m_out.File("stopped.txt");
    std::ofstream(file, std::ios::binary) << FormatReplay(replay);
    Osp::Host::SetPlayObserver([](const std::string&) { raise(SIGTERM); });
    testing::internal::CaptureStdout();
    EXPECT_EQ(VerifyReplay(file), 128 + SIGTERM);
    Osp::Host::SetPlayObserver(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("stopped"), std::string::npos) << out;
    EXPECT_EQ(out.find("differs"), std::string::npos) << out;
}

// A DAILY GAME click plays the day the run's script names (a record writes
// the line first), whatever the day it is replayed on, and the game it
// starts is kept as that day's challenge; the next game is not.
TEST_F(HistoryRun, ADailyClickPlaysTheDayTheScriptNames) {
    constexpr int kDay = 20250101;
    const std::string note = "# " + DayNote(kDay) + "\n";
    EXPECT_EQ(DayInScript("# seed 7\n" + note + "1 press 1 1\n"), kDay);
    EXPECT_EQ(DayInScript("# seed 7\n# daily-day 20251399\n"), 0) << "no such day";
    EXPECT_EQ(DayInScript("# seed 7\n"), 0);

    DailyGame::SetRunDay(DayInScript(note));
    // The statistics screen (OK key), its DAILY GAME button, one shot.
    RunGame(m_out, true, "# seed 7\n3 key ok\n5 press 300 210\n6 release 300 210\n10 press 60 60\n"
                         "11 release 60 60\n", 3000);
    DailyGame::SetRunDay(0);
    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].seed, DailySeed(kDay));
    EXPECT_EQ(games[0].daily, kDay);
    EXPECT_EQ(games[0].shots, 1);
    const std::string file = m_out.File("daily.txt");
    ASSERT_EQ(ExportReplay("last", file), 0);
    // Played today, it claims the day of 2025 it replays: a claim the file
    // cannot make good, and the check says which.
    testing::internal::CaptureStdout();
    EXPECT_EQ(VerifyReplay(file), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is not the day the game started"), std::string::npos);
    // As started on that day, the same game verifies as that day's.
    Replay replay;
    bool digestOk = false;
    std::string error;
    ASSERT_TRUE(LoadReplay(file, replay, digestOk, error)) << error;
    replay.date = MomentText(kDay, 120000);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << FormatReplay(replay);
    testing::internal::CaptureStdout();
    EXPECT_EQ(VerifyReplay(file), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("daily 2025-01-01"), std::string::npos);
}

// The player waits, the demo plays, a click ends it and the player plays a
// game: that game starts from a seed of its own, so its replay verifies
// without the demo; and a run of the same script plays it alike.
TEST_F(HistoryRun, TheGameAfterADemoReplaysWithoutIt) {
    const int end = Attract::kIdleFrames + 100;  // the demo plays for 100 frames
    const std::string script = "# seed 7\n" + std::to_string(end) + " press 300 100\n" + std::to_string(end + 1) +
                               " release 300 100\n" + std::to_string(end + 10) + " press 60 60\n" +
                               std::to_string(end + 11) + " release 60 60\n";
    const std::string trace = RunGame(m_out, true, script.c_str(), end + 3000);
    EXPECT_EQ(trace, RunGame(m_out, true, script.c_str(), end + 3000)) << "the same script, the same run";
    std::vector<HistoryGame> games;
    ASSERT_TRUE(HistoryDb::GetGames(games));
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[1].seed, SeedAfterDemo(7, end + 1));
    EXPECT_EQ(games[1].shots, 1) << "the demo's shots are not the player's";
    const std::string file = m_out.File("after-demo.txt");
    ASSERT_EQ(ExportReplay("last", file), 0);
    Replay replay;
    std::string error;
    ASSERT_TRUE(FindReplay(file, replay, error)) << error;
    EXPECT_EQ(replay.events.size(), 2u) << "the gesture that ended the demo is not part of it";
    testing::internal::CaptureStdout();
    const int status = VerifyReplay(file);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << said;
}

class DailyLabel : public tarvik_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_game->SetEvents(&DailyGame::Listener());
        m_game->GoToGameMain();  // whatever game an earlier test left in play
    }
    void TearDown() override {
        m_game->SetEvents(nullptr);
        GameFixture::TearDown();
    }
    // Pixels the label changes in the strip between the X3 badge and the
    // countdown, and how many of them are near its gold.
    int LabelPixels(int* gold = nullptr) {
        RunFrame();
        const std::vector<std::uint32_t> before = Snapshot();
        ::DailyLabel::Draw(*m_game, DailyGame::DayInPlay(), *m_canvas);
        const std::vector<std::uint32_t> after = Snapshot();
        int changed = 0;
        if (gold) *gold = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (before[i] == after[i]) continue;
            const int x = int(i % std::size_t(m_canvas->GetPitchPixels())), y = int(i / std::size_t(m_canvas->GetPitchPixels()));
            EXPECT_TRUE(x >= 168 && x < 248 && y < 30) << "outside its strip: " << x << ", " << y;
            ++changed;
            const std::uint32_t c = after[i];
            if (gold && ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 150 && (c & 0xFF) < 100) ++*gold;
        }
        return changed;
    }
};

TEST_F(DailyLabel, ShowsDuringTheChallengeOnly) {
    EXPECT_EQ(LabelPixels(), 0) << "an ordinary game";
    DailyGame::ExpectDailyGame(20251226);
    m_game->GoToGameMain();
    EXPECT_EQ(DailyGame::DayInPlay(), 20251226);
    int gold = 0;
    EXPECT_GT(LabelPixels(&gold), 100);
    EXPECT_GT(gold, 20) << "DAILY in gold";
    const std::string path = std::string(TARVIK_TEST_BINARY_DIR) + "/daily-label.png";
    std::string reason;
    EXPECT_TRUE(Osp::Host::SavePng(path, m_canvas->GetPixels(), 400, 240, reason)) << reason;
    m_game->GoToGameMain();  // play again: an ordinary game
    EXPECT_EQ(DailyGame::DayInPlay(), 0);
    EXPECT_EQ(LabelPixels(), 0);
}

TEST(ReplayFile, UntrustedFilesAreRefusedWithTheLineThatIsWrong) {
    Replay r;
    r.version = "1.0";
    r.date = "2025-01-01T00:00:00Z";
    r.seed = 7;
    r.frames = 100;
    r.score = 50;
    r.events = {{5, Osp::Host::InputKind::Press, 265, 190}, {8, Osp::Host::InputKind::Release, 175, 86}};
    const std::string good = FormatReplay(r);
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // a part of the message; empty: accepted
    } cases[] = {
        {"good", good, ""},
        {"not a replay", "1 press 1 2\n", "line 1: not a Tarvik replay"},
        {"no score", with("# score 50\n", ""), "no '# score' line"},
        {"a claim twice", with("# score 50\n", "# score 50\n# score 60\n"), "given twice"},
        {"court out of range", with("# court 0", "# court 7"), "court must be 0 to 3"},
        {"a bad script line", with("8 release 175 86", "8 release 175 986"), "line 11: expected Y from 0 to 239"},
        {"an event after time-up", with("# frames 100", "# frames 6"), "after the time-up at frame 6"},
        {"no seed", with("# seed 7\n", ""), "no '# seed' line"},
        {"negative score", with("# score 50", "# score -5"), "score must be a whole number from 0 to 2147483647, got '-5'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay out;
        bool digestOk = false;
        std::string error;
        const bool ok = ParseReplay(c.text, out, digestOk, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << error;
        if (!ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_TRUE(digestOk);
            EXPECT_EQ(out.events.size(), 2u);
        }
    }
    TempDir dir;
    std::ofstream(dir.File("big.txt"), std::ios::binary) << good << std::string(kMaxReplayBytes, '#');
    std::ofstream(dir.File("zero.txt"), std::ios::binary) << good << std::string(1, '\0');
    for (const char* name : {"big.txt", "zero.txt", "missing.txt"}) {
        SCOPED_TRACE(name);
        Replay out;
        bool digestOk = false;
        std::string error;
        EXPECT_FALSE(LoadReplay(dir.File(name), out, digestOk, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Daily, TheSeedFollowsTheUtcDate) {
    // 2024-12-31T23:59:59Z and one second later; the local zone plays no part.
    const char* zone = std::getenv("TZ");
    const std::string kept = zone ? zone : "";
    setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: the local date is already the next day
    tzset();
    EXPECT_EQ(UtcDay(1735689599), 20241231);
    EXPECT_EQ(UtcDay(1735689600), 20250101);
    EXPECT_EQ(UtcTimeOfDay(1735689599), 235959);
    if (zone) setenv("TZ", kept.c_str(), 1); else unsetenv("TZ");
    tzset();
    EXPECT_NE(DailySeed(20241231), DailySeed(20250101));
    EXPECT_NE(DailySeed(20250101), DailySeed(20250102));
    EXPECT_EQ(DailySeed(20250101), DailySeed(UtcDay(1735689600 + 86399))) << "the whole day shares one seed";
    // FNV-1a of "tarvik daily 2025-01-01": the same on every machine.
    unsigned h = 2166136261u;
    for (unsigned char c : std::string("tarvik daily 2025-01-01")) h = (h ^ c) * 16777619u;
    EXPECT_EQ(DailySeed(20250101), h);
    const int previous[][2] = {{20250301, 20250228}, {20240301, 20240229}, {20250101, 20241231}, {20250615, 20250614}};
    for (const auto& p : previous) EXPECT_EQ(PreviousDay(p[0]), p[1]) << p[0];
}

std::vector<HistoryGame> Fixture() {
    // Twelve games: scores 10, 20, ..., 120 except a best of 500 in the
    // third; daily games on the 3rd, 4th and 5th of March.
    std::vector<HistoryGame> games;
    for (int i = 0; i < 12; ++i) {
        HistoryGame g;
        g.id = i + 1;
        g.score = i == 2 ? 500 : (i + 1) * 10;
        g.shots = 10;
        g.baskets = i % 3;
        g.cleans = i == 5 ? 2 : 0;
        g.longestRun = i == 7 ? 4 : 1;
        g.daily = i >= 9 ? 20250303 + (i - 9) : 0;
        games.push_back(g);
    }
    return games;
}

TEST(Statistics, FiguresOfASmallHistory) {
    const std::vector<HistoryGame> games = Fixture();
    const Stats s = ComputeStats(games, {{18, 4, 1}, {0, 2, 2}, {18, 2, 1}, {40, 9, 9}}, 20250305);
    EXPECT_EQ(s.games, 12);
    EXPECT_EQ(s.best, 500);
    EXPECT_EQ(s.bestId, 3);
    // The last ten: games 3 .. 12, that is 500 + 40 + 50 + ... + 120.
    EXPECT_DOUBLE_EQ(s.averageLast10, (500 + 40 + 50 + 60 + 70 + 80 + 90 + 100 + 110 + 120) / 10.0);
    EXPECT_EQ(s.shots, 120);
    EXPECT_EQ(s.baskets, 12);
    EXPECT_DOUBLE_EQ(s.accuracy, 0.1);
    EXPECT_EQ(s.cleans, 2);
    EXPECT_EQ(s.longestStreak, 4);
    ASSERT_EQ(s.last30.size(), 12u);
    EXPECT_EQ(s.bestInLast30, 2);
    EXPECT_EQ(s.spotShots[18], 6);
    EXPECT_EQ(s.spotBaskets[18], 2);
    EXPECT_EQ(s.spotShots[0], 2);
    EXPECT_EQ(s.spotShots[1], 0);
    EXPECT_EQ(s.todayDailyBest, 120);
    const struct {
        int today, inRow, todayBest;
    } days[] = {{20250305, 3, 120}, {20250306, 3, -1}, {20250307, 0, -1}, {20250304, 2, 110}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.today);
        const Stats t = ComputeStats(games, {}, d.today);
        EXPECT_EQ(t.dailyDaysInRow, d.inRow);
        EXPECT_EQ(t.todayDailyBest, d.todayBest);
    }
    // The statistics say when some figures come from rows that guessed them.
    EXPECT_EQ(s.exactGames, 0);
    std::vector<HistoryGame> marked = games;
    for (HistoryGame& g : marked) g.tally = kTallyFromEvents;
    marked[0].tally = kTallyGuessed;
    const Stats m = ComputeStats(marked, {}, 20250305);
    EXPECT_EQ(m.exactGames, 11);
    EXPECT_NE(StatsTable(m).find("exact figures              11 of 12 games"), std::string::npos) << StatsTable(m);
    EXPECT_NE(StatsJson(m).find("\"games_with_exact_figures\":11"), std::string::npos);
    marked[0].tally = kTallyFromEvents;
    EXPECT_EQ(StatsTable(ComputeStats(marked, {}, 20250305)).find("exact figures"), std::string::npos)
        << "said only when some are not";
    const Stats none = ComputeStats({}, {}, 20250305);
    EXPECT_EQ(none.games, 0);
    EXPECT_EQ(none.bestInLast30, -1);
    EXPECT_DOUBLE_EQ(none.accuracy, 0.0);
    const std::string json = StatsJson(s);
    EXPECT_NE(json.find("\"best\":500"), std::string::npos) << json;
    EXPECT_NE(json.find("\"today_daily_best\":120"), std::string::npos) << json;
}

class StatsPicture : public tarvik_test::GameFixture {};

// The screen drawn from the fixture: the best bar in its own colour at the
// chart's third place, a spot never shot from a grey dot, one always made
// from a full green marker, one never made from an empty one (the rate reads
// as how far the marker is filled, not only by its colour). The picture is also written to the build tree to look at.
TEST_F(StatsPicture, TheChartAndTheSpotMapAreDrawn) {
    const std::vector<HistoryGame> games = Fixture();
    const Stats s = ComputeStats(games, {{0, 2, 2}, {18, 4, 0}}, 20250305);
    StatsScreen::DrawFigures(s, StatsScreen::LastGames(games, 4), *m_game, *m_canvas);
    const std::string path = std::string(TARVIK_TEST_BINARY_DIR) + "/stats-screen.png";
    std::string reason;
    EXPECT_TRUE(Osp::Host::SavePng(path, m_canvas->GetPixels(), 400, 240, reason)) << reason;

    auto rgb = [&](int x, int y) { return m_canvas->GetPixel(x, y) & 0xFFFFFF; };
    // Bars: 6 pixels apart from x = 10, bottom at y = 228; the best is the tallest.
    EXPECT_EQ(rgb(10 + 2 * 6 + 2, 228), 0xFFC828u) << "the best bar";
    EXPECT_EQ(rgb(10 + 2 * 6 + 2, 228 - 55), 0xFFC828u) << "the best bar is the full height";
    EXPECT_EQ(rgb(10 + 11 * 6 + 2, 228), 0x5AA0FFu) << "another bar";
    EXPECT_NE(rgb(10 + 11 * 6 + 2, 228 - 55), 0x5AA0FFu) << "shorter than the best";
    auto spot = [&](int i) {
        const int* p = i < BALL_POSES3_COUNT ? BallPoses3[i] : BallPoses2[i - BALL_POSES3_COUNT];
        return rgb(206 + p[0] * 188 / 400, 26 + p[1] * 113 / 240);
    };
    EXPECT_EQ(spot(0), 0x28DC28u) << "always made: green";
    EXPECT_EQ(spot(18), 0x282830u) << "never made: an empty marker";
    EXPECT_EQ(spot(5), 0x808080u) << "no shot: grey";
}

// A game of the online board's daily run is no local daily challenge: the
// daily figures leave it out, and the screen gives today's best on the
// board's daily game a row of its own (none when it was not played today).
TEST_F(StatsPicture, TheBoardsDailyGameHasARowOfItsOwn) {
    std::vector<HistoryGame> games = Fixture();
    const struct {
        int board, day, score;
    } added[] = {{kHistoryBoardDaily, 20250305, 640}, {kHistoryBoardDaily, 20250305, 610},
                 {kHistoryBoardDaily, 20250304, 990}, {kHistoryBoardOpen, 20250305, 870}};
    for (const auto& a : added) {
        HistoryGame g;
        g.id = int(games.size()) + 1;
        g.board = a.board;
        g.dayUtc = a.day;
        g.score = a.score;
        games.push_back(g);
    }
    EXPECT_EQ(StatsScreen::BoardDailyBest(games, 20250305), 640) << "today's board daily games only";
    EXPECT_EQ(StatsScreen::BoardDailyBest(games, 20250306), -1);
    EXPECT_EQ(StatsScreen::BoardDailyBest(Fixture(), 20250305), -1) << "local challenges are not the board's";
    const Stats s = ComputeStats(games, {}, 20250305);
    EXPECT_EQ(s.todayDailyBest, 120) << "the local challenge's figure, as without the board's games";
    EXPECT_EQ(s.dailyDaysInRow, 3);

    std::vector<StatsScreen::ScreenBox> boxes;
    StatsScreen::DrawFigures(s, StatsScreen::LastGames(games, 4), *m_game, *m_canvas, &boxes, nullptr, 640);
    bool row = false, value = false;
    for (const auto& b : boxes) {
        row |= b.name == "text 'today's board daily'";
        value |= b.name == "text '640'";
    }
    EXPECT_TRUE(row && value);
    std::vector<StatsScreen::ScreenBox> without;
    StatsScreen::DrawFigures(s, StatsScreen::LastGames(games, 4), *m_game, *m_canvas, &without);
    EXPECT_EQ(without.size() + 2, boxes.size()) << "no row without a board daily game today";
    StatsScreen::DrawFigures(s, StatsScreen::LastGames(games, 4), *m_game, *m_canvas, nullptr, nullptr, 640);
    std::string reason;
    EXPECT_TRUE(Osp::Host::SavePng(std::string(TARVIK_TEST_BINARY_DIR) + "/board-statistics.png",
                                   m_canvas->GetPixels(), 400, 240, reason))
        << reason;
}

}  // namespace
