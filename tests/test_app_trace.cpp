// SPDX-License-Identifier: Zlib
// The trace line of a frame: every field, the floats at 9 significant
// digits, the sounds by role, and the game's events.
#include <gtest/gtest.h>

#include "app/records/TraceWriter.h"
#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "sound/AudioPlay.h"
#include "spritelib/spritelib.h"

namespace {

// Returns a heap BOB that nothing here deletes directly: the caller adds it to a ball list and
// ends with RemoveAll(true) on that list. Create_BOB gets position 0, 0, so the real position,
// velocity and serial are written straight into the fields after it.
BOB* NewBall(float x, float y, float vx, float vy, int serial) {
    BOB* ball = new BOB();
    Create_BOB(ball, 0, 0, 20, 20, 1, BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE | BOB_FLAG_BOUNCE, 0, 0, 8);
    ball->x = x;
    ball->y = y;
    ball->vx = vx;
    ball->vy = vy;
    ball->userInt[BALL_SERIAL] = serial;
    return ball;
}

TEST(Trace, AFrameLineHoldsTheGameAsTheFrameLeftIt) {
    TarvikGame game;  // constructed only: no image, no sound file
    Create_BOB(&game.m_ballStart, 0, 0, 24, 24, 1, BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE, 0, 0, 8);
    game.m_ballStart.x = 290.0f;
    game.m_ballStart.y = 159.0f;
    game.m_ballStart.userInt[BALL_POINTS] = 75;
    game.m_nGameState = GAME_STATE_TIME_UP;
    game.m_nScore = 1275;
    // A negative elapsed time must come out with its sign, not be clamped to 0.
    game.m_llElapsed = -8000;  // a clean basket early in a game
    game.m_bClockRunning = true;
    game.m_bX2Active = true;
    game.m_bX3Active = false;
    game.m_ballList.Add(*NewBall(285.0f, 149.0f, -4.6597414f, -9.32f, 0));
    // Values a float cannot hold show the rounding: 0.1f reads 0.100000001 at nine digits, and
    // 123456789 becomes 123456792 because floats of that size are 8 apart. Nine significant digits
    // are enough to get the same float back.
    game.m_ballList.Add(*NewBall(0.1f, -1e-7f, 1.0f / 3.0f, 123456789.0f, 1));
    // The volumes are globals that outlive this game, so they are saved here and put back at the
    // end. The six traced values all differ, so two volumes in the wrong order would show.
    int* const volumes[] = {&player1Volume, &player2Volume, &player3Volume,
                            &player4Volume, &player5Volume, &player6Volume};
    const int traced[] = {95, 90, 0, 5, 50, 55};
    int saved[6];
    for (int i = 0; i < 6; ++i) {
        saved[i] = *volumes[i];
        *volumes[i] = traced[i];
    }
    Osp::Host::SetSilentMode(true);

    // The sound played twice must be listed twice, in the order given.
    const std::string line = TraceWriter::FormatFrame(12, 474, game, {"rebound", "rebound", "pip"});

    // EXPECT rather than ASSERT: a mismatch carries on, so the restoring below still runs.
    EXPECT_EQ(line,
              "{\"frame\":12,\"ticks\":474,\"state\":2,\"score\":1275,\"elapsed\":-8000,\"clock_running\":true,"
              "\"x2\":true,\"x3\":false,\"waiting\":{\"x\":290,\"y\":159,\"points\":75},"
              "\"balls\":[{\"x\":285,\"y\":149,\"vx\":-4.6597414,\"vy\":-9.31999969,\"serial\":0},"
              "{\"x\":0.100000001,\"y\":-1.00000001e-07,\"vx\":0.333333343,\"vy\":123456792,\"serial\":1}],"
              "\"sounds\":[\"rebound\",\"rebound\",\"pip\"],\"volumes\":[95,90,0,5,50,55],\"silent\":true}");

    Osp::Host::SetSilentMode(false);
    for (int i = 0; i < 6; ++i) *volumes[i] = saved[i];
    game.m_ballList.RemoveAll(true);
}

// The events since the line before close the line, only when there are any.
TEST(Trace, TheFramesEventsCloseItsLine) {
    TarvikGame game;
    Create_BOB(&game.m_ballStart, 0, 0, 24, 24, 1, BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE, 0, 0, 8);
    const std::string quiet = TraceWriter::FormatFrame(3, 0, game, {});
    EXPECT_EQ(quiet.find("events"), std::string::npos) << quiet;
    GameBasket basket;
    basket.serial = 4;
    basket.spot = 12;
    basket.points = 50;
    // 50 points times the multiplier 3.
    basket.awarded = 150;
    basket.multiplier = 3;
    basket.clean = true;
    const std::string line = TraceWriter::FormatFrame(
        3, 0, game, {}, {TraceWriter::ShotText({5, 0, 75}), TraceWriter::BasketText(basket)});
    // The quiet line ends in its closing brace. Without that last character it must be the start
    // of the new line, and the events go in just where the brace stood.
    EXPECT_EQ(line.substr(0, quiet.size() - 1), quiet.substr(0, quiet.size() - 1)) << "the rest reads as before";
    EXPECT_EQ(line.substr(quiet.size() - 1),
              ",\"events\":[{\"event\":\"shot\",\"serial\":5,\"spot\":0,\"points\":75},"
              "{\"event\":\"basket\",\"serial\":4,\"spot\":12,\"points\":50,\"awarded\":150,\"multiplier\":3,"
              "\"clean\":true,\"in_play\":true}]}");
}

TEST(Trace, SoundsAreNamedByTheirRole) {
    // The match minds upper and lower case: Rebounds.MP3 has a role, rebounds.mp3 falls back to
    // its whole path.
    const struct {
        const char* path;
        const char* role;
    } cases[] = {
        {"/Res/Rebounds.MP3", "rebound"}, {"/Res/GoBasket.mp3", "basket"}, {"/Res/clean.wav", "clean"},
        {"/Res/yehaa.wav", "yehaa"},      {"/Res/airhorn.wav", "airhorn"}, {"/Res/pip.wav", "pip"},
        {"/Res/rebounds.mp3", "/Res/rebounds.mp3"},  // not one of the six: named by its path
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TraceWriter::SoundRole(c.path), c.role);
    }
}

}  // namespace
