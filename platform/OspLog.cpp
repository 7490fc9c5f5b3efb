// SPDX-License-Identifier: Zlib
// OspLog.cpp: the error lines and what has been said once.
#include "platform/OspLog.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace Osp {
namespace Log {
namespace {

constexpr std::size_t kMaxKeysPerArea = 64;

struct AreaMemory {
    std::set<std::string> said;
    bool full = false;
};

void Write(const char* area, const char* format, std::va_list args) {
    std::string line = std::string(area) + ": ";
    char buffer[512];
    std::va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass below.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    // n leaves out the terminating zero: 511 characters still fit, 512 take the second pass. A
    // negative n, a formatting error, leaves just the area prefix on the line.
    if (n >= 0 && std::size_t(n) < sizeof buffer) {
        line += buffer;
    } else if (n >= 0) {
        std::string big(std::size_t(n) + 1, '\0');
        std::vsnprintf(&big[0], big.size(), format, args);
        big.resize(std::size_t(n));
        line += big;
    }
    line += '\n';
    // One write per line, so that lines of two threads never interleave.
    std::fputs(line.c_str(), stderr);
}

}  // namespace

void Say(const char* area, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    Write(area, format, args);
    va_end(args);
}

void SayOnce(const std::string& key, const char* area, const char* format, ...) {
    static std::mutex guard;
    static std::map<std::string, AreaMemory> areas;
    std::lock_guard<std::mutex> lock(guard);
    AreaMemory& memory = areas[area];
    // Testing full first keeps the set from growing further. Keys are held per area, so the same
    // key under two areas is printed for each.
    if (memory.full || !memory.said.insert(key).second) return;
    std::va_list args;
    va_start(args, format);
    Write(area, format, args);
    va_end(args);
    // The 64th key still gets its own line, then the closing one; the 65th returns above.
    if (memory.said.size() >= kMaxKeysPerArea) {
        memory.full = true;
        // Say takes no lock, so it can be called with guard held; SayOnce here would lock guard
        // twice.
        Say(area, "further failures are not reported");
    }
}

}  // namespace Log
}  // namespace Osp
