// SPDX-License-Identifier: Zlib
// Tarvik2Entry.h: the module's entry point, as the platform calls it.
#pragma once

extern "C" {
// Builds the argument list, runs the application to its end through the
// platform's runner, and returns 0, or the low 16 bits of the runner's
// failure code (0xFFFF when those are all 0, so that a failure never reads
// as success).
int OspMain(int argc, char* pArgv[]);
}
