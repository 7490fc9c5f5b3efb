// SPDX-License-Identifier: Zlib
// Metrics.cpp
#include "server/Metrics.h"

#include <cstdio>

namespace {
// Upper bounds of the verification time histogram, in seconds; a game takes
// about a tenth of a second to play again.
const double kBounds[] = {0.025, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10};
}  // namespace

void Metrics::Request(const std::string& route, int status) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // A new pair of route and status starts at zero, so a series first shows up in Text after its
    // first request.
    ++m_requests[{route, status}];
}

void Metrics::Verification(const std::string& outcome, double seconds) {
    // One lock covers the outcome, count, sum and buckets, so Text never prints a verification
    // that is only half recorded.
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_verifications[outcome];
    ++m_verifyCount;
    m_verifySum += seconds;
    // Buckets are cumulative, as Prometheus expects: 0.15 s raises the six from 0.2 up to 10,
    // while 12 s raises none and shows only in the count. The index also runs through kBounds, so
    // m_buckets may have at most its nine entries.
    for (std::size_t i = 0; i < m_buckets.size(); ++i)
        if (seconds <= kBounds[i]) ++m_buckets[i];
}

void Metrics::Refusal(const std::string& check) {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_refusals[check];
}

std::string Metrics::Text() {
    // Asked before the mutex is taken, so the callback can take locks of its own without holding
    // up the counters or risking a deadlock with them. With no callback set the depth is 0.
    const int depth = m_depth ? m_depth() : 0;
    std::lock_guard<std::mutex> hold(m_mutex);
    std::string out;
    char line[256];
    out += "# HELP tarvik_http_requests_total HTTP requests answered, by route and status.\n";
    out += "# TYPE tarvik_http_requests_total counter\n";
    for (const auto& kv : m_requests) {
        std::snprintf(line, sizeof line, "tarvik_http_requests_total{route=\"%s\",status=\"%d\"} %lld\n",
                      kv.first.first.c_str(), kv.first.second, kv.second);
        out += line;
    }
    out += "# HELP tarvik_verifications_total Replays played again, by outcome.\n";
    out += "# TYPE tarvik_verifications_total counter\n";
    for (const auto& kv : m_verifications) {
        std::snprintf(line, sizeof line, "tarvik_verifications_total{outcome=\"%s\"} %lld\n", kv.first.c_str(),
                      kv.second);
        out += line;
    }
    out += "# HELP tarvik_refusals_total Submissions refused, by the check that failed.\n";
    out += "# TYPE tarvik_refusals_total counter\n";
    for (const auto& kv : m_refusals) {
        std::snprintf(line, sizeof line, "tarvik_refusals_total{check=\"%s\"} %lld\n", kv.first.c_str(), kv.second);
        out += line;
    }
    out += "# HELP tarvik_verification_seconds Time a worker took to play a replay again.\n";
    out += "# TYPE tarvik_verification_seconds histogram\n";
    // The counts are already cumulative, so they are printed as they stand. %g writes the bounds
    // in short form, such as 0.025 and 1.
    for (std::size_t i = 0; i < m_buckets.size(); ++i) {
        std::snprintf(line, sizeof line, "tarvik_verification_seconds_bucket{le=\"%g\"} %lld\n", kBounds[i],
                      m_buckets[i]);
        out += line;
    }
    // The +Inf bucket has to equal the total count, so m_verifyCount fills both; this is where
    // runs longer than 10 s appear.
    std::snprintf(line, sizeof line,
                  "tarvik_verification_seconds_bucket{le=\"+Inf\"} %lld\ntarvik_verification_seconds_sum %.6f\n"
                  "tarvik_verification_seconds_count %lld\n",
                  m_verifyCount, m_verifySum, m_verifyCount);
    out += line;
    out += "# HELP tarvik_verify_queue_depth Replays waiting for a worker or in one.\n";
    out += "# TYPE tarvik_verify_queue_depth gauge\n";
    out += "tarvik_verify_queue_depth " + std::to_string(depth) + "\n";
    return out;
}
