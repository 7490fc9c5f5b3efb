// SPDX-License-Identifier: Zlib
// HostChoice.cpp: the desktop's hosts, picked by the run's configuration.
// A host built for elsewhere (the browser) brings its own MakeHost.
#include "host/HostLoop.h"
#include "host/HostRunner.h"

namespace Osp {
namespace Host {

std::unique_ptr<HostLoop> MakeHost(const RunConfig& config) {
    return config.headless ? MakeHeadlessHost(config) : MakeWindowHost(config);
}

}  // namespace Host
}  // namespace Osp
