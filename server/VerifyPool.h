// SPDX-License-Identifier: Zlib
// VerifyPool.h: replays played again in worker processes.
//
// The game keeps process-wide state, so each worker is a process of its own
// (this program started again with --verify-worker) that plays one replay at
// a time. Requests wait in a bounded queue; a worker that overruns its time
// or dies is killed and started afresh, and its request fails alone.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Verification {
    enum class Kind { Verified, BadFile, Differs, Failed, Interrupted, TimedOut, Crashed };
    Kind kind = Kind::Failed;
    std::string check;    // the core's check when not Verified
    std::string message;  // a sentence for a person
    unsigned seed = 0;    // the file's header, valid unless BadFile
    int daily = 0;
    int frames = 0;
    int claimedScore = 0;
    int timeUpFrame = 0;  // as replayed
    int score = 0;        // as replayed
    double seconds = 0;   // the time the worker took
};

const char* KindName(Verification::Kind kind);

struct VerifyPoolSettings {
    std::string program;    // this executable, started again as a worker
    std::string resFolder;  // the game's res/ folder
    int workers = 1;
    int queue = 64;         // requests that may wait beyond those in the workers
    int timeoutMs = 10000;  // one verification's bound
};

class VerifyPool {
public:
    ~VerifyPool();
    // Starts the workers, then the threads that feed them. Call before any
    // other thread of the program exists.
    bool Start(const VerifyPoolSettings& settings, std::string& error);
    // Plays text again; false at once (and out untouched) when the queue is full.
    bool Verify(const std::string& text, Verification& out);
    // Requests waiting or in a worker.
    int Depth();
    // Finishes the requests already taken and stops the workers.
    void Stop();

private:
    struct Job;
    struct Worker {
        int pid = -1;
        int toWorker = -1;
        int fromWorker = -1;
    };
    bool Spawn(Worker& w, std::string& error);
    void Kill(Worker& w);
    void Feed(int index);
    void RunOne(Worker& w, Job& job);

    VerifyPoolSettings m_settings;
    std::vector<Worker> m_workers;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    int m_inWorkers = 0;
    bool m_stopping = false;
};

// The worker's side: reads requests on standard input, answers on standard
// output, until its input ends. Returns the process's exit status.
int RunVerifyWorker(const std::string& resFolder);
// The bench's yardstick: plays each file again in this process, one after
// another, and prints the rate as JSON.
int RunVerifyBench(const std::string& resFolder, const std::vector<std::string>& files);
