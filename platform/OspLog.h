// SPDX-License-Identifier: Zlib
// OspLog.h: the one place the product says what went wrong. Each message is
// one line "area: text" on the standard error stream, the area naming the
// part of the system that speaks ("res", "audio", "db", "host", ...).
#pragma once

#include <string>

namespace Osp {
namespace Log {

// One line "area: text", text formatted as by printf.
void Say(const char* area, const char* format, ...) __attribute__((format(printf, 2, 3)));

// As Say, but only for the first call with this key in the process. An area
// remembers at most 64 keys; past that it says once that further failures are
// not reported and then keeps quiet, so a stream of distinct failures cannot
// grow the memory or flood the terminal.
void SayOnce(const std::string& key, const char* area, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace Log
}  // namespace Osp
