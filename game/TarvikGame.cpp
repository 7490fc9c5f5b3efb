// SPDX-License-Identifier: Zlib
// TarvikGame.cpp: the game object's construction, its images, Game_Init and
// the start of a fresh game.
#include "game/TarvikGame.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/Layout.h"
#include "platform/OspLog.h"
#include "platform/OspMedia.h"
#include "store/ScoreDbManager.h"

using Osp::Base::String;
using Osp::Graphics::Bitmap;

// Sets the game up and begins each new round. Both Game_Init overloads run InitWithSeed, which
// seeds rand(), loads the images, picks the background, opens the sounds, builds the two sprites
// and ends in GoToGameMain. Reseed takes only the first and last of these steps, so it reuses what
// is loaded. GoToGameMain clears the round's state and has DrawStartSpot place the waiting ball
// with rand(), so seeding must come first. The destructor releases the images and the balls.
const int BallPoses3[BALL_POSES3_COUNT][2] = {
    {290, 159}, {342, 124}, {380, 127}, {355, 159}, {298, 186}, {324, 167}, {282, 128},
};

// These entries continue the numbering of BallPoses3: spots 0 to 6 lie there and 7 to 18 here.
// Reordering either table changes which spot a given seed leads to.
const int BallPoses2[BALL_POSES2_COUNT][2] = {
    {191, 171}, {99, 186}, {99, 120}, {188, 113}, {134, 176}, {298, 141},
    {134, 186}, {182, 135}, {220, 174}, {267, 134}, {268, 164}, {265, 190},
};

namespace {

constexpr int kThreePointValue = 75;
constexpr int kTwoPointValue = 50;

// Every image is a required resource: without it the game cannot draw a
// frame, so start-up stops here with the file's name rather than crash later.
Bitmap* LoadRequired(const wchar_t* fileName) {
    // Null here also covers a name whose ending GetBitmapN does not know.
    Bitmap* bitmap = GetBitmapN(String(fileName));
    if (!bitmap) {
        Osp::Log::Say("res", "cannot load required image /Res/%s; the game cannot start",
                     String(fileName).ToUtf8().c_str());
        // exit does not return, so callers can use the result without a null test.
        std::exit(EXIT_FAILURE);
    }
    return bitmap;
}

// The size is read from the image, so the image must be loaded first. The position 0, 0 is a
// placeholder; for the waiting ball DrawStartSpot replaces it.
void SetUpSprite(BOB& sprite, Bitmap* image) {
    Create_BOB(&sprite, 0, 0, image->GetWidth(), image->GetHeight(), 1, BALL_SPRITE_FLAGS, 0, 0, 8);
    Load_Frame_BOB(&sprite, image, 0);
}

}  // namespace

Bitmap* GetBitmapN(const String& fileName) {
    Osp::Media::Image image;
    image.Construct();
    String path(L"/Res/");
    path.Append(fileName);

    Osp::Graphics::BitmapPixelFormat format;
    // Only png keeps an alpha channel. RGB565 has none, so an image with see-through parts has to
    // be a png.
    if (path.EndsWith(String(L"jpg")) || path.EndsWith(String(L"bmp")))
        format = Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
    else if (path.EndsWith(String(L"png")))
        format = Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;
    else if (path.EndsWith(String(L"gif")))
        format = Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
    else
        return nullptr;
    return image.DecodeN(path, format);
}

// The images start as null so that the destructor can run even if Game_Init never did: deleting
// null does nothing.
TarvikGame::TarvikGame()
    : m_pBallBitmap(nullptr),
      m_pBackgroundBitmap(nullptr),
      m_pBasketBitmap(nullptr),
      m_pBoardBitmap(nullptr),
      m_pX2Bitmap(nullptr),
      m_pX3Bitmap(nullptr),
      m_pWowBitmap(nullptr),
      m_pYehaaBitmap(nullptr),
      m_pCleanBitmap(nullptr),
      m_pSettingsBitmap(nullptr),
      m_pBackBitmap(nullptr),
      m_pTimeUpBitmap(nullptr),
      m_pPlayAgainBitmap(nullptr),
      m_pBallStartBitmap(nullptr),
      m_pTargetBitmap(nullptr),
      m_pCheckMarkBitmap(nullptr),
      m_pCheckUnmarkBitmap(nullptr),
      m_pScoreBitmap(nullptr),
      m_pHighScoreBitmap(nullptr),
      m_bAiming(false),
      m_nScore(0),
      m_llLastTicks(0),
      m_llLastPipRemaining(0),
      m_llElapsed(0),
      m_nLastScoredSerial(-2),
      m_nShotCount(0),
      m_nStreakSerial(0),
      m_bX2Active(false),
      m_bX3Active(false),
      m_bShowWow(false),
      m_bShowYehaa(false),
      m_bShowClean(false),
      m_nWowTicks(0),
      m_nYehaaTicks(0),
      m_nCleanTicks(0),
      m_nGameState(0),
      m_bBackPressed(false),
      m_bSettingsPressed(false),
      m_bPlayAgainPressed(false),
      m_bClockRunning(false),
      m_nBackgroundIndex(0),
      m_bWasInBackground(false) {
    m_ballList.Construct();
    for (const CourtSlot& court : COURT_SLOTS) {
        // The slot holds pointers to members, so this line reaches the court's own field in this
        // object. The court fields are missing from the initialiser list and get their first
        // values here.
        this->*court.bitmap = nullptr;
        this->*court.pressed = false;
    }
}

TarvikGame::~TarvikGame() {
    // With true the list deletes the balls themselves, not just its pointers to them.
    m_ballList.RemoveAll(true);
    // These 18 and the court images make up the 22. An image added to the class must be added here
    // too, or it is never released.
    Bitmap* owned[] = {
        m_pBallBitmap, m_pBasketBitmap, m_pBoardBitmap, m_pX2Bitmap, m_pX3Bitmap,
        m_pWowBitmap, m_pYehaaBitmap, m_pCleanBitmap, m_pSettingsBitmap, m_pBackBitmap,
        m_pTimeUpBitmap, m_pPlayAgainBitmap, m_pBallStartBitmap, m_pTargetBitmap,
        m_pCheckMarkBitmap, m_pCheckUnmarkBitmap, m_pScoreBitmap, m_pHighScoreBitmap,
    };
    for (Bitmap* b : owned) delete b;
    // m_pBackgroundBitmap is one of the courts', never its own.
    for (const CourtSlot& court : COURT_SLOTS) delete (this->*court.bitmap);
}

// The time counts whole seconds, so two starts within the same second get the same seed.
bool TarvikGame::Game_Init() { return InitWithSeed(static_cast<unsigned int>(std::time(nullptr))); }

bool TarvikGame::Game_Init(unsigned int seed) { return InitWithSeed(seed); }

// Returns true whenever it returns at all, since a failed image ends the program in LoadRequired.
// Run it once per object: it overwrites the image pointers without releasing what they held.
bool TarvikGame::InitWithSeed(unsigned int seed) {
    std::srand(seed);
    m_uSeed = seed;

    m_pBallBitmap = LoadRequired(L"ball.png");
    for (const CourtSlot& court : COURT_SLOTS) this->*court.bitmap = LoadRequired(court.file);

    m_nBackgroundIndex = 0;
    ScoreDbManager::GetIndexOfBg(m_nBackgroundIndex);
    // A stored index outside the courts (a damaged or foreign file) falls
    // back to the first background rather than leaving the game without one.
    if (m_nBackgroundIndex < 0 || m_nBackgroundIndex >= COURT_COUNT) m_nBackgroundIndex = 0;
    // Shares the court's image instead of loading another, so the court loop and the range check
    // must both come before it.
    m_pBackgroundBitmap = this->*COURT_SLOTS[m_nBackgroundIndex].bitmap;

    m_pBasketBitmap = LoadRequired(L"basket.png");
    m_pBoardBitmap = LoadRequired(L"board.png");
    m_pX2Bitmap = LoadRequired(L"X2.png");
    m_pX3Bitmap = LoadRequired(L"X3.png");
    m_pWowBitmap = LoadRequired(L"wow.png");
    m_pYehaaBitmap = LoadRequired(L"yehaa.png");
    m_pCleanBitmap = LoadRequired(L"clean.png");
    m_pSettingsBitmap = LoadRequired(L"settings.png");
    m_pBackBitmap = LoadRequired(L"back.png");
    m_pTimeUpBitmap = LoadRequired(L"timeup.png");
    m_pPlayAgainBitmap = LoadRequired(L"playAgain.png");
    m_pBallStartBitmap = LoadRequired(L"ballStart.png");
    m_pTargetBitmap = LoadRequired(L"target.png");
    m_pCheckMarkBitmap = LoadRequired(L"check_mark.png");
    m_pCheckUnmarkBitmap = LoadRequired(L"check_unmark.png");
    m_pScoreBitmap = LoadRequired(L"score.png");
    m_pHighScoreBitmap = LoadRequired(L"HighScore.png");

    m_audio.AudioPlayerOpen();

    SetUpSprite(m_ballStart, m_pBallStartBitmap);
    SetUpSprite(m_target, m_pTargetBitmap);

    // Comes after SetUpSprite, which would otherwise put the waiting ball back at 0, 0.
    GoToGameMain();
    return true;
}

// Releases nothing; that is left to the destructor.
bool TarvikGame::Game_ShutDown() { return true; }

void TarvikGame::DrawStartSpot() {
    // One draw covers both tables, giving 0 to 18. For example, 3 takes BallPoses3[3], which is
    // (355, 159) for 75 points, while 9 takes BallPoses2[9 - 7], which is (99, 120) for 50.
    const int r = std::rand() % (BALL_POSES3_COUNT + BALL_POSES2_COUNT);
    int x, y, points;
    if (r < BALL_POSES3_COUNT) {
        x = BallPoses3[r][0];
        y = BallPoses3[r][1];
        points = kThreePointValue;
    } else {
        x = BallPoses2[r - BALL_POSES3_COUNT][0];
        y = BallPoses2[r - BALL_POSES3_COUNT][1];
        points = kTwoPointValue;
    }
    m_ballStart.x = static_cast<float>(x);
    m_ballStart.y = static_cast<float>(y);
    m_ballStart.userInt[BALL_POINTS] = points;
    m_ballStart.userInt[BALL_SPOT] = r;
}

void TarvikGame::Reseed(unsigned int seed) {
    std::srand(seed);
    // Stored before GoToGameMain, which passes it on to the listener.
    m_uSeed = seed;
    GoToGameMain();
}

void TarvikGame::GoToGameMain() {
    m_nGameState = GAME_STATE_PLAY;
    m_bClockRunning = false;
    m_nLastScoredSerial = -2;
    m_nShotCount = 0;
    m_bBackPressed = false;
    m_bSettingsPressed = false;
    m_bPlayAgainPressed = false;
    for (const CourtSlot& court : COURT_SLOTS) this->*court.pressed = false;
    m_bWasInBackground = false;
    m_bAiming = false;
    m_nScore = 0;
    m_bX2Active = false;
    m_bX3Active = false;
    m_bShowWow = false;
    m_bShowYehaa = false;
    m_bShowClean = false;
    m_nWowTicks = 0;
    m_nYehaaTicks = 0;
    m_nCleanTicks = 0;
    m_llElapsed = 0;
    // Deletes the balls still in flight, so a BOB pointer or a count taken from the list earlier
    // is stale after this.
    m_ballList.RemoveAll(true);
    DrawStartSpot();
    m_ballStart.userFloat[BALL_MASS] = BALL_WEIGHT;
    // Comes last so that the listener finds the new game fully set. A game begun without reseeding
    // reports the earlier seed, although rand() is by then further along its sequence.
    if (m_pEvents) m_pEvents->OnGameStarted(m_uSeed, m_nBackgroundIndex);
}
