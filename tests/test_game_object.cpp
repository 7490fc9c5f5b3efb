// SPDX-License-Identifier: Zlib
// The game object on its own: the image loader's naming rules, the start-spot
// draw, the stored background at start-up, what a fresh game resets, and a
// missing image stopping start-up with the file's name.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/TarvikGame.h"
#include "platform/OspHost.h"
#include "store/ScoreDbManager.h"
#include "tests/GameFixture.h"
#include "tests/TestSupport.h"

using Osp::Base::String;
using Osp::Graphics::Bitmap;
using tarvik_test::GameFixture;
using tarvik_test::ScopedHome;
using tarvik_test::TempDir;

namespace {

// A death test's process ends inside the statement, without unwinding, so
// the folders it made for itself are cleared on its way out.
void RemoveAtExit(const std::string& folder) {
    // The vector is built before std::atexit is called. Exit work runs in reverse order, so the
    // handler still finds it alive. Being static, it also needs no capture in the lambda.
    static std::vector<std::string> folders;
    // An empty list marks the first call, so the handler is registered once however many folders
    // follow. This test has to stay ahead of the push_back.
    if (folders.empty())
        std::atexit([] {
            // With an error_code, remove_all reports a failure instead of throwing. An exception
            // leaving an exit handler would end the process through std::terminate and spoil the
            // exit code that the death test compares.
            std::error_code ignored;
            for (const std::string& f : folders) std::filesystem::remove_all(f, ignored);
        });
    folders.push_back(folder);
}

// A resource folder holding one small BMP under several names, so that only
// the name decides whether GetBitmapN decodes it.
class BitmapNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Width 3 and height 2 differ, so swapped dimensions would be noticed by the size checks.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 40, 10));
        for (const char* name : {"pic.png", "pic.jpg", "pic.bmp", "pic.gif", "pic.PNG", "pic.Png",
                                 "pic.BMP", "pic.tga", "pic", "picpng", "pic.png.txt"})
            ASSERT_EQ(SDL_SaveBMP(s, m_res.File(name).c_str()), 0) << name;
        SDL_FreeSurface(s);
        Osp::Host::SetResourceFolder(m_res.Path());
    }
    // The resource folder is a setting of the whole process. Without this, later tests would look
    // for their images in a folder that is already gone.
    void TearDown() override { tarvik_test::UseCommittedResources(); }

    TempDir m_res;
};

}  // namespace

TEST_F(BitmapNameTest, TheEndingPicksTheFormatAndAnythingElseIsNotDecoded) {
    // SDL_image reads a file by its content, so every name that is decoded at
    // all succeeds here: what differs is the format asked for, or null.
    struct Case {
        const wchar_t* name;
        bool decoded;
        Osp::Graphics::BitmapPixelFormat format;
    };
    // The names in capitals and those with an unknown ending were all written by SetUp(), so their
    // null result comes from the name test. absent.png is the opposite: a good ending with no file
    // behind it.
    const Case cases[] = {
        {L"pic.png", true, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888},
        {L"pic.jpg", true, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565},
        {L"pic.bmp", true, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565},
        {L"pic.gif", true, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565},
        {L"picpng", true, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888},  // a suffix test, no dot
        {L"pic.PNG", false, {}},
        {L"pic.Png", false, {}},
        {L"pic.BMP", false, {}},
        {L"pic.tga", false, {}},
        {L"pic", false, {}},
        {L"pic.png.txt", false, {}},
        {L"absent.png", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name).ToUtf8());
        // The caller owns the returned bitmap, so it is held in a unique_ptr and freed at the end
        // of each pass.
        std::unique_ptr<Bitmap> bitmap(GetBitmapN(String(c.name)));
        ASSERT_EQ(bitmap != nullptr, c.decoded);
        // A null bitmap has nothing more to compare, so the empty format in the rejected rows is
        // never read.
        if (!bitmap) continue;
        EXPECT_EQ(bitmap->GetPixelFormat(), c.format);
        EXPECT_EQ(bitmap->GetWidth(), 3);
        EXPECT_EQ(bitmap->GetHeight(), 2);
    }
}

TEST_F(BitmapNameTest, NamesAreAlwaysTakenInsideTheResourceFolder) {
    // A copy of the picture one folder up must stay out of reach.
    TempDir outside;
    std::filesystem::copy_file(m_res.File("pic.png"), outside.File("pic.png"));
    Osp::Host::SetResourceFolder(m_res.Path());
    // For a folder /tmp/b this gives ../b/pic.png, which leads from a sibling such as /tmp/a to
    // the copy. It needs both temporary folders to share a parent. The name ends in png, so the
    // suffix test does not turn it away.
    const std::string up = "../" + std::filesystem::path(outside.Path()).filename().string() + "/pic.png";
    // Widens the path one char at a time, which is right for plain ASCII folder names.
    std::unique_ptr<Bitmap> bitmap(GetBitmapN(String(std::wstring(up.begin(), up.end()).c_str())));
    EXPECT_EQ(bitmap, nullptr);
}

class StartSpotTest : public GameFixture {};

TEST_F(StartSpotTest, EveryDrawLandsOnATableSpotWithItsPointsAndThreesComeSevenInNineteen) {
    std::set<std::pair<int, int>> threes, twos;
    for (const auto& p : BallPoses3) threes.insert({p[0], p[1]});
    for (const auto& p : BallPoses2) twos.insert({p[0], p[1]});

    // A multiple of 19, so the expected share below divides evenly: 19000 * 7 / 19 is 7000.
    constexpr int kDraws = 19000;
    int threeCount = 0;
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < kDraws; ++i) {
        m_game->DrawStartSpot();
        const BOB& ball = m_game->m_ballStart;
        const std::pair<int, int> spot{static_cast<int>(ball.x), static_cast<int>(ball.y)};
        ASSERT_EQ(static_cast<float>(spot.first), ball.x);  // exactly on the spot, no fraction
        ASSERT_EQ(static_cast<float>(spot.second), ball.y);
        seen.insert(spot);
        // Membership in the table of threes decides the points expected. This needs the two tables
        // to have no spot in common, as a shared one would be counted as a three.
        if (threes.count(spot)) {
            ASSERT_EQ(ball.userInt[BALL_POINTS], 75);
            ++threeCount;
        } else {
            ASSERT_TRUE(twos.count(spot)) << spot.first << "," << spot.second;
            ASSERT_EQ(ball.userInt[BALL_POINTS], 50);
        }
    }
    // A spot with a chance of 1 in 19 stays unseen through 19000 draws with a probability near
    // e^-1027, so a smaller set means a spot that cannot be drawn.
    EXPECT_EQ(seen.size(), 19u);
    // 7000 expected; the binomial spread is about 66, so 400 is far outside chance.
    EXPECT_NEAR(threeCount, kDraws * 7 / 19, 400);
}

// Makes its own games instead of using GameFixture, because the store must be filled before
// Game_Init() reads it.
class BackgroundAtStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        tarvik_test::UseCommittedResources();
        Osp::Host::UseVirtualClock(1000);
    }
    // The clock, like the resource folder, belongs to the whole process and must be handed back to
    // the tests that follow.
    void TearDown() override { Osp::Host::UseRealClock(); }

    ScopedHome m_home;
};

TEST_F(BackgroundAtStartTest, TheStoredIndexPicksTheBackgroundAndAForeignOneFallsBackToTheFirst) {
    struct Case {
        int stored;  // -1: nothing stored
        int index;
        int background;  // 1..4
    };
    // The index is zero-based and the background counts from 1, so a stored 2 selects background
    // 3. 7 and -5 can be stored and read back, but lie outside 0 to 3 and end as index 0.
    const Case cases[] = {{-1, 0, 1}, {2, 2, 3}, {3, 3, 4}, {0, 0, 1}, {7, 0, 1}, {-5, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string db;
        ASSERT_TRUE(Osp::Host::ResolvePath(String(L"/Home/Tarvik.Db"), db));
        // Drops the store of the row before. For the first row there is no file yet, which
        // remove() reports by returning false, not by throwing.
        std::filesystem::remove(db);
        if (c.stored != -1) {
            ASSERT_TRUE(ScoreDbManager::UpdateIndexOfBg(c.stored));
            // -100 appears in no row, so a read that succeeded without filling in the value would
            // be caught.
            int back = -100;
            ASSERT_TRUE(ScoreDbManager::GetIndexOfBg(back));
            ASSERT_EQ(back, c.stored);
        }
        // A new object for each row, built after the store is ready, so no background carries over
        // from the row before.
        TarvikGame game;
        ASSERT_TRUE(game.Game_Init(1));
        Bitmap* const backgrounds[] = {game.m_pBackground1Bitmap, game.m_pBackground2Bitmap,
                                       game.m_pBackground3Bitmap, game.m_pBackground4Bitmap};
        EXPECT_EQ(game.m_nBackgroundIndex, c.index);
        EXPECT_EQ(game.m_pBackgroundBitmap, backgrounds[c.background - 1]);
    }
}

class FreshGameTest : public GameFixture {};

TEST_F(FreshGameTest, GoToGameMainResetsTheGameAndKeepsTheBackground) {
    TarvikGame& g = *m_game;
    AddBall(100, 100, 1, 1);
    AddBall(200, 100, -1, 1);
    // From here to the reset each field gets a value that differs from the one expected
    // afterwards. A new field that GoToGameMain() must reset needs a line here as well, or its
    // check could pass without any reset.
    g.m_nGameState = GAME_STATE_TIME_UP;
    g.m_nScore = 1275;
    g.m_bX2Active = g.m_bX3Active = true;
    g.m_bShowWow = g.m_bShowYehaa = g.m_bShowClean = true;
    g.m_nWowTicks = g.m_nYehaaTicks = g.m_nCleanTicks = 17;
    g.m_llElapsed = 45000;
    g.m_bClockRunning = true;
    g.m_nLastScoredSerial = 6;
    g.m_nShotCount = 9;
    g.m_bAiming = g.m_bWasInBackground = true;
    g.m_bBackPressed = g.m_bSettingsPressed = g.m_bPlayAgainPressed = true;
    g.m_bBackground1Pressed = g.m_bBackground2Pressed = g.m_bBackground3Pressed = g.m_bBackground4Pressed = true;
    // Index and bitmap pointer are set as a matching pair, 2 and background 3, since the game
    // keeps the choice in both.
    g.m_nBackgroundIndex = 2;
    g.m_pBackgroundBitmap = g.m_pBackground3Bitmap;
    g.m_nStreakSerial = 8;
    g.m_llLastTicks = 4242;
    g.m_llLastPipRemaining = 9000;

    g.GoToGameMain();

    EXPECT_EQ(g.m_nGameState, GAME_STATE_PLAY);
    EXPECT_EQ(g.m_ballList.GetCount(), 0);
    EXPECT_EQ(g.m_nScore, 0);
    EXPECT_FALSE(g.m_bX2Active || g.m_bX3Active);
    EXPECT_FALSE(g.m_bShowWow || g.m_bShowYehaa || g.m_bShowClean);
    EXPECT_EQ(g.m_nWowTicks + g.m_nYehaaTicks + g.m_nCleanTicks, 0);
    EXPECT_EQ(g.m_llElapsed, 0);
    EXPECT_FALSE(g.m_bClockRunning);
    EXPECT_EQ(g.m_nLastScoredSerial, -2);
    EXPECT_EQ(g.m_nShotCount, 0);
    EXPECT_FALSE(g.m_bAiming || g.m_bWasInBackground);
    EXPECT_FALSE(g.m_bBackPressed || g.m_bSettingsPressed || g.m_bPlayAgainPressed);
    EXPECT_FALSE(g.m_bBackground1Pressed || g.m_bBackground2Pressed || g.m_bBackground3Pressed ||
                 g.m_bBackground4Pressed);
    EXPECT_EQ(g.m_ballStart.userFloat[BALL_MASS], 10.0f);
    // Kept as they were: the choice of background and the fields other steps set before use.
    EXPECT_EQ(g.m_nBackgroundIndex, 2);
    EXPECT_EQ(g.m_pBackgroundBitmap, g.m_pBackground3Bitmap);
    EXPECT_EQ(g.m_nStreakSerial, 8);
    EXPECT_EQ(g.m_llLastTicks, 4242);
    EXPECT_EQ(g.m_llLastPipRemaining, 9000);
}

// Every one of the 22 images, missing and then undecodable in turn: start-up
// stops with one line naming it and a failure exit, never a crash later.
TEST(GameStartDeathTest, EachMissingOrUndecodableImageStopsStartUpNamingTheFile) {
    // In this style the child process runs the test again from the top, with folders of its own,
    // and skips the earlier death tests on the way. The renames are repeated there, so it reaches
    // the statement with the same image faulty. This is why the statement registers both folders
    // for removal.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const images[] = {
        "ball.png",      "background1.png", "background2.png", "background3.png", "background4.png",
        "basket.png",    "board.png",       "X2.png",          "X3.png",          "wow.png",
        "yehaa.png",     "clean.png",       "settings.png",    "back.png",        "timeup.png",
        "playAgain.png", "ballStart.png",   "target.png",      "check_mark.png",  "check_unmark.png",
        "score.png",     "HighScore.png",
    };
    // Works on a copy, because the loop renames and overwrites images that other tests load.
    TempDir res;
    for (const auto& entry : std::filesystem::directory_iterator(TARVIK_TEST_RES))
        std::filesystem::copy_file(entry.path(), res.File(entry.path().filename().string()));
    ScopedHome home;
    Osp::Host::SetResourceFolder(res.Path());
    for (const char* image : images) {
        const std::string file = res.File(image), kept = res.File("kept");
        // A regular expression that is looked for in the child's error output. The semicolon
        // closes the name, so a longer file name does not match.
        const std::string expected = std::string("cannot load required image /Res/") + image + ";";
        std::filesystem::rename(file, kept);
        // The missing case has to come first: the rename has just emptied the name, and the second
        // case then writes the bad file there.
        for (const char* fault : {"missing", "undecodable"}) {
            SCOPED_TRACE(std::string(image) + " " + fault);
            if (std::string(fault) == "undecodable") {
                std::FILE* f = std::fopen(file.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                // The text begins with the same four bytes as a PNG file, but no image data
                // follows, so the file is found and then fails to decode.
                std::fputs("\x89PNG but not a picture", f);
                std::fclose(f);
            }
            // Both must hold: a normal exit with EXIT_FAILURE and the expected line. A crash by a
            // signal does not count as an exit.
            EXPECT_EXIT(
                {
                    RemoveAtExit(res.Path());
                    RemoveAtExit(home.Dir().Path());
                    TarvikGame game;
                    game.Game_Init(1);
                },
                ::testing::ExitedWithCode(EXIT_FAILURE), expected);
        }
        // Puts the good image back over the bad one, so that a single image is faulty at any time.
        std::filesystem::rename(kept, file);
    }
    tarvik_test::UseCommittedResources();
}
