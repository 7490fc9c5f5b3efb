// SPDX-License-Identifier: Zlib
// StoreRacer: offers one best score to the store of the data folder it is
// given, the moment its standard input closes, so that a test can let several
// copies loose on one file at the same instant. As the game does, an offer
// that finds the file busy is tried again until the run ends. Exits 0 when
// the store reported the offer handled, 3 when it did not.
//
// Usage: store_racer <data folder> <score>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/OspHost.h"
#include "store/ScoreDbManager.h"
#include "store/StoreRetry.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_racer <data folder> <score>\n");
        return 2;
    }
    Osp::Host::SetHomeFolder(argv[1]);
    const int score = std::atoi(argv[2]);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    const bool handled = ScoreDbManager::UpdateHighestScore(score);
    return StoreRetry::FinishPending() && (handled || !StoreRetry::AnyPending()) ? 0 : 3;
}
