// SPDX-License-Identifier: Zlib
// RateLimit.h: a token bucket per key (an address, a player).
//
// Held in the process: behind a balancer each server limits what it sees,
// so N servers allow up to N times the rate. That bounds abuse, which is all
// it is for; the board's truth never depends on it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    // perMinute 0 lets everything through.
    explicit RateLimit(int perMinute, int burst) : m_perMinute(perMinute), m_burst(burst) {}
    // True when key may go on now (and spends a token).
    bool Allow(const std::string& key);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    int m_perMinute, m_burst;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};
