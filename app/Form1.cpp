// SPDX-License-Identifier: Zlib
// Form1.cpp: the form: game set-up, frame timer, frames, touches and the
// volume keys.
#include "app/Form1.h"

#include "app/GameEventsFanOut.h"
#include "app/board/BoardPlay.h"
#include "app/board/BoardScreen.h"
#include "app/records/DailyGame.h"
#include "app/records/HistoryRecorder.h"
#include "app/records/TraceWriter.h"
#include "app/screens/AimCue.h"
#include "app/screens/DailyLabel.h"
#include "app/screens/FirstHint.h"
#include "app/screens/ScreenDress.h"
#include "app/screens/StatsScreen.h"
#include "app/screens/StoreNotice.h"
#include "game/GameView.h"
#include "platform/OspHost.h"
#include "sound/AudioPlay.h"
#include "spritelib/spritelib.h"
#include "store/ScoreDbManager.h"
#include "store/SettingsDb.h"

using Osp::Base::E_SUCCESS;
using Osp::Base::result;
using Osp::Graphics::Point;
using Osp::Ui::Control;
using Osp::Ui::KeyCode;
using Osp::Ui::TouchEventInfo;

Form1* pForm1 = nullptr;
GameSeed gameSeed;
bool gameAutoplay = false;
bool gameRewardCues = true;
bool gameNoDemo = false;
bool gameReplay = false;
std::string gameReplayName;

namespace {

constexpr int kOkActionId = 101;

// The board screen's own input never reaches the game, and the core that
// verifies a kept game has no board screen: such input stays out of the
// record and the history, so the game replays the same without it.
void LeftOut() { Osp::Host::LeaveInputOutOfRecord(); }

// The player's volumes of an earlier run, given to the players before the
// first sound. The silent rule runs again after them, so a phone that is
// silent still starts muted.
void RestoreVolumes(AudioPlay& audio) {
    NamedVolume volumes[SOUND_EFFECT_COUNT];
    for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) volumes[i].effect = SOUND_EFFECTS[i].role;
    if (!audio.m_bOpened || !SettingsDb::GetVolumes(volumes)) return;
    for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) {
        *SOUND_EFFECTS[i].volume = volumes[i].value;
        (audio.*SOUND_EFFECTS[i].player)->SetVolume(volumes[i].value);
    }
    audio.CheckIFSetSilent();
}

void StoreVolumes() {
    NamedVolume volumes[SOUND_EFFECT_COUNT];
    for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) volumes[i] = {SOUND_EFFECTS[i].role, *SOUND_EFFECTS[i].volume};
    SettingsDb::StoreVolumes(volumes);
}

// What the history recorder asks of the live form; it reaches the form only
// through these, so no include leads back here.
bool BotPlaying() { return pForm1 && pForm1->m_attract.BotPlaying(); }
void ReseedGame(unsigned seed) {
    if (pForm1) pForm1->m_game.Reseed(seed);
}

}  // namespace

bool FormScreenButtonsWanted() {
    if (!pForm1 || pForm1->m_stats.IsOpen()) return false;
    const int state = GameView(pForm1->m_game).State();
    return state == GAME_STATE_PLAY || state == GAME_STATE_TIME_UP;
}

Osp::Host::BoardState FormBoardState() {
    if (!BoardPlay::IsOn() && !BoardPlay::CanTurnOn()) return Osp::Host::BoardState::None;
    if (!pForm1 || pForm1->m_stats.IsOpen() || !StatsScreen::CanOpen(pForm1->m_game)) return Osp::Host::BoardState::NotNow;
    return Osp::Host::BoardState::Ready;
}

bool FormStatisticsReady() { return pForm1 && !pForm1->m_stats.IsOpen() && StatsScreen::CanOpen(pForm1->m_game); }

bool FormEscapeIsOk() {
    return pForm1 && (pForm1->m_stats.IsOpen() || pForm1->m_dress.SettingsShown() || BoardScreen::IsOpen());
}

Form1::Form1() : m_pButtonOk(nullptr), m_pTimer(nullptr) {}

Form1::~Form1() {
    if (m_pTimer) {
        m_pTimer->Cancel();
        delete m_pTimer;
        m_pTimer = nullptr;
    }
    AppGameEvents().Remove(&BoardPlay::Listener());
    AppGameEvents().Remove(&m_rewardCues);
    AppGameEvents().Remove(&m_firstHint);
    TraceWriter::ForgetGame(&m_game);
    if (pForm1 == this) pForm1 = nullptr;
}

bool Form1::Initialize() {
    Construct(Osp::Base::String(L"IDF_FORM1"));
    return true;
}

result Form1::OnInitializing() {
    pForm1 = this;
    m_pButtonOk = dynamic_cast<Osp::Ui::Controls::Button*>(GetControl(Osp::Base::String(L"IDC_BUTTON_OK"), false));
    if (m_pButtonOk) {
        m_pButtonOk->SetActionId(kOkActionId);
        m_pButtonOk->AddActionEventListener(*this);
    }
    AddTouchEventListener(*this);
    AddKeyEventListener(*this);
    // Before the game starts, so that its first game-started event is heard.
    AppGameEvents().Add(&m_rewardCues);
    AppGameEvents().Add(&m_firstHint);
    m_firstHint.SetBotCheck(&m_attract);
    HistoryRecorder::SetFormHooks({&BotPlaying, &ReseedGame});
    m_game.SetEvents(&AppGameEvents());
    AppGameEvents().Add(&DailyGame::Listener());
    AppGameEvents().Add(&BoardPlay::Listener());
    TraceWriter::WatchGame(&m_game);
    if (gameSeed.given)
        m_game.Game_Init(gameSeed.value);
    else
        m_game.Game_Init();
    RestoreVolumes(m_game.m_audio);
    // A best score exists once a first game has ended, and a shot of the
    // player's own is remembered as soon as it is made: either way the
    // player knows how to shoot.
    int best = 0;
    m_firstHint.Arm(!ScoreDbManager::GetHighestScore(best) && FirstHint::Wanted() && !gameReplay);
    m_stats.SetReplayMark(gameReplay);
    m_stats.SetReplayName(gameReplayName);
    m_attract.SetAutoplay(gameAutoplay);
    m_pTimer = new Osp::Base::Runtime::Timer();
    m_pTimer->Construct(*this);
    m_pTimer->Start(kFirstFramePeriodMs);
    return E_SUCCESS;
}

result Form1::OnTerminating() { return E_SUCCESS; }

result Form1::OnDraw() {
    Osp::Graphics::Canvas* canvas = GetCanvasN();
    // The game draws only through pDestCanvas; with nothing to draw on, it
    // does not run this frame at all.
    if (!canvas) return E_SUCCESS;
    pDestCanvas = canvas;
    m_dress.Before(m_game);
    const GameView view(m_game);
    if (m_firstHint.Armed() && view.InPlay() && !m_attract.BotPlaying() && !m_stats.IsOpen()) {
        // The aim curve lies over everything, the hint included: the game's
        // frame is drawn without it, then the hint, then the curve. The
        // flag is back before anything else reads it; with no shot made the
        // clock is not running, so the frame cannot end the game. The form
        // writes the game's field here because no method of the game draws
        // its frame without the curve.
        const bool aiming = view.Aiming();
        m_game.m_bAiming = false;
        m_game.Game_Main();
        m_game.m_bAiming = aiming;
        m_firstHint.Draw(*canvas, m_game, aiming);
        if (aiming) m_game.DrawCurve();
    } else {
        m_game.Game_Main();
    }
    m_dress.After(m_game);
    DrawNoLaunchCue(*canvas, m_game);
    if (gameRewardCues && !m_attract.InDemo()) m_rewardCues.Draw(*canvas, m_game);
    m_attract.DrawMarks(*canvas);
    DailyLabel::Draw(m_game, DailyGame::DayInPlay(), *canvas);
    BoardPlay::Draw(m_game, *canvas);
    m_stats.Draw(m_game, *canvas);
    BoardScreen::Draw(*canvas);
    StoreNotice::AfterFrame(*canvas);
    delete canvas;
    pDestCanvas = nullptr;
    return E_SUCCESS;
}

void Form1::OnActionPerformed(const Control&, int) {}

void Form1::OnTimerExpired(Osp::Base::Runtime::Timer& timer) {
    timer.Start(kFramePeriodMs);
    // The bot thinks here, between frames, and its touches come before the
    // frame as a player's would.
    // A player reading the statistics is not idle: no demo starts under them.
    // A fresh game takes its board run before the demo may start on it.
    BoardPlay::BeforeFrame(m_game, m_attract.BotPlaying(), m_stats.IsOpen() || BoardScreen::IsOpen());
    if (!m_stats.IsOpen() && !BoardScreen::IsOpen() && !gameNoDemo) m_attract.BeforeFrame(m_game);
    RequestRedraw(true);
}

void Form1::OnTouchPressed(const Control&, const Point& currentPosition, const TouchEventInfo&) {
    if (m_attract.SwallowTouch(m_game, false)) return;
    if (BoardScreen::Touch(m_game, Osp::Ui::TOUCH_PRESSED, currentPosition.x, currentPosition.y)) return LeftOut();
    if (m_stats.Touch(m_game, Osp::Ui::TOUCH_PRESSED, currentPosition.x, currentPosition.y)) return;
    m_game.TouchPressed(currentPosition.x, currentPosition.y);
}

void Form1::OnTouchLongPressed(const Control&, const Point&, const TouchEventInfo&) {}

void Form1::OnTouchReleased(const Control&, const Point& currentPosition, const TouchEventInfo&) {
    if (m_attract.SwallowTouch(m_game, true)) return;
    if (BoardScreen::Touch(m_game, Osp::Ui::TOUCH_RELEASED, currentPosition.x, currentPosition.y)) return LeftOut();
    if (m_stats.Touch(m_game, Osp::Ui::TOUCH_RELEASED, currentPosition.x, currentPosition.y)) return;
    m_game.TouchReleased(currentPosition.x, currentPosition.y);
}

void Form1::OnTouchMoved(const Control&, const Point& currentPosition, const TouchEventInfo&) {
    if (m_attract.SwallowTouch(m_game, false)) return;
    if (BoardScreen::Touch(m_game, Osp::Ui::TOUCH_MOVED, currentPosition.x, currentPosition.y)) return LeftOut();
    if (m_stats.Touch(m_game, Osp::Ui::TOUCH_MOVED, currentPosition.x, currentPosition.y)) return;
    m_game.TouchMoved(currentPosition.x, currentPosition.y);
}

void Form1::OnTouchDoublePressed(const Control&, const Point&, const TouchEventInfo&) {}
void Form1::OnTouchFocusIn(const Control&, const Point&, const TouchEventInfo&) {}
void Form1::OnTouchFocusOut(const Control&, const Point&, const TouchEventInfo&) {}

void Form1::OnKeyPressed(const Control&, KeyCode keyCode) {
    if (m_attract.SwallowKey(m_game)) return;
    AudioPlay& audio = m_game.m_audio;
    audio.CheckIFSlientAudio();
    if (BoardScreen::Key(m_game, keyCode)) return LeftOut();
    if (m_stats.Key(m_game, keyCode)) return;
    if (m_dress.Key(m_game, keyCode)) return;

    if (keyCode != Osp::Ui::KEY_SIDE_UP && keyCode != Osp::Ui::KEY_SIDE_DOWN) return;
    if (!StepEffectVolumes(audio, keyCode == Osp::Ui::KEY_SIDE_UP ? 1 : -1)) return;
    // Stored at once, so that a run that is killed keeps what the player chose.
    StoreVolumes();
}

void Form1::OnKeyReleased(const Control&, KeyCode) {}
void Form1::OnKeyLongPressed(const Control&, KeyCode) {}
