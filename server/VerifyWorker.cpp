// SPDX-License-Identifier: Zlib
// VerifyWorker.cpp: one worker process, playing the replays it is sent with
// the game's core, one at a time.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "core/Verify.h"
#include "server/VerifyPool.h"

namespace {

// Fills out with exactly n bytes, however the pipe splits them. An input that ends early gives
// false, and n of 0 succeeds without reading.
bool ReadExactly(std::string& out, std::size_t n) {
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = read(0, &out[got], n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Reads byte by byte up to the newline: a larger read could swallow the start of the body, which
// ReadExactly takes straight from the descriptor.
bool ReadLength(std::size_t& n) {
    std::string digits;
    char c;
    for (;;) {
        const ssize_t r = read(0, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        if (c == '\n') break;
        // The size is tested before the append, so 13 digits pass and a fourteenth fails. That
        // ends a run of digits with no newline and keeps the number within a 64-bit unsigned long.
        if (c < '0' || c > '9' || digits.size() > 12) return false;
        digits += c;
    }
    if (digits.empty()) return false;
    n = std::stoul(digits);
    return true;
}

bool WriteAll(const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(1, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Maps by name, so the core's enum may be ordered differently from the one sent. TimedOut and
// Crashed have no source here because the pool sets them itself.
Verification::Kind KindOf(VerifyOutcome::Kind kind) {
    switch (kind) {
        case VerifyOutcome::Kind::Verified: return Verification::Kind::Verified;
        case VerifyOutcome::Kind::BadFile: return Verification::Kind::BadFile;
        case VerifyOutcome::Kind::Differs: return Verification::Kind::Differs;
        case VerifyOutcome::Kind::Failed: return Verification::Kind::Failed;
        case VerifyOutcome::Kind::Interrupted: return Verification::Kind::Interrupted;
    }
    return Verification::Kind::Failed;
}

}  // namespace

int RunVerifyWorker(const std::string& resFolder) {
    // The server feeds this process and reads it: when the server dies, so does it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the prctl took effect sends no signal. The process has then been
    // handed to init, pid 1, and leaves by itself.
    if (getppid() == 1) return 0;
    // The worker outlives these signals so that a replay in progress can finish; it leaves when
    // its input ends.
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    VerifyOptions options;
    options.resFolder = resFolder;
    for (;;) {
        std::size_t n = 0;
        std::string text;
        // The end of input between requests is the normal way out, when Stop closes the pipe. A
        // malformed length ends the process as well, since the start of the next message could not
        // be found.
        if (!ReadLength(n) || !ReadExactly(text, n)) return 0;
        const VerifyOutcome outcome = VerifyReplayText(text, options);
        nlohmann::json j;
        j["kind"] = static_cast<int>(KindOf(outcome.kind));
        j["check"] = outcome.check;
        j["message"] = outcome.message;
        // A file that could not be read has no header worth reporting; RunOne fills in zeros for
        // these fields.
        if (outcome.kind != VerifyOutcome::Kind::BadFile) {
            j["seed"] = outcome.replay.seed;
            j["daily"] = outcome.replay.daily;
            j["frames"] = outcome.replay.frames;
            j["claimed"] = outcome.replay.score;
        }
        j["timeUp"] = outcome.timeUpFrame;
        j["score"] = outcome.score;
        // Strings that are not valid UTF-8 would make dump throw and end the worker; replace puts
        // a substitute character in their place.
        const std::string body = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!WriteAll(std::to_string(body.size()) + "\n" + body)) return 0;
    }
}

int RunVerifyBench(const std::string& resFolder, const std::vector<std::string>& files) {
    // All files are loaded before the clock starts, so the rate measures the replaying and not the
    // disk.
    std::vector<std::string> texts;
    for (const std::string& f : files) {
        FILE* in = std::fopen(f.c_str(), "rb");
        if (!in) {
            std::fprintf(stderr, "tarvik-server: cannot read %s\n", f.c_str());
            return 1;
        }
        std::string text;
        char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
        std::fclose(in);
        texts.push_back(std::move(text));
    }
    VerifyOptions options;
    options.resFolder = resFolder;
    const auto start = std::chrono::steady_clock::now();
    int verified = 0;
    for (const std::string& text : texts)
        if (VerifyReplayText(text, options).kind == VerifyOutcome::Kind::Verified) ++verified;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"replays\": %zu, \"verified\": %d, \"seconds\": %.4f, \"rate\": %.3f}\n", texts.size(), verified,
                seconds, texts.size() / seconds);
    // The status is 0 only if every replay verified, so a script can use the bench as a check too.
    return verified == static_cast<int>(texts.size()) ? 0 : 1;
}
