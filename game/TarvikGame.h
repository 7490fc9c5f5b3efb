// SPDX-License-Identifier: Zlib
// TarvikGame.h: the game object. It holds everything the game knows (the 22
// images, the waiting ball, the aim marker, the balls in flight, score,
// clock, badges, popups, the screen, the background and the sound object)
// and is driven by its form: Game_Init once, Game_Main once per frame, and
// the three touch handlers between frames.
//
// The members are spread over files along the game's seams: TarvikGame.cpp
// (set-up and game start), Frame.cpp (screens), Flight.cpp (the two ball
// passes), Physics.cpp (segment geometry and collisions), Input.cpp
// (touches), Curve.cpp (aim curve), Clock.cpp (countdown and score),
// Badges.cpp (multipliers and popups).
#pragma once

#include <cstdint>

#include "game/GameEvents.h"
#include "platform/OspBase.h"
#include "platform/OspGraphics.h"
#include "sound/AudioPlay.h"
#include "spritelib/spritelib.h"

// The game's use of a ball's owner slots.
constexpr int BALL_DRAG_X = 0;          // userInt: waiting ball's drag point x
constexpr int BALL_DRAG_Y = 1;          // userInt: waiting ball's drag point y
constexpr int BALL_UPPER_GATE = 2;      // userInt: 1 once past the upper gate point
constexpr int BALL_LOWER_GATE = 3;      // userInt: 1 when then past the lower one
constexpr int BALL_POINTS = 4;          // userInt: 75 or 50
constexpr int BALL_SERIAL = 5;          // userInt: shot serial in this game
constexpr int BALL_TOUCHED = 7;         // userInt: 1 once it touched rim or board
constexpr int BALL_SCORED = 8;          // userInt: 1 from its basket until its box leaves both gate points
constexpr int BALL_SPOT = 9;            // userInt: start spot it was shot from (0 .. 18)
constexpr int BALL_BASKETS = 10;        // userInt: baskets it has made
constexpr int BALL_MASS = 0;            // userFloat: 10.0
constexpr int BALL_PREV_X = 1;          // userFloat: centre before this frame's move
constexpr int BALL_PREV_Y = 2;          // userFloat
constexpr int BALL_BOARD_CONTACTS = 0;  // counter: counted board contacts
constexpr int BALL_FLOOR_BOUNCES = 1;   // counter: floor hits

// Every ball weighs the same; collisions weigh by it.
constexpr float BALL_WEIGHT = 10.0f;
// The sprite flags of every ball, waiting or in flight (0x31).
constexpr int BALL_SPRITE_FLAGS = BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE | BOB_FLAG_BOUNCE;

// Milliseconds of play in a game, before the clean baskets' bonus time.
constexpr long long GAME_LENGTH_MS = 90000;
// Milliseconds of play a clean basket gives back.
constexpr long long CLEAN_BONUS_MS = 8000;

// Game states (m_nGameState).
constexpr std::uint8_t GAME_STATE_PLAY = 1;
constexpr std::uint8_t GAME_STATE_TIME_UP = 2;
constexpr std::uint8_t GAME_STATE_SETTINGS = 3;

// The start spots: centres of the waiting ball, screen pixels.
constexpr int BALL_POSES3_COUNT = 7;   // three-point spots, worth 75
constexpr int BALL_POSES2_COUNT = 12;  // two-point spots, worth 50
extern const int BallPoses3[BALL_POSES3_COUNT][2];
extern const int BallPoses2[BALL_POSES2_COUNT][2];

// Loads "/Res/" + fileName: "png" endings decode with format 2, "jpg", "bmp"
// and "gif" with format 1 (plain, case-sensitive suffix test); any other
// ending gives null without decoding. The caller owns the bitmap.
Osp::Graphics::Bitmap* GetBitmapN(const Osp::Base::String& fileName);

class TarvikGame {
public:
    TarvikGame();
    // Releases the balls in flight and the 22 images.
    virtual ~TarvikGame();
    TarvikGame(const TarvikGame&) = delete;
    TarvikGame& operator=(const TarvikGame&) = delete;

    // Seeds rand() with time(), loads the 22 images (a missing or undecodable
    // one ends the program with one line naming it), reads the stored
    // background, opens the sounds, sets up the two sprites, starts a game.
    bool Game_Init();
    // As Game_Init, seeding rand() with `seed` instead of the time: for
    // reproducible runs (headless replays, tests).
    bool Game_Init(unsigned int seed);
    bool Game_ShutDown();
    // A fresh game on the play screen; keeps the background choice.
    void GoToGameMain();
    // Seeds rand() with `seed` and starts a fresh game, as a run seeded so
    // would start (a daily challenge begun from a menu).
    void Reseed(unsigned int seed);
    // The listener told of what happens (null: none). Not owned.
    void SetEvents(GameEvents* events) { m_pEvents = events; }
    // Puts the waiting ball on one of the 19 start spots at random.
    void DrawStartSpot();

    // One frame: logic and drawing on pDestCanvas. Always true.
    bool Game_Main();
    void DrawGameMain();

    // The two ball passes of a frame, from the count read at its start.
    // MotionPass lowers count by one for every ball it removes.
    void MotionPass(int& count);
    void DrawingPass(int count);

    void TouchPressed(int x, int y);
    void TouchMoved(int x, int y);
    void TouchReleased(int x, int y);

    void DrawCurve();
    void DrawTime();
    void DrawScore();

    void CheckX2(BOB* ball);
    void CheckX3(BOB* ball);
    void DrawShowLittleBp(int x, int y, Osp::Graphics::Bitmap* bitmap, bool& show, int& ticks);

    // Segment geometry (no member state is read or written).
    float Compute_PointToLine(float px, float py, float ax, float ay, float bx, float by,
                              float& cx, float& cy, float& u);
    int Compute_LineToLine(float x1, float y1, float x2, float y2, float x3, float y3,
                           float x4, float y4, float& ix, float& iy);
    // Ball against one obstacle (a segment, or a point when both ends are equal).
    int Compute_Collisions3(BOB* ball, float x1, float y1, float x2, float y2);
    int Compute_Collisions22(BOB* ball, float x1, float y1, float x2, float y2);
    // Contact response from centre (px, py) against contact point (cx, cy).
    int Compute_Collisions(BOB* ball, float px, float py, float cx, float cy);
    // Ball against ball; only `a` is moved.
    int Compute_Collisions(BOB* a, BOB* b);

    Osp::Base::Collection::ArrayList m_ballList;  // BOB*, launch order, owned
    Osp::Graphics::Bitmap* m_pBallBitmap;
    Osp::Graphics::Bitmap* m_pBackgroundBitmap;  // one of the next four
    Osp::Graphics::Bitmap* m_pBackground1Bitmap;
    Osp::Graphics::Bitmap* m_pBackground2Bitmap;
    Osp::Graphics::Bitmap* m_pBackground3Bitmap;
    Osp::Graphics::Bitmap* m_pBackground4Bitmap;
    Osp::Graphics::Bitmap* m_pBasketBitmap;
    Osp::Graphics::Bitmap* m_pBoardBitmap;
    Osp::Graphics::Bitmap* m_pX2Bitmap;
    Osp::Graphics::Bitmap* m_pX3Bitmap;
    Osp::Graphics::Bitmap* m_pWowBitmap;
    Osp::Graphics::Bitmap* m_pYehaaBitmap;
    Osp::Graphics::Bitmap* m_pCleanBitmap;
    Osp::Graphics::Bitmap* m_pSettingsBitmap;
    Osp::Graphics::Bitmap* m_pBackBitmap;
    Osp::Graphics::Bitmap* m_pTimeUpBitmap;
    Osp::Graphics::Bitmap* m_pPlayAgainBitmap;
    Osp::Graphics::Bitmap* m_pBallStartBitmap;
    Osp::Graphics::Bitmap* m_pTargetBitmap;
    Osp::Graphics::Bitmap* m_pCheckMarkBitmap;
    Osp::Graphics::Bitmap* m_pCheckUnmarkBitmap;
    Osp::Graphics::Bitmap* m_pScoreBitmap;
    Osp::Graphics::Bitmap* m_pHighScoreBitmap;
    bool m_bAiming;
    BOB m_ballStart;
    BOB m_target;
    std::int32_t m_nScore;
    long long m_llLastTicks;
    long long m_llLastPipRemaining;
    long long m_llElapsed;
    std::int32_t m_nLastScoredSerial;
    std::int32_t m_nShotCount;
    std::int32_t m_nStreakSerial;
    bool m_bX2Active;
    bool m_bX3Active;
    bool m_bShowWow;
    bool m_bShowYehaa;
    bool m_bShowClean;
    std::int32_t m_nWowTicks;
    std::int32_t m_nYehaaTicks;
    std::int32_t m_nCleanTicks;
    std::uint8_t m_nGameState;
    bool m_bBackPressed;
    bool m_bSettingsPressed;
    bool m_bPlayAgainPressed;
    bool m_bClockRunning;
    bool m_bBackground1Pressed;
    bool m_bBackground2Pressed;
    bool m_bBackground3Pressed;
    bool m_bBackground4Pressed;
    std::int32_t m_nBackgroundIndex;
    bool m_bWasInBackground;
    AudioPlay m_audio;
    // Told of what happens; null while nobody listens. Not owned.
    GameEvents* m_pEvents = nullptr;
    // The value rand() was last seeded with, for the game-started event.
    unsigned int m_uSeed = 0;
    // The best score the time-up screen shows, read from the store once on
    // the screen's first frame rather than on each of them: nothing stores
    // a new best while it shows. Cleared on every frame of another screen.
    bool m_bTimeUpBestRead = false;
    // The best was read while its own write still waited for a busy file:
    // read it again once that write is settled, for the file may hold more.
    bool m_bTimeUpBestWaiting = false;
    std::int32_t m_nTimeUpBest = 0;

private:
    bool InitWithSeed(unsigned int seed);
};
