// SPDX-License-Identifier: Zlib
// Tarvik2.cpp: the application's lifecycle.
#include "app/Tarvik2.h"

#include "app/Form1.h"

Tarvik2::Tarvik2() {}

Tarvik2::~Tarvik2() {}

Osp::App::Application* Tarvik2::CreateInstance() { return new Tarvik2(); }

bool Tarvik2::OnAppInitializing(Osp::App::AppRegistry&) {
    Osp::App::AppFrame* appFrame = GetAppFrame();
    if (!appFrame) return false;
    Form1* form = new Form1();
    form->Initialize();
    Osp::Ui::Controls::Frame* frame = appFrame->GetFrame();
    // From here on the frame owns the form; adding it runs its OnInitializing.
    frame->AddControl(*form);
    frame->SetCurrentForm(*form);
    form->Draw();
    form->Show();
    return true;
}

bool Tarvik2::OnAppTerminating(Osp::App::AppRegistry&, bool) { return true; }

// Both lifecycle changes can come before the form has initialised; with no
// form there is no timer and no sound to stop or start.
void Tarvik2::OnForeground() {
    if (!pForm1) return;
    pForm1->m_pTimer->Start(Form1::kFirstFramePeriodMs);
    pForm1->m_game.m_audio.CheckIFSetSilent();
}

void Tarvik2::OnBackground() {
    if (!pForm1) return;
    pForm1->m_game.m_bWasInBackground = true;
    pForm1->m_pTimer->Cancel();
    pForm1->m_game.m_audio.StopAllPlay();
}

void Tarvik2::OnLowMemory() {}
void Tarvik2::OnBatteryLevelChanged(Osp::System::BatteryLevel) {}
void Tarvik2::OnScreenOn() {}
void Tarvik2::OnScreenOff() {}
