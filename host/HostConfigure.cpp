// SPDX-License-Identifier: Zlib
// HostConfigure.cpp: the program's own run: its hosts (HostChoice.cpp on the
// desktop, HostWeb.cpp in the browser) and its PNG writer, for every run
// whose configuration names none.
#include "host/HostLoop.h"
#include "host/HostPng.h"
#include "host/HostRunner.h"

namespace Osp {
namespace Host {

void ConfigureRun(const RunConfig& config) {
    RunConfig filled = config;
    if (!filled.host) filled.host = &MakeHost;
    if (!filled.savePicture) filled.savePicture = &SavePng;
    ConfigureRunOn(filled);
}

}  // namespace Host
}  // namespace Osp
