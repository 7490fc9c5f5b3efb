// SPDX-License-Identifier: Zlib
// ServerMain.cpp: tarvik-server's command line, start-up and orderly stop.
//
// Order matters: the verification workers are started first, while this
// process has one thread; then the signal thread, the store and the HTTP
// server's threads. SIGTERM (or SIGINT) stops taking connections and new
// work, finishes the requests in flight, then stops the workers.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <httplib.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/Api.h"
#include "server/Crypto.h"
#include "server/Db.h"
#include "server/Metrics.h"
#include "server/Store.h"
#include "server/VerifyPool.h"

#ifndef TARVIK_SERVER_VERSION
// After --help and --version, turns the command line into one of four jobs: a verification worker,
// a replay bench, a bulk fill of one board, or the HTTP server. Parse collects the settings into
// one Options, and main then builds the parts in order of need: pool, database, store, secret,
// metrics, API, socket. A part that cannot be set up has its reason printed and ends the process
// before requests are served. While serving, main sits in the listen call until the watcher thread
// stops the server; main then stops the pool and joins the watcher.
#define TARVIK_SERVER_VERSION "0"
#endif

namespace {

// Connections waiting to be taken: 200 clients may connect at once.
constexpr int kListenBacklog = 1024;

// Some defaults double as marks for "not given", and main works the value out later: workers 0,
// queue -1 and an empty res. Parse fills part of api too, but its secret and site folder are set
// by main.
struct Options {
    std::string listen = "127.0.0.1:8030";
    std::string data;
    std::string db;
    std::string site;
    std::string res;
    std::string secretFile;
    int workers = 0;
    // Cannot use 0 for "not given", since --queue 0 is allowed.
    int queue = -1;
    int threads = 64;
    int dbConnections = 8;
    double verifyTimeout = 10;
    ApiSettings api;
    bool verifyWorker = false;
    std::vector<std::string> verifyBench;
    std::string fillKey;
    long long fillCount = 0;
};

const char* const kUsage =
    "Usage: tarvik-server [OPTION]...\n"
    "The Tarvik board: players, runs, and scores proved by playing their replays again.\n"
    "\n"
    "  --listen HOST:PORT     address to serve (default 127.0.0.1:8030; port 0 picks a free one)\n"
    "  --data DIR             keep the board in DIR/board.db (SQLite) and the server's secret in\n"
    "                         DIR/server-secret; the folder is created when missing\n"
    "  --db URI               keep the board in PostgreSQL (postgresql://...) instead; the secret\n"
    "                         then lives in the database, shared by every server on it\n"
    "  --site DIR             also serve the web build in DIR (precompressed .br/.gz when accepted)\n"
    "  --res DIR              the game's res/ folder, for playing replays again\n"
    "  --secret-file FILE     the server's secret (created with mode 0600 when missing)\n"
    "  --workers N            verification processes (default: one per core)\n"
    "  --queue N              replays that may wait for a worker (default: 4 per worker); more get 503\n"
    "  --verify-timeout S     seconds one verification may take (default 10)\n"
    "  --threads N            HTTP threads (default 64)\n"
    "  --db-connections N     database connections per server (default 8)\n"
    "  --pace-check on|off    refuse a game longer than the time since its run was issued (default on;\n"
    "                         off only for tests and bots)\n"
    "  --open-run-minutes N   an open run expires N minutes after it is issued (default 30)\n"
    "  --rate-address N       requests per minute per address (default 600; 0 = no limit)\n"
    "  --rate-player N        writes per minute per player (default 120; 0 = no limit)\n"
    "  --fill-board KEY N     (bench) add N entries to board KEY directly, then exit\n"
    "  --verify-bench FILE... (bench) play the replays again in this process and print the rate\n"
    "  --help, --version\n";

// Takes the whole text or nothing: "12x" stops at the x, an empty text leaves end at its start,
// and a number too large for long long sets errno, which is why errno is cleared first. out
// changes only on success.
bool Int(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || !end || *end || end == text || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The first mistake ends parsing with its reason in error. A repeated option overwrites the
// earlier value, and the ranges given here keep the conversions to int from overflowing.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own i past the value, so that it is not read as an option next. The
        // following argument is taken whatever it looks like, even one beginning with dashes.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](long long lo, long long hi, long long& out) {
            const char* v = nullptr;
            if (!value(v)) return false;
            if (!Int(v, lo, hi, out)) {
                error = a + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi);
                return false;
            }
            return true;
        };
        const char* v = nullptr;
        long long n = 0;
        if (a == "--listen") {
            if (!value(v)) return false;
            o.listen = v;
        } else if (a == "--data") {
            if (!value(v)) return false;
            o.data = v;
        } else if (a == "--db") {
            if (!value(v)) return false;
            o.db = v;
        } else if (a == "--site") {
            if (!value(v)) return false;
            o.site = v;
        } else if (a == "--res") {
            if (!value(v)) return false;
            o.res = v;
        } else if (a == "--secret-file") {
            if (!value(v)) return false;
            o.secretFile = v;
        } else if (a == "--workers") {
            if (!number(1, 1024, n)) return false;
            o.workers = int(n);
        } else if (a == "--queue") {
            if (!number(0, 100000, n)) return false;
            o.queue = int(n);
        } else if (a == "--threads") {
            if (!number(2, 4096, n)) return false;
            o.threads = int(n);
        } else if (a == "--db-connections") {
            if (!number(1, 1000, n)) return false;
            o.dbConnections = int(n);
        } else if (a == "--verify-timeout") {
            if (!number(1, 3600, n)) return false;
            o.verifyTimeout = double(n);
        } else if (a == "--pace-check") {
            if (!value(v)) return false;
            if (std::strcmp(v, "on") != 0 && std::strcmp(v, "off") != 0) {
                error = "--pace-check is on or off";
                return false;
            }
            o.api.paceCheck = std::strcmp(v, "on") == 0;
        } else if (a == "--open-run-minutes") {
            if (!number(0, 100000, n)) return false;
            o.api.openRunMinutes = int(n);
        } else if (a == "--rate-address") {
            if (!number(0, 10000000, n)) return false;
            o.api.addressPerMinute = int(n);
        } else if (a == "--rate-player") {
            if (!number(0, 10000000, n)) return false;
            o.api.playerPerMinute = int(n);
        } else if (a == "--fill-board") {
            if (!value(v)) return false;
            o.fillKey = v;
            if (!number(1, 100000000, n)) return false;
            o.fillCount = n;
        } else if (a == "--verify-worker") {
            o.verifyWorker = true;
        } else if (a == "--verify-bench") {
            // Has to be the last option, since every argument after it is taken as a replay file.
            o.verifyWorker = true;
            while (i + 1 < argc) o.verifyBench.push_back(argv[++i]);
        } else {
            error = "unknown option " + a + " (see --help)";
            return false;
        }
    }
    if (o.verifyWorker) return true;
    // True when both are given as well as when neither is, so a server runs on exactly one
    // database.
    if (o.data.empty() == o.db.empty()) {
        error = "give one of --data DIR (SQLite) or --db postgresql://... (see --help)";
        return false;
    }
    if (!o.db.empty() && o.db.rfind("postgresql://", 0) != 0 && o.db.rfind("postgres://", 0) != 0) {
        error = "--db takes a postgresql:// URI";
        return false;
    }
    return true;
}

// Reads the secret from path, or makes one there (mode 0600, never replaced).
bool FileSecret(const std::string& path, std::string& secret, std::string& error) {
    // O_EXCL fails with EEXIST when the file is there, so an existing secret is never overwritten;
    // that case goes on to the read below.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string fresh = Crypto::RandomHex(32);
        const std::string line = fresh + "\n";
        const bool ok = !fresh.empty() && write(fd, line.data(), line.size()) == ssize_t(line.size()) && fsync(fd) == 0;
        close(fd);
        if (!ok) {
            // Left behind, a partly written file would meet O_EXCL at the next start and be read
            // as the secret.
            unlink(path.c_str());
            error = "cannot write " + path;
            return false;
        }
    } else if (errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ifstream in(path);
    std::getline(in, secret);
    // Checked for a new file as well as for a found one.
    if (secret.size() < 16) {
        error = path + " holds no secret (at least 16 characters on its first line)";
        return false;
    }
    return true;
}

// The installed game's resources, else res/ beside the executable (the build
// tree links it to the source's there), so that no build folder's path is
// compiled in and two builds in two folders give the same package.
std::string DefaultRes() {
    char self[4096];
    // readlink writes no closing NUL, so the string is built from the length n.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string beside = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    // /opt/t/tarvik-server gives /opt/t/res. When the link could not be read, rfind finds no
    // slash, npos + 1 wraps to 0, and the result is plain res in the working directory.
    beside = beside.substr(0, beside.rfind('/') + 1) + "res";
    for (const std::string& dir : {std::string(TARVIK_SERVER_INSTALLED_RES), beside}) {
        struct stat st;
        if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    }
    return beside;
}

std::string SelfPath(const char* argv0) {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) return std::string(path, static_cast<std::size_t>(n));
    return argv0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Looked for before Parse, so that --help works beside a wrong or incomplete command line. It
    // is matched in the place of an option's value too.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("tarvik-server %s\n", TARVIK_SERVER_VERSION);
            return 0;
        }
    }
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "tarvik-server: %s\n", error.c_str());
        return 2;
    }
    if (o.res.empty()) o.res = DefaultRes();
    // The bench comes first: it sets verifyWorker too, so the next line would otherwise take it
    // for a worker.
    if (!o.verifyBench.empty()) return RunVerifyBench(o.res, o.verifyBench);
    if (o.verifyWorker) return RunVerifyWorker(o.res);

    // Every thread from here on (the pool's feeders too) inherits this mask, so only the signal thread sees them.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    // The workers first, while this is the only thread (they start with no
    // signal blocked).
    VerifyPool pool;
    VerifyPoolSettings ps;
    ps.program = SelfPath(argv[0]);
    ps.resFolder = o.res;
    // hardware_concurrency may answer 0 when the count is unknown, and the pool is then still
    // given one worker.
    ps.workers = o.workers > 0 ? o.workers : int(std::max(1u, std::thread::hardware_concurrency()));
    // With 8 workers and no --queue, 32 replays may wait.
    ps.queue = o.queue >= 0 ? o.queue : 4 * ps.workers;
    ps.timeoutMs = int(o.verifyTimeout * 1000);
    // A fill plays no replays, so the pool is not started for it, and the fill branch below can
    // return without stopping it.
    if (o.fillKey.empty() && !pool.Start(ps, error)) {
        std::fprintf(stderr, "tarvik-server: %s\n", error.c_str());
        return 1;
    }

    std::unique_ptr<Db> db;
    if (!o.db.empty()) {
        db = OpenPostgresDb(o.db, o.dbConnections, error);
    } else {
        if (mkdir(o.data.c_str(), 0700) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "tarvik-server: cannot create %s: %s\n", o.data.c_str(), std::strerror(errno));
            return 1;
        }
        db = OpenSqliteDb(o.data + "/board.db", o.dbConnections, error);
        if (db && !db->Migrate(error)) db.reset();
    }
    if (!db) {
        std::fprintf(stderr, "tarvik-server: db: %s\n", error.c_str());
        return 1;
    }
    Store store(*db);

    if (!o.fillKey.empty()) {
        // As many players as a busy board has, so that no plan gets away with
        // one player's entries.
        std::vector<long long> players;
        // Player names have to be unique, so the random tag keeps a second fill from meeting the
        // bench names of the first.
        const std::string tag = Crypto::RandomHex(3);
        for (int i = 0; i < 1000; ++i) {
            Player p;
            if (store.CreatePlayer("bench" + std::to_string(i) + "_" + tag, Crypto::Sha256Hex(Crypto::RandomHex(32)),
                                   0, p) != StoreStatus::Ok) {
                std::fprintf(stderr, "tarvik-server: the board could not be filled\n");
                return 1;
            }
            players.push_back(p.id);
        }
        // Run ids count up from 1000000000, and the 1000 players take turns: of 5000 entries each
        // gets five.
        if (store.Fill(o.fillKey, 1000000000LL, o.fillCount, players) != StoreStatus::Ok) {
            std::fprintf(stderr, "tarvik-server: the board could not be filled\n");
            return 1;
        }
        std::printf("filled %s with %lld entries\n", o.fillKey.c_str(), o.fillCount);
        return 0;
    }

    if (!o.secretFile.empty()) {
        if (!FileSecret(o.secretFile, o.api.secret, error)) {
            std::fprintf(stderr, "tarvik-server: %s\n", error.c_str());
            return 1;
        }
    } else if (!o.data.empty()) {
        if (!FileSecret(o.data + "/server-secret", o.api.secret, error)) {
            std::fprintf(stderr, "tarvik-server: %s\n", error.c_str());
            return 1;
        }
    } else if (store.SharedSecret(Crypto::RandomHex(32), o.api.secret) != StoreStatus::Ok) {
        std::fprintf(stderr, "tarvik-server: the server's secret could not be read from the database\n");
        return 1;
    }
    o.api.siteFolder = o.site;

    Metrics metrics;
    // The lambda holds pool by reference. pool is declared before metrics and so is destroyed
    // after it.
    metrics.SetDepthSource([&pool] { return pool.Depth(); });
    Api api(o.api, store, pool, metrics);
    httplib::Server server;
    const int threads = o.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server.set_payload_max_length(kMaxReplayBody);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(100);
    // Small replies on kept-alive connections: without this, Nagle's
    // algorithm and the peer's delayed ACK hold each one for 40 ms.
    server.set_tcp_nodelay(true);
    // Debian's build of the library listens with a backlog of 5 whatever
    // its header's setting says, so a burst of connections overflows the
    // queue and the kernel resets some of them. The listening socket is
    // taken here (with the library's own address reuse) and given a deep
    // queue again once it is bound.
    int listening = -1;
    // The library calls this while it creates the socket inside the bind call below, which is how
    // listening is filled in time for the second listen.
    server.set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    api.Install(server);

    const std::size_t colon = o.listen.rfind(':');
    long long port = -1;
    if (colon == std::string::npos || !Int(o.listen.c_str() + colon + 1, 0, 65535, port)) {
        std::fprintf(stderr, "tarvik-server: --listen takes HOST:PORT\n");
        return 2;
    }
    const std::string host = o.listen.substr(0, colon);
    int bound = int(port);
    // bind_to_any_port answers with the port the system picked, or a negative number on failure.
    // The other call only says yes or no, so bound is set to -1 to make one test serve both.
    if (port == 0)
        bound = server.bind_to_any_port(host.c_str());
    else if (!server.bind_to_port(host.c_str(), int(port)))
        bound = -1;
    if (bound <= 0) {
        std::fprintf(stderr, "tarvik-server: cannot listen on %s: %s\n", o.listen.c_str(), std::strerror(errno));
        return 1;
    }
    // Calling listen again on a listening socket changes its backlog on Linux. A failure is only
    // reported, since the server can still take connections with the shorter queue.
    if (listening >= 0 && ::listen(listening, kListenBacklog) != 0)
        std::fprintf(stderr, "tarvik-server: the connection queue stays short: %s\n", std::strerror(errno));

    // One signal is enough to end it. Drain is called while the server still runs, then stop makes
    // listen_after_bind return in main. Woken by main's own SIGTERM, it goes through the same
    // steps on a server that has already stopped.
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopping, &signal);
        if (signal == 0) return;
        std::fprintf(stderr, "tarvik-server: stopping: finishing the requests in flight\n");
        api.Drain();
        server.stop();
    });
    std::printf("tarvik-server: listening on http://%s:%d/ (%s, %d verification workers)\n", host.c_str(), bound,
                db->Name(), ps.workers);
    // stdout is fully buffered when it goes to a pipe or a file, so without this a program waiting
    // for the line would not see it.
    std::fflush(stdout);
    // Blocks until the server stops. The library joins its request threads before returning, so
    // the pool is not stopped under a request that still needs it.
    server.listen_after_bind();
    pool.Stop();
    // The watcher may still wait if the server stopped for another reason.
    pthread_kill(watcher.native_handle(), SIGTERM);
    // Needed before the return: destroying a std::thread that is still joinable calls
    // std::terminate, and the watcher uses api and server, which are locals here.
    watcher.join();
    std::fprintf(stderr, "tarvik-server: stopped\n");
    return 0;
}
