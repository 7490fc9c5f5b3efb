// SPDX-License-Identifier: Zlib
// HostScripted.h: the loop of a run without a window: a virtual clock that
// jumps from one timer expiry to the next and input from a script, so that a
// run is the same every time. SIGINT and SIGTERM end it as a finished run
// (StopSignal says which). It touches no device: the desktop's headless host
// adds its SDL settings around it, a program that only checks games runs it
// as it is.
#pragma once

#include <csignal>
#include <iterator>

#include "host/HostLoop.h"

namespace Osp {
namespace Host {

class ScriptedHost : public HostLoop {
public:
    explicit ScriptedHost(const RunConfig& config) : m_config(config) {}
    bool Open() override;
    void Loop(Runner& runner) override;
    void Close() override;

private:
    static constexpr int kStopSignals[] = {SIGINT, SIGTERM};
    const RunConfig& m_config;
    struct sigaction m_oldActions[std::size(kStopSignals)] {};
};

}  // namespace Host
}  // namespace Osp
