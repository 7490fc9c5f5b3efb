// SPDX-License-Identifier: Zlib
// tarvik_verify.cpp: tarvik-verify RES FILE [--draw]: verifies one replay on
// the core alone and prints the verdict; the exit status is tarvik
// --verify's (0 verified, 1 differs or failed, 2 no valid replay, 128 + the
// signal when stopped).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Verify.h"

int main(int argc, char* argv[]) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--draw") != 0)) {
        std::fprintf(stderr, "usage: tarvik-verify RES_FOLDER REPLAY_FILE [--draw]\n");
        return 2;
    }
    std::string text, error;
    if (!ReadReplayText(argv[2], text, error)) {
        std::fprintf(stderr, "tarvik-verify: %s\n", error.c_str());
        return 2;
    }
    VerifyOptions options;
    options.resFolder = argv[1];
    options.draw = argc == 4;
    const VerifyOutcome outcome = VerifyReplayText(text, options);
    switch (outcome.kind) {
        case VerifyOutcome::Kind::Verified:
            std::printf("verified: score %d at frame %d\n", outcome.score, outcome.timeUpFrame);
            return 0;
        case VerifyOutcome::Kind::BadFile:
            std::fprintf(stderr, "tarvik-verify: %s: %s\n", argv[2], outcome.message.c_str());
            return 2;
        case VerifyOutcome::Kind::Interrupted:
            std::printf("stopped: %s\n", outcome.message.c_str());
            return 128 + outcome.stopSignal;
        case VerifyOutcome::Kind::Differs:
        case VerifyOutcome::Kind::Failed:
            break;
    }
    for (const std::string& failure : outcome.failures) std::printf("differs (%s): %s\n", outcome.check.c_str(), failure.c_str());
    if (outcome.failures.empty()) std::printf("failed: %s\n", outcome.message.c_str());
    return 1;
}
