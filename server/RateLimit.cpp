// SPDX-License-Identifier: Zlib
// RateLimit.cpp
#include "server/RateLimit.h"

#include <algorithm>

// Decides whether a key may act now from a bucket of tokens that refills with the time passed
// since its last call, the buckets sharing one lock. A rate of 0 or less answers before any bucket
// is touched.
bool RateLimit::Allow(const std::string& key) {
    if (m_perMinute <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> hold(m_mutex);
    // Forget full buckets now and then, so that many addresses cost no memory
    // for long.
    if (m_buckets.size() > 100000) {
        for (auto it = m_buckets.begin(); it != m_buckets.end();) {
            const double idle = std::chrono::duration<double>(now - it->second.at).count();
            if (it->second.tokens + idle * m_perMinute / 60.0 >= m_burst)
                it = m_buckets.erase(it);
            else
                ++it;
        }
    }
    auto found = m_buckets.find(key);
    if (found == m_buckets.end()) found = m_buckets.emplace(key, Bucket{double(m_burst), now}).first;
    Bucket& b = found->second;
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    // At 120 a minute and a burst of 10, an empty bucket asked again after 3 seconds holds 6.
    b.tokens = std::min<double>(m_burst, b.tokens + seconds * m_perMinute / 60.0);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}
