// SPDX-License-Identifier: Zlib
// OspApp.cpp: the application object's platform side. Execute hands the
// whole run to the entry the host installed (OspHost.h), and the lifecycle
// queries go to the run in progress.
#include "platform/OspApp.h"

#include <cstdio>

#include "platform/OspHost.h"
#include "platform/OspLog.h"

namespace Osp {
namespace Host {
namespace {

IAppRun* g_run = nullptr;
RunEntry g_entry = nullptr;

}  // namespace

void SetCurrentRun(IAppRun* run) { g_run = run; }
IAppRun* GetCurrentRun() { return g_run; }
void SetRunEntry(RunEntry entry) { g_entry = entry; }

}  // namespace Host

namespace App {

AppFrame::AppFrame() : m_pFrame(std::make_unique<Osp::Ui::Controls::Frame>()) {}

AppFrame::~AppFrame() = default;

AppFrame* Application::GetAppFrame() const {
    Osp::Host::IAppRun* run = Osp::Host::GetCurrentRun();
    return run && run->GetApplication() == this ? run->GetAppFrame() : nullptr;
}

result Application::Terminate() {
    Osp::Host::IAppRun* run = Osp::Host::GetCurrentRun();
    if (!run || run->GetApplication() != this) return Osp::Base::E_INVALID_STATE;
    run->RequestQuit();
    return Osp::Base::E_SUCCESS;
}

result Application::Execute(ApplicationFactory factory, const Osp::Base::Collection::ArrayList* arguments,
                            int attribute) {
    // The phone passed launch arguments and an attribute to the application;
    // on this desktop the command line is read before Execute instead.
    (void)arguments;
    (void)attribute;
    if (!Osp::Host::g_entry) {
        Osp::Log::Say("app", "no host to run the application on");
        return Osp::Base::E_INVALID_STATE;
    }
    return Osp::Host::g_entry(factory);
}

Application* Application::GetInstance() {
    Osp::Host::IAppRun* run = Osp::Host::GetCurrentRun();
    return run ? run->GetApplication() : nullptr;
}

}  // namespace App
}  // namespace Osp
