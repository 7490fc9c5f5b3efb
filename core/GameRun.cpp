// SPDX-License-Identifier: Zlib
// GameRun.cpp: the game's own form and application for a run with no
// player, and the run itself on the scripted host.
#include "core/GameRun.h"

#include <memory>

#include "game/GameView.h"
#include "host/HostLoop.h"
#include "platform/OspApp.h"
#include "platform/OspHost.h"
#include "platform/OspRuntime.h"
#include "platform/OspUi.h"
#include "sound/AudioPlay.h"
#include "spritelib/spritelib.h"
#include "store/ScoreDbManager.h"

using Osp::Base::E_SUCCESS;
using Osp::Base::result;
using Osp::Graphics::Point;
using Osp::Ui::Control;
using Osp::Ui::KeyCode;
using Osp::Ui::TouchEventInfo;

namespace {

// What the program's screens over the game take of the input, which a
// replay must see taken alike: the statistics screen opens with the OK key
// on the play screen before the first shot, and swallows every touch until
// a release or the OK key closes it; on the settings screen the OK key is
// the BACK button. (Its DAILY button starts another game, which no single
// recorded game holds; here it only closes the screen.)
class ScreenGate {
public:
    bool Key(TarvikGame& game, KeyCode key) {
        if (key != Osp::Ui::KEY_OK) return false;
        if (m_statsOpen) {
            m_statsOpen = false;
            return true;
        }
        const GameView view(game);
        if (view.InPlay() && view.ShotCount() == 0 && !view.Aiming()) {
            m_statsOpen = true;
            return true;
        }
        const Osp::Graphics::Bitmap* back = view.BackImage();
        if (view.State() < GAME_STATE_SETTINGS || !back) return false;
        const int x = BACK_BUTTON.x + back->GetWidth() / 2;
        const int y = BACK_BUTTON.y + back->GetHeight() / 2;
        game.TouchPressed(x, y);
        game.TouchReleased(x, y);
        return true;
    }

    bool Touch(Osp::Ui::TouchStatus status) {
        if (!m_statsOpen) return false;
        if (status == Osp::Ui::TOUCH_RELEASED) m_statsOpen = false;
        return true;
    }

private:
    bool m_statsOpen = false;
};

const GameRunOptions* g_options = nullptr;

class GameForm : public Osp::Ui::Controls::Form,
                 public Osp::Base::Runtime::ITimerEventListener,
                 public Osp::Ui::ITouchEventListener,
                 public Osp::Ui::IKeyEventListener {
public:
    ~GameForm() override {
        if (m_pTimer) {
            m_pTimer->Cancel();
            delete m_pTimer;
        }
        if (g_options->watch) g_options->watch(nullptr);
    }

    result OnInitializing() override {
        AddTouchEventListener(*this);
        AddKeyEventListener(*this);
        m_game.SetEvents(g_options->events);
        if (g_options->watch) g_options->watch(&m_game);
        m_game.Game_Init(g_options->seed);
        m_pTimer = new Osp::Base::Runtime::Timer();
        m_pTimer->Construct(*this);
        m_pTimer->Start(kGameFirstFramePeriodMs);
        return E_SUCCESS;
    }

    result OnDraw() override {
        std::unique_ptr<Osp::Graphics::Canvas> canvas;
        if (g_options->draw) {
            canvas.reset(GetCanvasN());
        } else {
            canvas = std::make_unique<Osp::Graphics::Canvas>();
            if (canvas->ConstructDiscarding(SCREEN_WIDTH, SCREEN_HEIGHT) != E_SUCCESS) canvas.reset();
        }
        if (!canvas) return E_SUCCESS;
        pDestCanvas = canvas.get();
        m_game.Game_Main();
        pDestCanvas = nullptr;
        return E_SUCCESS;
    }

    void OnTimerExpired(Osp::Base::Runtime::Timer& timer) override {
        timer.Start(kGameFramePeriodMs);
        RequestRedraw(true);
    }

    void OnTouchPressed(const Control&, const Point& p, const TouchEventInfo&) override {
        if (!m_gate.Touch(Osp::Ui::TOUCH_PRESSED)) m_game.TouchPressed(p.x, p.y);
    }
    void OnTouchMoved(const Control&, const Point& p, const TouchEventInfo&) override {
        if (!m_gate.Touch(Osp::Ui::TOUCH_MOVED)) m_game.TouchMoved(p.x, p.y);
    }
    void OnTouchReleased(const Control&, const Point& p, const TouchEventInfo&) override {
        if (!m_gate.Touch(Osp::Ui::TOUCH_RELEASED)) m_game.TouchReleased(p.x, p.y);
    }
    void OnTouchLongPressed(const Control&, const Point&, const TouchEventInfo&) override {}
    void OnTouchDoublePressed(const Control&, const Point&, const TouchEventInfo&) override {}
    void OnTouchFocusIn(const Control&, const Point&, const TouchEventInfo&) override {}
    void OnTouchFocusOut(const Control&, const Point&, const TouchEventInfo&) override {}

    void OnKeyPressed(const Control&, KeyCode key) override {
        m_game.m_audio.CheckIFSlientAudio();
        if (m_gate.Key(m_game, key)) return;
        if (key == Osp::Ui::KEY_SIDE_UP || key == Osp::Ui::KEY_SIDE_DOWN)
            StepEffectVolumes(m_game.m_audio, key == Osp::Ui::KEY_SIDE_UP ? 1 : -1);
    }
    void OnKeyReleased(const Control&, KeyCode) override {}
    void OnKeyLongPressed(const Control&, KeyCode) override {}

    TarvikGame m_game;
    Osp::Base::Runtime::Timer* m_pTimer = nullptr;

private:
    ScreenGate m_gate;
};

class GameApp : public Osp::App::Application {
public:
    static Osp::App::Application* Create() { return new GameApp(); }

    bool OnAppInitializing(Osp::App::AppRegistry&) override {
        Osp::App::AppFrame* appFrame = GetAppFrame();
        if (!appFrame) return false;
        m_form = new GameForm();
        // A run without its picture gives the form no surface at all: the
        // framework would otherwise clear one on every frame nothing draws on.
        if (g_options->draw) m_form->Construct(Osp::Base::String(L"IDF_FORM1"));
        Osp::Ui::Controls::Frame* frame = appFrame->GetFrame();
        frame->AddControl(*m_form);
        frame->SetCurrentForm(*m_form);
        m_form->Draw();
        m_form->Show();
        return true;
    }
    bool OnAppTerminating(Osp::App::AppRegistry&, bool) override { return true; }

    // As the program's application: the time away is not play time, and
    // the frames wait for the return.
    void OnForeground() override {
        m_form->m_pTimer->Start(kGameFirstFramePeriodMs);
        m_form->m_game.m_audio.CheckIFSetSilent();
    }
    void OnBackground() override {
        m_form->m_game.m_bWasInBackground = true;
        m_form->m_pTimer->Cancel();
        m_form->m_game.m_audio.StopAllPlay();
    }

private:
    GameForm* m_form = nullptr;  // owned by the frame
};

}  // namespace

GameRunResult RunGame(const GameRunOptions& options) {
    GameRunResult outcome;
    MemoryScoreStore store(options.court);
    ScoreDbManager::UseStore(&store);
    Osp::Host::UseNoAudioDevice(true);
    // The silent switch starts off, as in a fresh program: the script's own
    // events turn it, and nothing of an earlier run carries over.
    const bool silentBefore = Osp::Host::GetSilentMode();
    Osp::Host::SetSilentMode(false);
    g_options = &options;

    Osp::Host::RunConfig config;
    config.headless = true;
    config.host = &Osp::Host::MakeScriptedHost;
    config.idleStepMs = kGameFramePeriodMs;
    config.frames = options.frames;
    config.script = options.script;
    Osp::Host::ConfigureRunOn(config);
    Osp::Host::SetFrameObserver(options.observer);

    Osp::Base::Collection::ArrayList arguments;
    arguments.Construct(1);
    const result r = Osp::App::Application::Execute(&GameApp::Create, &arguments, 0);
    outcome.ran = r == E_SUCCESS;
    outcome.stopSignal = Osp::Host::StopSignal();

    Osp::Host::SetFrameObserver(nullptr);
    Osp::Host::ConfigureRunOn(Osp::Host::RunConfig());
    g_options = nullptr;
    Osp::Host::SetSilentMode(silentBefore);
    Osp::Host::UseNoAudioDevice(false);
    ScoreDbManager::UseStore(nullptr);
    return outcome;
}
