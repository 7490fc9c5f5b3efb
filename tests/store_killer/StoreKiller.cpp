// SPDX-License-Identifier: Zlib
// StoreKiller: stores ever higher best scores (and a changing background) in
// the store of the data folder it is given, as fast as it can, until it is
// killed. It writes one byte to its standard output when it starts, then the
// value of every best score the store reported as stored, as a 4-byte int,
// so that whoever kills it knows the last write that had been committed.
//
// With "settings" as a third argument it stores the six volumes instead, all
// six the same value (the round modulo 101), and reports each value stored.
//
// Usage: store_killer <data folder> <first score> [settings]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/OspHost.h"
#include "store/ScoreDbManager.h"
#include "store/SettingsDb.h"

namespace {

bool WriteAll(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: store_killer <data folder> <first score> [settings]\n");
        return 2;
    }
    Osp::Host::SetHomeFolder(argv[1]);
    int score = std::atoi(argv[2]);
    const char started = 'S';
    if (!WriteAll(&started, 1)) return 1;
    if (argc == 4) {
        for (int round = 0;; ++round) {
            const int v = round % 101;
            const NamedVolume volumes[] = {{"rebound", v}, {"basket", v}, {"clean", v},
                                           {"yehaa", v},   {"airhorn", v}, {"pip", v}};
            if (SettingsDb::StoreVolumes(volumes) && !WriteAll(&v, sizeof v)) return 1;
        }
    }
    for (int round = 0;; ++round) {
        if (ScoreDbManager::UpdateHighestScore(score) && !WriteAll(&score, sizeof score)) return 1;
        ScoreDbManager::UpdateIndexOfBg(round % 4);
        score += 25;
    }
}
