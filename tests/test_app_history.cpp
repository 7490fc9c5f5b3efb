// SPDX-License-Identifier: Zlib
// The history seen from the application: a whole headless game leaves one
// row whose figures agree with its trace, and the trace is the same with the
// history watching; replays verify, and an altered claim or line does not;
// replay files are read as untrusted; the daily seed follows the UTC date;
// the statistics of a small fixture; and the statistics screen's picture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Commands.h"
#include "Form1.h"
#include "GameFixture.h"
#include "HistoryDb.h"
#include "HistoryRecorder.h"
#include "HostPng.h"
#include "HostRunner.h"
#include "Replay.h"
#include "Stats.h"
#include "StatsScreen.h"
#include "Tarvik2Entry.h"
#include "TestSupport.h"
#include "TraceWriter.h"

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

// One headless run of kScript in this process, as main runs it, with or
// without the history watching; returns the trace.
std::string RunGame(const TempDir& dir, bool withHistory) {
    Osp::Host::Script script;
    std::istringstream in(kScript);
    std::string error;
    EXPECT_TRUE(Osp::Host::ParseScript(in, script, error)) << error;
    Osp::Host::RunConfig config;
    config.headless = true;
    config.frames = kFrames;
    config.idleStepMs = Form1::kFramePeriodMs;
    config.script = script.events;
    const std::string tracePath = dir.File(withHistory ? "with.jsonl" : "without.jsonl");
    TraceWriter trace;
    EXPECT_TRUE(trace.Open(tracePath));
    HistoryRecorder history(script.seed, 0, &trace);
    Osp::Host::SetFrameObserver(withHistory ? static_cast<Osp::Host::IFrameObserver*>(&history) : &trace);
    Osp::Host::ConfigureRun(config);
    gameSeed = {true, script.seed};
    char name[] = "tarvik";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(OspMain(1, argv), 0);
    gameSeed = {};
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
        {"negative score", with("# score 50", "# score -5"), "score must be a whole number"},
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
// chart's third place, a spot never shot from grey, one always made from
// green. The picture is also written to the build tree to look at.
TEST_F(StatsPicture, TheChartAndTheSpotMapAreDrawn) {
    const std::vector<HistoryGame> games = Fixture();
    const Stats s = ComputeStats(games, {{0, 2, 2}, {18, 4, 0}}, 20250305);
    StatsScreen::DrawFigures(s, *m_game, *m_canvas);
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
    EXPECT_EQ(spot(18), 0xDC2828u) << "never made: red";
    EXPECT_EQ(spot(5), 0x808080u) << "no shot: grey";
}

}  // namespace
