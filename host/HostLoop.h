// SPDX-License-Identifier: Zlib
// HostLoop.h: what a host is to the runner, and the hosts the runner can
// pick. The runner includes this, never a host's own header.
#pragma once

#include <memory>

namespace Osp {
namespace Host {

class Runner;
struct RunConfig;

// A host runs the loop of one Execute: Open before the application exists
// (false, with one line on stderr, when it cannot run), Loop until the run is
// over, Close after the application has gone.
class HostLoop {
public:
    virtual ~HostLoop() = default;
    virtual bool Open() = 0;
    virtual void Loop(Runner& runner) = 0;
    virtual void Close() = 0;
};
// The host a run takes (HostChoice.cpp on the desktop).
std::unique_ptr<HostLoop> MakeHost(const RunConfig& config);
// Scripted on a virtual clock, touching no device (HostScripted.cpp).
std::unique_ptr<HostLoop> MakeScriptedHost(const RunConfig& config);
// Headless on the desktop: the scripted loop with SDL's settings (HostHeadless.cpp).
std::unique_ptr<HostLoop> MakeHeadlessHost(const RunConfig& config);
// In a window on SDL video (HostWindow.cpp).
std::unique_ptr<HostLoop> MakeWindowHost(const RunConfig& config);

}  // namespace Host
}  // namespace Osp
