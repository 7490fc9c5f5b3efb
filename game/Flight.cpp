// SPDX-License-Identifier: Zlib
// Flight.cpp: the two passes over the balls in flight that every play and
// time-up frame runs. The motion pass moves each ball, bounces it off the
// obstacles and the later balls, adds gravity and takes out the balls that
// left play; only then does the drawing pass draw the rest and score the
// baskets. Neither pass allocates: removal deletes the ball, nothing else.
#include <climits>
#include <cmath>

#include "game/Aim.h"
#include "game/BallSteps.h"
#include "game/GameEvents.h"
#include "game/Layout.h"
#include "game/TarvikGame.h"

namespace {

// The play field's obstacles, each passed first point first.
struct Obstacle {
    float x1, y1, x2, y2;
};
// The rim tip: a point, passed as a segment whose two ends are equal.
constexpr Obstacle kRimTip = {RIM_TIP_X, RIM_TIP_Y, RIM_TIP_X, RIM_TIP_Y};
// The backboard edges in the order they are tried; the bottom one has a rule
// of its own and is tried only when none of these touched.
constexpr Obstacle kBoardEdges[] = {
    {47.0f, 57.0f, 47.0f, 97.0f},  // right edge, facing the play field
    {29.0f, 51.0f, 47.0f, 57.0f},  // top edge
    {29.0f, 51.0f, 29.0f, 96.0f},  // left edge
};
constexpr Obstacle kBoardBottom = {29.0f, 96.0f, 47.0f, 97.0f};
constexpr Obstacle kLeftWall = {0.0f, 0.0f, 0.0f, 202.0f};
constexpr Obstacle kFloor = {0.0f, 202.0f, 400.0f, 202.0f};

// A ball meeting the bottom board edge counts as a board contact only when
// its top was at or below this line before the move: a ball falling onto the
// board from above bounces off quietly.
constexpr float kBoardBottomThreshold = 97.0f;
// A ball pinned against the board goes at its 70th counted contact, and any
// ball at its 5th floor hit.
constexpr int kBoardContactLimit = 69;
constexpr int kFloorBounceLimit = 4;
// Centre positions that take a ball out of play. There is no ceiling.
constexpr float kFieldLeft = 0.0f;
constexpr float kFieldRight = static_cast<float>(SCREEN_WIDTH);
constexpr float kFieldBottom = static_cast<float>(SCREEN_HEIGHT);

// Truncation toward zero, as a plain cast, but saturating: a ball far above
// the field (there is no ceiling) can be beyond the int range, where the
// cast would be undefined.
int TruncToInt(float v) {
    if (!(v > -2147483648.0f)) return INT_MIN;
    if (v >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(v);
}

int Hit(TarvikGame& game, BOB* ball, const Obstacle& o) {
    return game.Compute_Collisions3(ball, o.x1, o.y1, o.x2, o.y2);
}

void Tell(TarvikGame& game, const BOB* ball, GameContact what, int other = -1) {
    if (game.m_pEvents) game.m_pEvents->OnContact(ball->userInt[BALL_SERIAL], what, other);
}

// The rebound effect for this ball, as loud as its bounce: the sound only,
// the request is the same play request whatever the speed.
void SoundRebound(TarvikGame& game, const BOB* ball) {
    const float speed = static_cast<float>(std::sqrt(double(ball->vx) * ball->vx + double(ball->vy) * ball->vy));
    game.m_audio.AudioPlayerPlayImpact(game.m_audio.m_pPlayer1, ball->userInt[BALL_SERIAL], speed);
}

void ClearGates(BOB* ball) {
    ball->userInt[BALL_UPPER_GATE] = 0;
    ball->userInt[BALL_LOWER_GATE] = 0;
}

}  // namespace

BallBox BoxOf(const BOB& ball) {
    return {TruncToInt(ball.x - static_cast<float>(ball.width / 2)),
            TruncToInt(ball.y - static_cast<float>(ball.height / 2)), ball.width, ball.height};
}

bool BoxCovers(const BallBox& box, int x, int y) {
    return PtInRect(x, y, box.left, box.top, box.width, box.height) != 0;
}

// Of the `count` balls in the list, those after `index` have not moved yet
// this frame.
BallFate MoveBall(TarvikGame& game, BOB* ball, int index, int count) {
    ball->userFloat[BALL_PREV_X] = ball->x;
    ball->userFloat[BALL_PREV_Y] = ball->y;
    ball->x += ball->vx;
    ball->y += ball->vy;

    // Rim and board are tested independently: one frame may sound twice.
    if (Hit(game, ball, kRimTip)) {
        ball->userInt[BALL_TOUCHED] = 1;
        SoundRebound(game, ball);
        Tell(game, ball, GameContact::kRim);
    }

    bool boardContact = false;
    for (const Obstacle& edge : kBoardEdges) {
        if (Hit(game, ball, edge)) {
            boardContact = true;
            break;
        }
    }
    if (!boardContact && Hit(game, ball, kBoardBottom)) {
        // The bounce has happened either way; this decides only whether it counts.
        const float prevTop = ball->userFloat[BALL_PREV_Y] - static_cast<float>(ball->width / 2);
        boardContact = prevTop >= kBoardBottomThreshold;
    }
    if (boardContact) {
        ++ball->counter[BALL_BOARD_CONTACTS];
        if (ball->counter[BALL_BOARD_CONTACTS] > kBoardContactLimit) return BallFate::kLeavesQuietly;
        ball->userInt[BALL_TOUCHED] = 1;
        SoundRebound(game, ball);
        Tell(game, ball, GameContact::kBoard);
    }

    if (Hit(game, ball, kLeftWall)) {
        ClearGates(ball);
        Tell(game, ball, GameContact::kWall);
    }
    if (Hit(game, ball, kFloor)) {
        ClearGates(ball);
        Tell(game, ball, GameContact::kFloor);
        ++ball->counter[BALL_FLOOR_BOUNCES];
        if (ball->counter[BALL_FLOOR_BOUNCES] > kFloorBounceLimit) return BallFate::kLeaves;
    }

    for (int j = index + 1; j < count; ++j) {
        BOB* other = static_cast<BOB*>(game.m_ballList.GetAt(j));
        // The result steers nothing in the rules; it only tells the listener.
        if (game.Compute_Collisions(ball, other))
            Tell(game, ball, GameContact::kBall, other->userInt[BALL_SERIAL]);
    }

    ball->vy += GRAVITY;

    if (ball->x <= kFieldLeft || ball->x >= kFieldRight || ball->y >= kFieldBottom) return BallFate::kLeaves;
    return BallFate::kStays;
}

bool CompletesBasket(BOB* ball) {
    const BallBox box = BoxOf(*ball);
    const bool coversUpper = BoxCovers(box, GATE_UPPER_X, GATE_UPPER_Y);
    const bool coversLower = BoxCovers(box, GATE_LOWER_X, GATE_LOWER_Y);

    // A ball that has just scored may sit across the gate for many frames
    // (between rim and board, or tall enough to cover both points): it
    // scores again only after its box has let go of both points.
    if (ball->userInt[BALL_SCORED]) {
        if (!coversUpper && !coversLower) ball->userInt[BALL_SCORED] = 0;
        return false;
    }

    // Upper first: a box covering both points at once scores this frame,
    // and covering the upper one again starts the sequence over.
    if (coversUpper) {
        ball->userInt[BALL_UPPER_GATE] = 1;
        ball->userInt[BALL_LOWER_GATE] = 0;
    }
    if (coversLower && ball->userInt[BALL_UPPER_GATE]) ball->userInt[BALL_LOWER_GATE] = 1;
    return ball->userInt[BALL_UPPER_GATE] && ball->userInt[BALL_LOWER_GATE];
}

namespace {

int Multiplier(const TarvikGame& game) {
    if (game.m_bX3Active) return 3;
    if (game.m_bX2Active) return 2;
    return 1;
}

void ScoreBasket(TarvikGame& game, BOB* ball) {
    ClearGates(ball);
    ball->userInt[BALL_SCORED] = 1;
    ++ball->userInt[BALL_BASKETS];
    const bool inPlay = (game.m_nGameState == GAME_STATE_PLAY);
    GameBasket told;
    told.serial = ball->userInt[BALL_SERIAL];
    told.spot = ball->userInt[BALL_SPOT];
    told.points = ball->userInt[BALL_POINTS];
    told.multiplier = Multiplier(game);
    told.clean = ball->userInt[BALL_TOUCHED] == 0;
    told.inPlay = inPlay;
    if (inPlay) {
        told.awarded = ball->userInt[BALL_POINTS] * told.multiplier;
        game.m_nScore += told.awarded;
    }
    // Told between the score and the badges, so that a badge it earns
    // follows it.
    if (game.m_pEvents) game.m_pEvents->OnBasket(told);
    if (inPlay) game.CheckX2(ball);
    if (ball->userInt[BALL_TOUCHED]) {
        game.m_audio.AudioPlayerPlay(game.m_audio.m_pPlayer2);
        return;
    }
    game.m_bShowClean = true;
    if (inPlay) {
        game.m_llElapsed -= CLEAN_BONUS_MS;
        if (game.m_pEvents) game.m_pEvents->OnClockBonus(CLEAN_BONUS_MS);
    }
    game.m_audio.AudioPlayerPlay(game.m_audio.m_pPlayer3);
}

}  // namespace

void TarvikGame::MotionPass(int& count) {
    int i = 0;
    while (i < count) {
        BOB* ball = static_cast<BOB*>(m_ballList.GetAt(i));
        const BallFate fate = MoveBall(*this, ball, i, count);
        if (fate == BallFate::kStays) {
            ++i;
            continue;
        }
        if (fate == BallFate::kLeaves) CheckX3(ball);
        if (m_pEvents) m_pEvents->OnBallGone(ball->userInt[BALL_SERIAL], ball->userInt[BALL_BASKETS] > 0);
        // The next ball slides down into index i and is moved next.
        m_ballList.RemoveAt(i, true);
        --count;
    }
}

void TarvikGame::DrawingPass(int count) {
    for (int i = 0; i < count; ++i) {
        BOB* ball = static_cast<BOB*>(m_ballList.GetAt(i));
        // Above the top edge the ball is out of sight but still in play.
        if (ball->y >= 0.0f) Draw_BOB2(ball, nullptr);
        // The ball stays in the list after scoring and flies on.
        if (CompletesBasket(ball)) ScoreBasket(*this, ball);
    }
}
