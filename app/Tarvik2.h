// SPDX-License-Identifier: Zlib
// Tarvik2.h: the application object. It creates the game's form when the
// application starts, and stops and restarts the frames and the sounds when
// the application goes to the background and comes back. It keeps no data:
// it reaches the form through pForm1.
#pragma once

#include "platform/OspApp.h"

class Tarvik2 : public Osp::App::Application, public Osp::System::IScreenEventListener {
public:
    Tarvik2();
    ~Tarvik2() override;

    // A new application for the runner, which owns it from then on.
    static Osp::App::Application* CreateInstance();

    // Creates Form1, adds it to the frame (which initialises the game and
    // starts the frame timer), makes it current, draws and shows it. False
    // only when there is no frame to put it in (outside the runner).
    bool OnAppInitializing(Osp::App::AppRegistry& appRegistry) override;
    bool OnAppTerminating(Osp::App::AppRegistry& appRegistry, bool urgentTermination = false) override;
    // Restarts the frame timer with 100 ms and applies silent mode again.
    void OnForeground() override;
    // Marks the game so that the clock drops the time away, stops the frame
    // timer and pauses the playing sounds.
    void OnBackground() override;
    void OnLowMemory() override;
    void OnBatteryLevelChanged(Osp::System::BatteryLevel batteryLevel) override;

    void OnScreenOn() override;
    void OnScreenOff() override;
};
