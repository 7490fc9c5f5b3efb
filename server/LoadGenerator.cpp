// SPDX-License-Identifier: Zlib
// LoadGenerator.cpp: tarvik-server-load, the bench's HTTP client. It sends
// GET requests at a fixed rate (open loop) for a fixed time and prints their
// latencies as JSON. Each latency runs from the moment the request was due,
// not from when it went out, so a stalled server cannot hide its stall by
// slowing the client down.
//
// Usage: tarvik-server-load PORT PATH RATE SECONDS [CONNECTIONS]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: tarvik-server-load PORT PATH RATE SECONDS [CONNECTIONS]\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string path = argv[2];
    const double rate = std::atof(argv[3]);
    const double seconds = std::atof(argv[4]);
    const int connections = argc > 5 ? std::atoi(argv[5]) : 32;
    if (port <= 0 || rate <= 0 || seconds <= 0 || seconds > 120 || connections <= 0 || connections > 1024) {
        std::fprintf(stderr, "tarvik-server-load: bad arguments\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    const long long total = static_cast<long long>(rate * seconds);
    std::atomic<long long> next{0};
    std::atomic<long long> failed{0};
    std::mutex mutex;
    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(total));
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            std::vector<double> mine;
            for (;;) {
                const long long i = next++;
                if (i >= total) break;
                const auto due = start + std::chrono::nanoseconds(static_cast<long long>(i * 1e9 / rate));
                std::this_thread::sleep_until(due);
                auto res = client.Get(path.c_str());
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
                if (!res || res->status != 200)
                    ++failed;
                else
                    mine.push_back(ms);
            }
            std::lock_guard<std::mutex> hold(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        if (latencies.empty()) return 0.0;
        return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(q * latencies.size()))];
    };
    std::printf("{\"requests\": %lld, \"ok\": %zu, \"failed\": %lld, \"seconds\": %.3f, \"rate\": %.1f, "
                "\"p50_ms\": %.3f, \"p99_ms\": %.3f, \"max_ms\": %.3f}\n",
                total, latencies.size(), failed.load(), elapsed, latencies.size() / elapsed, at(0.5), at(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    return 0;
}
