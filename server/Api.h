// SPDX-License-Identifier: Zlib
// Api.h: the board's HTTP API (docs/api.md) on a cpp-httplib server.
//
// Handlers are thin: read the request, ask the store or the verifier, answer.
// Every refusal is {"error": TEXT, "check": NAME} with a 4xx or 5xx status.
#pragma once

#include <httplib.h>

#include <atomic>
#include <string>

#include "server/Metrics.h"
#include "server/RateLimit.h"
#include "server/Store.h"
#include "server/VerifyPool.h"

struct ApiSettings {
    std::string secret;    // the server's own, for the daily seeds; never logged
    std::string siteFolder;
    bool paceCheck = true;
    int openRunMinutes = 30;     // an open run expires this long after it is issued
    long long dailyGraceMs = 3600000;  // a daily run expires this long after its day ends
    int addressPerMinute = 600;  // requests per address; 0 = no limit
    int playerPerMinute = 120;   // state-changing requests per player; 0 = no limit
};

// The largest replay accepted, and the largest body of any request.
constexpr std::size_t kMaxReplayBody = 256 * 1024;

class Api {
public:
    Api(const ApiSettings& settings, Store& store, VerifyPool& pool, Metrics& metrics);
    void Install(httplib::Server& server);
    // From now on every new state-changing request is refused (503 "busy").
    void Drain() { m_draining = true; }

    // The daily seed of day (YYYY-MM-DD) for this server's secret.
    static unsigned DailySeed(const std::string& secret, const std::string& day);

private:
    void CreatePlayer(const httplib::Request& req, httplib::Response& res);
    void RenamePlayer(const httplib::Request& req, httplib::Response& res);
    void CreateRun(const httplib::Request& req, httplib::Response& res);
    void SubmitReplay(const httplib::Request& req, httplib::Response& res);
    void DailyBoard(const httplib::Request& req, httplib::Response& res);
    void OpenBoard(const httplib::Request& req, httplib::Response& res);
    void GetReplay(const httplib::Request& req, httplib::Response& res);
    void Health(const httplib::Request& req, httplib::Response& res);
    void MetricsText(const httplib::Request& req, httplib::Response& res);
    void SendBoard(const std::string& key, const httplib::Request& req, httplib::Response& res);
    // Guards shared by the state-changing calls; false after answering.
    bool Admit(const httplib::Request& req, httplib::Response& res);
    bool Authorize(const httplib::Request& req, httplib::Response& res, Player& player);
    // Answers {"error": text, "check": check} and counts the refusal.
    void Refuse(httplib::Response& res, int status, const std::string& check, const std::string& text);

    ApiSettings m_settings;
    Store& m_store;
    VerifyPool& m_pool;
    Metrics& m_metrics;
    RateLimit m_byAddress;
    RateLimit m_byPlayer;
    std::atomic<bool> m_draining{false};
};

// Names: 1 to 16 of ASCII letters, digits, space, '.', '_' and '-'.
bool ValidName(const std::string& name);
