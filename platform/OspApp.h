// SPDX-License-Identifier: Zlib
// OspApp.h: our stand-in for the phone framework's application model
// (Osp::App): the application object with its lifecycle, its frame, and the
// runner that drives it (Execute), plus the screen-event listener and battery
// levels of Osp::System.
//
// Promises: Execute creates the application through the factory, calls
// OnAppInitializing, then delivers timer expiries, redraws, touches, keys and
// background / foreground changes one at a time on the calling thread until
// the application ends, then OnAppTerminating, and deletes the frame (with its
// forms) and the application. Background and foreground strictly alternate,
// starting with background. How the run is hosted (window or headless) is
// set up beforehand through Osp::Host::ConfigureRun (HostRunner.h).
#pragma once

#include <memory>

#include "platform/OspBase.h"
#include "platform/OspUi.h"

namespace Osp {
namespace System {

enum BatteryLevel {
    BATTERY_FULL,
    BATTERY_HIGH,
    BATTERY_LOW,
    BATTERY_CRITICAL,
    BATTERY_EMPTY,
};

class IScreenEventListener {
public:
    virtual ~IScreenEventListener() = default;
    virtual void OnScreenOn() = 0;
    virtual void OnScreenOff() = 0;
};

}  // namespace System

namespace App {

using Osp::Base::result;

// The application's persistent key-value store on the phone. This desktop
// keeps nothing in it; it exists because the lifecycle calls pass it.
class AppRegistry {
public:
    AppRegistry() = default;
    AppRegistry(const AppRegistry&) = delete;
    AppRegistry& operator=(const AppRegistry&) = delete;
};

// The application's top-level window: holds the frame the forms live in.
class AppFrame {
public:
    AppFrame();
    ~AppFrame();  // deletes the frame, which ends and deletes its forms
    AppFrame(const AppFrame&) = delete;
    AppFrame& operator=(const AppFrame&) = delete;
    Osp::Ui::Controls::Frame* GetFrame() const { return m_pFrame.get(); }

private:
    std::unique_ptr<Osp::Ui::Controls::Frame> m_pFrame;
};

class Application;
using ApplicationFactory = Application* (*)();

class Application : public Osp::Base::Object {
public:
    Application() = default;
    ~Application() override = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool OnAppInitializing(AppRegistry& appRegistry) = 0;
    virtual bool OnAppTerminating(AppRegistry& appRegistry, bool urgentTermination = false) = 0;
    virtual void OnForeground() {}
    virtual void OnBackground() {}
    virtual void OnLowMemory() {}
    virtual void OnBatteryLevelChanged(Osp::System::BatteryLevel batteryLevel) { (void)batteryLevel; }

    // The frame of the running application; null outside Execute.
    AppFrame* GetAppFrame() const;
    // Asks the runner to end the application after the current event.
    result Terminate();

    // Runs the application to its end (see the banner). Returns E_SUCCESS, or
    // a failure code when the host cannot start (no display), the factory
    // gives null, OnAppInitializing returns false, or an output of the run
    // (screenshot, record) cannot be written; each failure says why in one
    // line on stderr. arguments and attribute are not interpreted: on this
    // desktop the program reads its command line itself, before Execute.
    static result Execute(ApplicationFactory factory, const Osp::Base::Collection::ArrayList* arguments,
                          int attribute = 0);
    // The running application, null outside Execute.
    static Application* GetInstance();
};

}  // namespace App
}  // namespace Osp
