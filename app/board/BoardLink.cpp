// SPDX-License-Identifier: Zlib
// BoardLink.cpp: the API's requests through cpp-httplib.
#include "app/board/BoardLink.h"

#include <atomic>
#include <httplib.h>

#include <arpa/inet.h>

#include <cstdlib>

namespace Board {

namespace {

// Loopback only: 127.0.0.0/8, ::1 and the name localhost.
bool IsLoopback(const std::string& host) {
    // These two are compared as written, so another spelling of the name, such as "LOCALHOST", is
    // not taken as loopback.
    if (host == "localhost" || host == "::1") return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace

// Splits the text into scheme, host, port and base path. All work is done on a local Address, and
// address is assigned only at the end, so a failed call leaves the caller's value alone and fills
// error.
bool ParseAddress(const std::string& url, Address& address, std::string& error) {
    Address a;
    std::string rest;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        a.https = true;
        rest = url.substr(8);
    } else {
        error = "the board's address must start with https:// (or http:// for this machine)";
        return false;
    }
    const std::size_t slash = rest.find('/');
    // Without a slash, find gives npos, and substr then takes all of rest as the authority.
    std::string authority = rest.substr(0, slash);
    // Trailing slashes are cut off because request paths begin with one: "/x/" becomes "/x", and a
    // lone "/" becomes empty.
    a.base = slash == std::string::npos ? "" : rest.substr(slash);
    while (!a.base.empty() && a.base.back() == '/') a.base.pop_back();
    if (a.base.find_first_of("?#") != std::string::npos || authority.find('@') != std::string::npos) {
        error = "the board's address takes no user, query or fragment";
        return false;
    }
    std::string port;
    // An IPv6 address is full of colons, so its brackets must be taken off before a port is looked
    // for: "[::1]:8080" gives host "::1" and port "8080".
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) {
            error = "the board's address has an unclosed [";
            return false;
        }
        a.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                error = "the board's address has junk after ]";
                return false;
            }
            port = authority.substr(close + 2);
        }
    } else {
        // The last colon parts host and port here, so an IPv6 address must come in brackets; a
        // bare "::1" would be split into ":" and "1".
        const std::size_t colon = authority.rfind(':');
        a.host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    if (a.host.empty()) {
        error = "the board's address names no host";
        return false;
    }
    a.port = a.https ? 443 : 80;
    // No port, or a colon with nothing after it, keeps the scheme's default.
    if (!port.empty()) {
        // The length is tested first: at most five digits means at most 99999, which atoi can
        // hold.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::atoi(port.c_str()) < 1 || std::atoi(port.c_str()) > 65535) {
            error = "the board's address has no port from 1 to 65535";
            return false;
        }
        a.port = std::atoi(port.c_str());
    }
    if (!a.https && !IsLoopback(a.host)) {
        error = "plain http:// is only for a board on this machine; use https:// (the player's secret would "
                "cross the network in the clear)";
        return false;
    }
    address = a;
    return true;
}

// Keeps the HTTP library's types inside this file. stopped is atomic because Stop is meant to be
// called while another thread waits in Call.
struct Link::Impl {
    Address address;
    std::unique_ptr<httplib::ClientImpl> client;
    std::atomic<bool> stopped{false};

    // The one way out for all requests. An empty secret sends no Authorization header. type may be
    // null for GET, which uses neither type nor body; any method other than GET and POST is sent
    // as PATCH.
    Answer Call(const char* method, const std::string& path, const std::string& secret, const std::string& body,
                const char* type) {
        httplib::Headers headers;
        if (!secret.empty()) headers.emplace("Authorization", "Bearer " + secret);
        // The flag is never reset, so after Stop each later call on this Link ends here without
        // touching the network.
        if (stopped) {
            Answer none;
            none.error = "no answer from the board (stopped)";
            return none;
        }
        const std::string target = address.base + path;
        const std::string m = method;
        httplib::Result result = m == "GET"    ? client->Get(target.c_str(), headers)
                                 : m == "POST" ? client->Post(target.c_str(), headers, body, type)
                                               : client->Patch(target.c_str(), headers, body, type);
        // No result means no HTTP response at all. Only error is set, and the other fields keep
        // Answer's defaults. A response with an error status does not come here; ReadAnswer judges
        // it.
        if (!result) {
            Answer none;
            none.error = "no answer from the board (" + httplib::to_string(result.error()) + ")";
            return none;
        }
        int retry = 0;
        // Retry-After may also be a date; atoi reads that as 0, and BackOff then relies on its own
        // doubling wait.
        if (result->has_header("Retry-After")) retry = std::atoi(result->get_header_value("Retry-After").c_str());
        return ReadAnswer(result->status, result->body, retry);
    }
};

Link::Link(const Address& address, std::chrono::milliseconds timeout) : m_impl(std::make_unique<Impl>()) {
    m_impl->address = address;
    if (address.https) {
        auto ssl = std::make_unique<httplib::SSLClient>(address.host, address.port);
        // The secret travels in a header of these requests, so the server must prove who it is
        // before anything is sent. The call belongs to SSLClient, hence the separate pointer
        // before the move.
        ssl->enable_server_certificate_verification(true);
        m_impl->client = std::move(ssl);
    } else {
        m_impl->client = std::make_unique<httplib::ClientImpl>(address.host, address.port);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    // The library takes whole seconds and the rest in microseconds: 2500 ms gives 2 and 500000.
    // Connecting, reading and writing each get this limit, so one call can last longer than
    // timeout.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
    m_impl->client->set_connection_timeout(seconds.count(), micros.count());
    m_impl->client->set_read_timeout(seconds.count(), micros.count());
    m_impl->client->set_write_timeout(seconds.count(), micros.count());
    // Lets requests in a row, such as a queue being sent, share one connection and its handshake.
    m_impl->client->set_keep_alive(true);
}

Link::~Link() = default;

// The flag goes up before the client is stopped; the other way round, a new call could slip in
// between and wait for its full timeout.
void Link::Stop() {
    m_impl->stopped = true;
    m_impl->client->stop();
}

// Sent without a secret, since a new player has none; the server's answer brings it.
Answer Link::Register(const std::string& name) {
    return m_impl->Call("POST", "/api/v1/players", "", NameBody(name), "application/json");
}
Answer Link::Rename(const std::string& secret, const std::string& name) {
    return m_impl->Call("PATCH", "/api/v1/players/me", secret, NameBody(name), "application/json");
}
Answer Link::TakeRun(const std::string& secret, const std::string& board) {
    return m_impl->Call("POST", "/api/v1/runs", secret, RunBody(board), "application/json");
}
// The run's id is encoded because it becomes one segment of the path. The replay goes as plain
// text, unchanged.
Answer Link::Submit(const std::string& secret, const std::string& run, const std::string& replay) {
    return m_impl->Call("POST", "/api/v1/runs/" + Encoded(run) + "/replay", secret, replay, "text/plain");
}
// The boards and replays are read without the secret, so they need no player. An empty around
// leaves that parameter out.
Answer Link::DailyBoard(const std::string& day, int limit, const std::string& around) {
    std::string path = "/api/v1/boards/daily/" + Encoded(day) + "?limit=" + std::to_string(limit);
    if (!around.empty()) path += "&around=" + Encoded(around);
    return m_impl->Call("GET", path, "", "", nullptr);
}
Answer Link::OpenBoard(const std::string& period, int limit, const std::string& around) {
    std::string path = "/api/v1/boards/open?period=" + Encoded(period) + "&limit=" + std::to_string(limit);
    if (!around.empty()) path += "&around=" + Encoded(around);
    return m_impl->Call("GET", path, "", "", nullptr);
}
Answer Link::FetchReplay(const std::string& replay) {
    return m_impl->Call("GET", "/api/v1/replays/" + Encoded(replay), "", "", nullptr);
}
// Not under /api/v1, but Call still puts the address's base path in front.
Answer Link::Health() { return m_impl->Call("GET", "/healthz", "", "", nullptr); }

}  // namespace Board
