// OspApp.cpp: the application object's platform side; Execute hands the
// whole run to the runner (HostRunner.cpp).
#include "OspApp.h"

#include "HostRunner.h"

namespace Osp {
namespace App {

AppFrame::AppFrame() : m_pFrame(std::make_unique<Osp::Ui::Controls::Frame>()) {}

AppFrame::~AppFrame() = default;

AppFrame* Application::GetAppFrame() const {
    Osp::Host::Runner* runner = Osp::Host::Runner::Current();
    return runner && runner->GetApplication() == this ? runner->GetAppFrame() : nullptr;
}

result Application::Terminate() {
    Osp::Host::Runner* runner = Osp::Host::Runner::Current();
    if (!runner || runner->GetApplication() != this) return Osp::Base::E_INVALID_STATE;
    runner->RequestQuit();
    return Osp::Base::E_SUCCESS;
}

result Application::Execute(ApplicationFactory factory, const Osp::Base::Collection::ArrayList* arguments,
                            int attribute) {
    // The phone passed launch arguments and an attribute to the application;
    // on this desktop the command line is read before Execute instead.
    (void)arguments;
    (void)attribute;
    Osp::Host::Runner runner(Osp::Host::GetRunConfig());
    return runner.Run(factory);
}

Application* Application::GetInstance() {
    Osp::Host::Runner* runner = Osp::Host::Runner::Current();
    return runner ? runner->GetApplication() : nullptr;
}

}  // namespace App
}  // namespace Osp
