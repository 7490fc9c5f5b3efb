// SPDX-License-Identifier: Zlib
// Metrics.h: the server's counters in Prometheus's text format.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class Metrics {
public:
    void Request(const std::string& route, int status);
    void Verification(const std::string& outcome, double seconds);
    void Refusal(const std::string& check);
    // The queue's depth, read when the page is written.
    void SetDepthSource(std::function<int()> depth) { m_depth = std::move(depth); }
    std::string Text();

private:
    std::mutex m_mutex;
    std::map<std::pair<std::string, int>, long long> m_requests;
    std::map<std::string, long long> m_verifications;
    std::map<std::string, long long> m_refusals;
    std::vector<long long> m_buckets = std::vector<long long>(9, 0);
    long long m_verifyCount = 0;
    double m_verifySum = 0;
    std::function<int()> m_depth;
};
