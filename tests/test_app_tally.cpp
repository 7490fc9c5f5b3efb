// SPDX-License-Identifier: Zlib
// The game's events and the tally that counts a game from them: a listener
// changes nothing the trace sees; the events come as the rules fire; the
// figures of multi-ball frames (two balls in the hoop, a badge lost and a
// basket in one frame, a ball that still sits in the gate, a repeat pass);
// and over a batch of fast multi-ball games the tally agrees with a count
// taken straight from the balls after every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/GameEventsFanOut.h"
#include "app/records/TraceWriter.h"
#include "bot/ShotSearch.h"
#include "core/GameTally.h"
#include "game/BallSteps.h"
#include "game/GameView.h"
#include "platform/OspHost.h"
#include "tests/GameFixture.h"

namespace {

using tarvik_test::GameFixture;

// Everything the game told, in order, as short texts.
class EventLog : public GameEvents {
public:
    void OnGameStarted(unsigned seed, int court) override { Add("game " + N(seed) + " " + N(court)); }
    void OnShot(const GameShot& s) override { Add("shot " + N(s.serial) + " " + N(s.spot) + " " + N(s.points)); }
    void OnContact(int serial, GameContact what, int other) override {
        Add("contact " + N(serial) + " " + N(int(what)) + " " + N(other));
    }
    void OnBasket(const GameBasket& b) override {
        Add("basket " + N(b.serial) + " " + N(b.awarded) + " x" + N(b.multiplier) + (b.clean ? " clean" : "") +
            (b.inPlay ? "" : " late"));
    }
    void OnBadgeChanged(bool x2, bool x3) override { Add(std::string("badges ") + (x2 ? "X2" : "-") + (x3 ? "X3" : "-")); }
    void OnClockBonus(long long ms) override { Add("bonus " + std::to_string(ms)); }
    void OnBallGone(int serial, bool scored) override { Add("gone " + N(serial) + (scored ? " scored" : "")); }
    void OnTimeUp(int score) override { Add("time-up " + N(score)); }

    int Count(const std::string& prefix) const {
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> lines;

private:
    static std::string N(long long v) { return std::to_string(v); }
    void Add(const std::string& line) { lines.push_back(line); }
};

// A fast player: every few frames a drag from the waiting ball, most of
// them toward a point that a lone flight says scores, so that several
// balls are in the hoop's neighbourhood at once, as in the demo.
class FastShooter {
public:
    // After `shots` shots it stops, so that the clean baskets' bonus cannot
    // keep the game from its end.
    FastShooter(unsigned seed, int shots) : m_random(seed), m_shotsLeft(shots) {}

    // Before the frame: maybe a whole drag (press, move, release).
    void BeforeFrame(TarvikGame& game) {
        if (GameView(game).State() != GAME_STATE_PLAY || m_shotsLeft == 0) return;
        if (--m_wait > 0) return;
        --m_shotsLeft;
        m_wait = std::uniform_int_distribution<int>(3, 18)(m_random);
        const GameBall start = GameView(game).Waiting();
        int dx = std::uniform_int_distribution<int>(-160, -10)(m_random);
        int dy = std::uniform_int_distribution<int>(-120, 20)(m_random);
        if (std::uniform_int_distribution<int>(0, 9)(m_random) < 8) {
            // A few tries for a drag whose ball scores alone.
            for (int tries = 0; tries < 40; ++tries) {
                const int tx = std::uniform_int_distribution<int>(-160, -10)(m_random);
                const int ty = std::uniform_int_distribution<int>(-120, 20)(m_random);
                if (m_search.Fly(game, int(start.x) + tx, int(start.y) + ty).scores) {
                    dx = tx;
                    dy = ty;
                    break;
                }
            }
        }
        game.TouchPressed(int(start.x), int(start.y));
        game.TouchMoved(int(start.x) + dx, int(start.y) + dy);
        game.TouchReleased(int(start.x) + dx, int(start.y) + dy);
    }

private:
    std::mt19937 m_random;
    bot::ShotSearch m_search;
    int m_shotsLeft;
    int m_wait = 5;
};

// The figures of a game, read straight from the balls after every frame:
// a ball's scored slot rises on the frame of each of its baskets (it falls
// only once its box has left the gate, never in the frame of a basket), its
// touched slot then says whether the basket was clean, and a shot's spot is
// where the waiting ball stood before the ball appeared.
struct DirectCount {
    int baskets = 0, cleans = 0, topMultiplier = 1;
    int multiBallBaskets = 0;  // with another ball's box on the lower gate point
    std::map<int, int> spotOfSerial;
    std::set<int> scoredSerials;
    std::map<int, int> scoredSlot;  // serial -> its scored slot after the last frame
    int lastScore = 0;
    int waitingSpot = 0;

    void AfterFrame(const TarvikGame& game, bool inPlay) {
        int frameBaskets = 0, framePoints = 0;
        std::map<int, int> slots;
        for (int i = 0; i < game.m_ballList.GetCount(); ++i) {
            const BOB& ball = *static_cast<const BOB*>(game.m_ballList.GetAt(i));
            const int serial = ball.userInt[BALL_SERIAL];
            if (!spotOfSerial.count(serial)) spotOfSerial[serial] = waitingSpot;
            const int scored = ball.userInt[BALL_SCORED];
            slots[serial] = scored;
            if (scored && !scoredSlot[serial] && inPlay) {
                for (int j = 0; j < game.m_ballList.GetCount(); ++j) {
                    const BOB& other = *static_cast<const BOB*>(game.m_ballList.GetAt(j));
                    if (&other != &ball && BoxCovers(BoxOf(other), GATE_LOWER_X, GATE_LOWER_Y)) {
                        ++multiBallBaskets;
                        break;
                    }
                }
                ++frameBaskets;
                framePoints += ball.userInt[BALL_POINTS];
                if (!ball.userInt[BALL_TOUCHED]) ++cleans;
                scoredSerials.insert(serial);
            }
        }
        scoredSlot = slots;
        baskets += frameBaskets;
        // One basket in a frame tells its multiplier by the score's rise.
        if (frameBaskets == 1) topMultiplier = std::max(topMultiplier, (game.m_nScore - lastScore) / framePoints);
        lastScore = game.m_nScore;
        waitingSpot = game.m_ballStart.userInt[BALL_SPOT];
    }
    // Walks every serial shot, scored or not.
    int LongestRun() const {
        int best = 0, run = 0;
        for (const auto& shot : spotOfSerial) {
            run = scoredSerials.count(shot.first) ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }
    std::map<int, int> SpotBaskets() const {
        std::map<int, int> spots;
        for (int s : scoredSerials) ++spots[spotOfSerial.at(s)];
        return spots;
    }
};

class TallyTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_fanOut.Add(&m_tally);
        m_fanOut.Add(&m_log);
        m_game->SetEvents(&m_fanOut);
        m_game->GoToGameMain();
    }
    void TearDown() override {
        m_game->SetEvents(nullptr);
        GameFixture::TearDown();
    }

public:
    TarvikGame& Game() { return *m_game; }
    BOB* Ball(int index) { return BallAt(index); }
    // A ball as a launch from `spot` would make it, told to the tally as its shot.
    BOB* Shoot(float x, float y, float vx, float vy, int serial, int spot, int points = 50) {
        BOB* ball = AddBall(x, y, vx, vy, serial, points);
        ball->userInt[BALL_SPOT] = spot;
        m_game->m_nShotCount = std::max(m_game->m_nShotCount, serial + 1);
        m_fanOut.OnShot({serial, spot, points});
        return ball;
    }

protected:
    // Plays a game with the fast shooter to its time-up and a few frames
    // beyond (at most kMostFrames); returns every frame's trace line.
    static constexpr int kMostFrames = 20000;
    static std::vector<std::string> PlayGame(TarvikGame& game, unsigned shooterSeed, int shots,
                                             DirectCount* count = nullptr) {
        FastShooter shooter(shooterSeed, shots);
        std::vector<std::string> lines;
        int after = 0;
        for (int f = 1; f <= kMostFrames && after < 40; ++f) {
            if (game.m_nGameState != GAME_STATE_PLAY) ++after;
            shooter.BeforeFrame(game);
            Osp::Host::AdvanceVirtualClock(kFramePeriodMs);
            game.Game_Main();
            if (count) count->AfterFrame(game, game.m_nGameState == GAME_STATE_PLAY);
            lines.push_back(TraceWriter::FormatFrame(f, 0, game, {}));
        }
        return lines;
    }

    GameEventsFanOut m_fanOut;
    GameTally m_tally;
    EventLog m_log;
};

TEST_F(TallyTest, AListenerChangesNothingTheTraceSees) {
    std::vector<std::string> traces[2];
    EventLog heard;
    for (int listened = 0; listened < 2; ++listened) {
        Osp::Host::UseVirtualClock(1000);
        TarvikGame game;
        if (listened) game.SetEvents(&heard);
        ASSERT_TRUE(game.Game_Init(kSeed));
        traces[listened] = PlayGame(game, 5, 60);
    }
    ASSERT_GT(heard.Count("basket"), 10) << "the fast shooter scores";
    ASSERT_GT(heard.Count("contact"), 10);
    ASSERT_EQ(heard.Count("time-up"), 1);
    ASSERT_EQ(traces[0].size(), traces[1].size());
    for (std::size_t i = 0; i < traces[0].size(); ++i) ASSERT_EQ(traces[0][i], traces[1][i]) << "frame " << i + 1;
}

TEST_F(TallyTest, EventsComeAsTheRulesFire) {
    // A shot from spot 12 straight into the hoop, clean; then it leaves.
    BOB* ball = Shoot(57.5f, 92.0f, 0.0f, 0.0f, 0, 12);
    RunFrame();
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"game 12345 0", "shot 0 12 50", "basket 0 50 x1 clean",
                                                      "bonus 8000"}));
    EXPECT_EQ(m_game->m_llElapsed, -8000);
    ball->x = 500.0f;  // out of play on the next move
    RunFrame();
    EXPECT_EQ(m_log.lines.back(), "gone 0 scored");
}

// The frames where guessing from the score went wrong, and their neighbours.
TEST_F(TallyTest, MultiBallFramesAreCountedBallByBall) {
    struct Case {
        const char* name;
        void (*setUp)(TallyTest& t);
        int frames;
        void (*between)(TallyTest& t, int frame);  // after each frame, or null
        int baskets, cleans, longestRun, topMultiplier;
        std::vector<HistorySpot> spots;
    };
    const Case cases[] = {
        {"two balls through the hoop in one frame",
         [](TallyTest& t) {
             t.Shoot(57.5f, 92.0f, 0.0f, 0.0f, 0, 3, 75);                                // covers both points
             t.Shoot(67.0f, 110.5f, 0.0f, 0.0f, 1, 12)->userInt[BALL_UPPER_GATE] = 1;  // passes the lower now
         },
         1, nullptr, 2, 2, 2, 1, {{3, 1, 1}, {12, 1, 1}}},
        {"a ball that scored still covers the lower point when another scores",
         [](TallyTest& t) {
             BOB* sitting = t.Shoot(67.0f, 110.5f, 0.0f, 0.0f, 0, 5);
             sitting->userInt[BALL_SCORED] = 1;  // its basket was earlier
             sitting->userInt[BALL_TOUCHED] = 1;
             t.Shoot(57.5f, 92.0f, 0.0f, 0.0f, 1, 12);
         },
         1, nullptr, 1, 1, 1, 1, {{5, 1, 0}, {12, 1, 1}}},
        {"a ball leaves and ends the badges in the frame another scores",
         [](TallyTest& t) {
             t.Game().m_bX2Active = true;
             t.Game().m_nStreakSerial = 1;
             t.Shoot(399.5f, 50.0f, 2.0f, 0.0f, 2, 0);  // leaves in the motion pass, before the basket
             t.Shoot(57.5f, 92.0f, 0.0f, 0.0f, 3, 12);
         },
         1, nullptr, 1, 1, 1, 1, {{0, 1, 0}, {12, 1, 1}}},
        {"a basket with X2 in force counts its multiplier",
         [](TallyTest& t) {
             t.Game().m_bX2Active = true;
             t.Game().m_nStreakSerial = 3;
             t.Shoot(57.5f, 92.0f, 0.0f, 0.0f, 3, 12);
         },
         1, nullptr, 1, 1, 1, 2, {{12, 1, 1}}},
        {"a repeat pass is a basket but its shot scores once",
         [](TallyTest& t) { t.Shoot(57.5f, 92.0f, 0.0f, 0.0f, 0, 12); },
         3,
         [](TallyTest& t, int frame) {
             // Out of the gate after its basket (its scored slot clears),
             // then through it again.
             BOB* ball = t.Ball(0);
             ball->y = frame == 1 ? 40.0f : 92.0f;
             ball->vy = 0.0f;
         },
         2, 2, 1, 1, {{12, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_game->GoToGameMain();
        c.setUp(*this);
        for (int f = 1; f <= c.frames; ++f) {
            RunFrame();
            if (c.between) c.between(*this, f);
        }
        EXPECT_EQ(m_tally.Baskets(), c.baskets);
        EXPECT_EQ(m_tally.Cleans(), c.cleans);
        EXPECT_EQ(m_tally.LongestRun(), c.longestRun);
        EXPECT_EQ(m_tally.TopMultiplier(), c.topMultiplier);
        const std::vector<HistorySpot> spots = m_tally.Spots();
        ASSERT_EQ(spots.size(), c.spots.size());
        for (std::size_t i = 0; i < spots.size(); ++i) {
            EXPECT_EQ(spots[i].spot, c.spots[i].spot);
            EXPECT_EQ(spots[i].shots, c.spots[i].shots);
            EXPECT_EQ(spots[i].baskets, c.spots[i].baskets);
        }
    }
}

// Games of the batch: TARVIK_TALLY_GAMES sets another number (the figures
// in the closing note of the events work came from 120).
int BatchGames() {
    const char* env = std::getenv("TARVIK_TALLY_GAMES");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 12;
}

TEST_F(TallyTest, OverABatchOfFastGamesTheTallyAgreesWithTheBalls) {
    int games = 0, multiBallBaskets = 0, totalBaskets = 0;
    for (int g = 0; g < BatchGames(); ++g) {
        SCOPED_TRACE("shooter seed " + std::to_string(1000 + g));
        Osp::Host::UseVirtualClock(1000);
        TarvikGame game;
        game.SetEvents(&m_fanOut);
        ASSERT_TRUE(game.Game_Init(kSeed + g));
        DirectCount count;
        PlayGame(game, 1000 + g, 40 + g % 40, &count);
        game.SetEvents(nullptr);
        ASSERT_TRUE(m_tally.Finished());
        ++games;
        totalBaskets += count.baskets;
        EXPECT_EQ(m_tally.Score(), game.m_nScore);
        EXPECT_EQ(m_tally.Baskets(), count.baskets);
        EXPECT_EQ(m_tally.Cleans(), count.cleans);
        EXPECT_EQ(m_tally.LongestRun(), count.LongestRun());
        EXPECT_GE(m_tally.TopMultiplier(), count.topMultiplier);
        const std::map<int, int> direct = count.SpotBaskets();
        int spotShots = 0;
        for (const HistorySpot& spot : m_tally.Spots()) {
            spotShots += spot.shots;
            EXPECT_EQ(spot.baskets, direct.count(spot.spot) ? direct.at(spot.spot) : 0) << "spot " << spot.spot;
        }
        EXPECT_EQ(spotShots, m_tally.Shots());
        EXPECT_EQ(m_tally.Shots(), game.m_nShotCount);
        multiBallBaskets += count.multiBallBaskets;
    }
    EXPECT_GT(totalBaskets, games * 10) << "the batch scores";
    EXPECT_GT(multiBallBaskets, 0) << "the batch has baskets with other balls in the gate";
}

}  // namespace
