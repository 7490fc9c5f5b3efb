// SPDX-License-Identifier: Zlib
// VerifyPool.cpp: the workers and the queue in front of them.
//
// A message on a pipe is its length in decimal, a newline and that many
// bytes: the replay one way, a JSON outcome the other.
#include "server/VerifyPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Loops because a write to a pipe may take only part of the data. A reader that is gone shows as
// false, since Start has SIGPIPE ignored.
bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one message; deadline < 0 waits for ever. False on end, error or time.
bool ReadMessage(int fd, std::string& out, int deadlineMs, bool& timedOut) {
    const auto until = Clock::now() + std::chrono::milliseconds(deadlineMs);
    std::string buffer;
    // npos means that the length line has not been read yet. After that, want is the body's size
    // and buffer holds body bytes alone.
    std::size_t want = std::string::npos;
    timedOut = false;
    char chunk[65536];
    for (;;) {
        if (want == std::string::npos) {
            const std::size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                if (nl == 0 || nl > 12) return false;
                want = std::stoul(buffer.substr(0, nl));
                buffer.erase(0, nl + 1);
            }
        }
        if (want != std::string::npos && buffer.size() >= want) {
            // Bytes past want would be lost with the buffer, so the exchange has to stay at one
            // reply for each request.
            out = buffer.substr(0, want);
            return true;
        }
        if (deadlineMs >= 0) {
            // The time left is worked out again on each pass, so the bound covers the whole
            // message and not each piece of it.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) {
                timedOut = true;
                return false;
            }
            pollfd p{fd, POLLIN, 0};
            // The read below blocks, so it is entered under a deadline only once poll reports
            // something to read or the other end closed.
            const int r = poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) {
                timedOut = true;
                return false;
            }
        }
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string Frame(const std::string& body) { return std::to_string(body.size()) + "\n" + body; }

}  // namespace

const char* KindName(Verification::Kind kind) {
    switch (kind) {
        case Verification::Kind::Verified: return "verified";
        case Verification::Kind::BadFile: return "bad_file";
        case Verification::Kind::Differs: return "differs";
        case Verification::Kind::Failed: return "failed";
        case Verification::Kind::Interrupted: return "interrupted";
        case Verification::Kind::TimedOut: return "timed_out";
        case Verification::Kind::Crashed: return "crashed";
    }
    return "failed";
}

// One request, shared by the thread waiting in Verify and the one in Feed. Feed's thread fills
// result without the mutex, which is sound because Verify reads it only after seeing done, set
// under m_mutex.
struct VerifyPool::Job {
    std::string text;
    Verification result;
    bool done = false;
    std::condition_variable finished;
};

VerifyPool::~VerifyPool() { Stop(); }

bool VerifyPool::Spawn(Worker& w, std::string& error) {
    int in[2], out[2];
    // Close-on-exec keeps these ends out of the other workers. If one inherited the writing end of
    // another's input, closing it in Stop would not end that input and waitpid would hang.
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies on 0 and 1 do not carry close-on-exec, so they are the pipe ends that the worker
    // keeps.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The signal mask is inherited through a spawn; an empty one keeps signals blocked in the
    // calling thread from staying blocked in the worker.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // The worker stays out of the terminal's signals: the server stops it.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> args = {m_settings.program, "--verify-worker", "--res", m_settings.resFolder};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn has
    // returned.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, m_settings.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The child has its own copies. Were out[1] left open here, a dead worker's output would not
    // read as ended and ReadMessage would sit out its whole timeout.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        // posix_spawn returns the error number itself, so rc is used here and not errno.
        error = "cannot start a verification worker (" + m_settings.program + "): " + std::strerror(rc);
        close(in[1]);
        close(out[0]);
        return false;
    }
    w.pid = pid;
    w.toWorker = in[1];
    w.fromWorker = out[0];
    return true;
}

// Ends a worker in any state. The waitpid reaps it so that no zombie stays, and the reset to pid
// -1 is what tells RunOne to spawn again.
void VerifyPool::Kill(Worker& w) {
    if (w.pid > 0) {
        kill(w.pid, SIGKILL);
        waitpid(w.pid, nullptr, 0);
    }
    if (w.toWorker >= 0) close(w.toWorker);
    if (w.fromWorker >= 0) close(w.fromWorker);
    w = Worker();
}

bool VerifyPool::Start(const VerifyPoolSettings& settings, std::string& error) {
    m_settings = settings;
    // A worker that dies makes its pipe's writer see EPIPE, not a signal.
    signal(SIGPIPE, SIG_IGN);
    // Sized once, before any Feed thread runs: those threads keep references into the vector,
    // which a later resize could move.
    m_workers.resize(static_cast<std::size_t>(settings.workers > 0 ? settings.workers : 1));
    // On failure the workers already started stay in m_workers, where Stop finds them.
    for (Worker& w : m_workers)
        if (!Spawn(w, error)) return false;
    for (std::size_t i = 0; i < m_workers.size(); ++i) m_threads.emplace_back(&VerifyPool::Feed, this, int(i));
    return true;
}

bool VerifyPool::Verify(const std::string& text, Verification& out) {
    auto job = std::make_shared<Job>();
    job->text = text;
    std::unique_lock<std::mutex> hold(m_mutex);
    // Requests being played count too: with a queue of 64 and 4 workers, the 69th at one time is
    // refused.
    const int limit = m_settings.queue + static_cast<int>(m_workers.size());
    if (m_stopping || static_cast<int>(m_queue.size()) + m_inWorkers >= limit) return false;
    m_queue.push_back(job);
    m_wake.notify_one();
    // The wait releases m_mutex, so other callers and the feeders go on meanwhile. The caller
    // blocks until its own job is done.
    job->finished.wait(hold, [&] { return job->done; });
    out = job->result;
    return true;
}

int VerifyPool::Depth() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return static_cast<int>(m_queue.size()) + m_inWorkers;
}

// Each thread serves the one worker at its index, so workers need no lock of their own.
void VerifyPool::Feed(int index) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> hold(m_mutex);
            m_wake.wait(hold, [&] { return m_stopping || !m_queue.empty(); });
            // An empty queue after the wait means stopping. Jobs still queued at that point are
            // played first, so no caller in Verify is left waiting.
            if (m_queue.empty()) return;
            job = m_queue.front();
            m_queue.pop_front();
            ++m_inWorkers;
        }
        // Runs without the mutex, or only one replay could be played at a time and Depth would
        // block for as long.
        RunOne(m_workers[static_cast<std::size_t>(index)], *job);
        std::lock_guard<std::mutex> hold(m_mutex);
        --m_inWorkers;
        job->done = true;
        job->finished.notify_all();
    }
}

void VerifyPool::RunOne(Worker& w, Job& job) {
    Verification& v = job.result;
    const auto started = Clock::now();
    std::string error;
    // The pid is unset when the respawn after an earlier failure did not succeed; this request
    // tries once more.
    if (w.pid <= 0 && !Spawn(w, error)) {
        v.kind = Verification::Kind::Crashed;
        v.message = error;
        return;
    }
    std::string reply;
    bool timedOut = false;
    bool sent = WriteAll(w.toWorker, Frame(job.text));
    if (!sent) {
        // The worker died while idle: the replay had nothing to do with it.
        Kill(w);
        // Sent once more to a fresh worker; a second failure is reported as Crashed.
        sent = Spawn(w, error) && WriteAll(w.toWorker, Frame(job.text));
    }
    const bool ok = sent && ReadMessage(w.fromWorker, reply, m_settings.timeoutMs, timedOut);
    v.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    nlohmann::json j;
    // With exceptions off, text that does not parse gives a discarded value, which the is_object
    // test turns away.
    if (ok) j = nlohmann::json::parse(reply, nullptr, false);
    if (!ok || !j.is_object()) {
        // The worker goes even if it is merely slow: its late reply would otherwise be read as the
        // answer to the next request.
        Kill(w);
        v.kind = timedOut ? Verification::Kind::TimedOut : Verification::Kind::Crashed;
        v.message = timedOut ? "the replay took longer to check than a game can" : "the replay's check failed";
        std::string ignored;
        Spawn(w, ignored);  // a failure here is met again on the next request
        return;
    }
    // The kind crosses the pipe as its enum number. Fields the worker leaves out, as it does the
    // header's for BadFile, take the defaults given here.
    v.kind = static_cast<Verification::Kind>(j.value("kind", int(Verification::Kind::Failed)));
    v.check = j.value("check", "");
    v.message = j.value("message", "");
    v.seed = j.value("seed", 0u);
    v.daily = j.value("daily", 0);
    v.frames = j.value("frames", 0);
    v.claimedScore = j.value("claimed", 0);
    v.timeUpFrame = j.value("timeUp", 0);
    v.score = j.value("score", 0);
}

// The order matters: the flag first, then the feeders drain the queue, and only then are the pipes
// closed. A second call returns early, so the destructor may follow an explicit Stop.
void VerifyPool::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_stopping && m_threads.empty()) return;
        m_stopping = true;
        m_wake.notify_all();
    }
    // Joined with the mutex released, because Feed needs it to finish its jobs.
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
    for (Worker& w : m_workers) {
        if (w.toWorker >= 0) close(w.toWorker);  // the worker sees its input end and leaves
        w.toWorker = -1;
        if (w.pid > 0) waitpid(w.pid, nullptr, 0);
        if (w.fromWorker >= 0) close(w.fromWorker);
        w = Worker();
    }
}
