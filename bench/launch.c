// SPDX-License-Identifier: Zlib
/* launch.c: starts a program, waits for it and prints its wall time, peak
   resident memory, exit status, CPU time (user and system) and the
   monotonic clock at its start as
   "seconds kilobytes status cpu_seconds start_seconds" on standard output.

   The benchmark program cannot measure a child's peak memory itself: Linux
   carries the peak of the process that called exec into the new program's
   figure, so every child of the large benchmark process would report at
   least the benchmark's own size. This launcher is small, so what its child
   reports is the child's own.

   With --syscalls FILE first, the child runs under ptrace and FILE gets one
   line "MS NUMBER THREAD" per system call it enters, on the same monotonic
   clock (ms) as the frame logs. Tracing slows every call, so such a run
   gives the counts only; its times and CPU figures are not the program's.

   With --cpu-between FROM TO (ms after the start) first, the report gains
   two fields: the CPU time the child's threads ran between those two
   moments and the monotonic clock at each, "cpu_seconds from_seconds
   to_seconds" (-1 -1 -1 when the child ended first). That is the steady
   state, without start-up and exit; threads are summed from their own
   schedstat, to the nanosecond. */
#define _GNU_SOURCE /* wait4, __WALL */
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Follows the child and every thread it starts until the child ends,
   writing each system call entry to out. The child's status goes to *status. */
static int Trace(pid_t pid, FILE* out, int* status) {
    int st = 0;
    if (waitpid(pid, &st, __WALL) != pid || !WIFSTOPPED(st)) return 1;
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK |
                         PTRACE_O_EXITKILL;
    if (ptrace(PTRACE_SETOPTIONS, pid, 0, (void*)options) != 0) return 1;
    if (ptrace(PTRACE_SYSCALL, pid, 0, 0) != 0) return 1;
    for (;;) {
        const pid_t tid = waitpid(-1, &st, __WALL);
        if (tid < 0) return 1;
        if (WIFEXITED(st) || WIFSIGNALED(st)) {
            if (tid == pid) {
                *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
                return 0;
            }
            continue;
        }
        if (!WIFSTOPPED(st)) continue;
        int deliver = 0;
        const int sig = WSTOPSIG(st);
        if (sig == (SIGTRAP | 0x80)) {
            struct __ptrace_syscall_info info;
            if (ptrace(PTRACE_GET_SYSCALL_INFO, tid, (void*)sizeof info, &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY)
                fprintf(out, "%.3f %llu %d\n", Now() * 1e3, (unsigned long long)info.entry.nr, (int)tid);
        } else if (sig == SIGTRAP || (st >> 16) != 0) {
            /* a ptrace event (a new thread or process): nothing to deliver */
        } else if (sig != SIGSTOP) {
            deliver = sig;
        }
        ptrace(PTRACE_SYSCALL, tid, 0, (void*)(long)deliver);
    }
}

static void SleepUntil(double seconds) {
    struct timespec t;
    t.tv_sec = (time_t)seconds;
    t.tv_nsec = (long)((seconds - (double)t.tv_sec) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) != 0) {
    }
}

/* The CPU time of the live threads of pid, in seconds; -1 once it has ended. */
static double ThreadsCpu(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks) return -1.0;
    unsigned long long ns = 0;
    int live = 0;
    for (struct dirent* e; (e = readdir(tasks)) != NULL;) {
        if (e->d_name[0] == '.') continue;
        char file[320];
        snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", (int)pid, e->d_name);
        FILE* f = fopen(file, "r");
        unsigned long long run = 0;
        if (f && fscanf(f, "%llu", &run) == 1) {
            ns += run;
            ++live;
        }
        if (f) fclose(f);
    }
    closedir(tasks);
    /* A zombie keeps its folder but no thread with a schedstat to read. */
    return live ? (double)ns / 1e9 : -1.0;
}

int main(int argc, char** argv) {
    double cpuFrom = -1.0, cpuTo = -1.0;
    if (argc >= 4 && strcmp(argv[1], "--cpu-between") == 0) {
        cpuFrom = atof(argv[2]) / 1e3;
        cpuTo = atof(argv[3]) / 1e3;
        argv += 3;
        argc -= 3;
    }
    const char* syscallLog = NULL;
    if (argc >= 3 && strcmp(argv[1], "--syscalls") == 0) {
        syscallLog = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: %s [--cpu-between FROM_MS TO_MS] [--syscalls FILE] PROGRAM [ARGUMENT]...\n",
                argv[0]);
        return 2;
    }
    FILE* out = syscallLog ? fopen(syscallLog, "w") : NULL;
    if (syscallLog && !out) return 1;
    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        /* Its messages would only interleave with the benchmark's output. */
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        if (out) {
            if (ptrace(PTRACE_TRACEME, 0, 0, 0) != 0) _exit(126);
            raise(SIGSTOP);
        }
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    double between = -1.0, fromAt = -1.0, toAt = -1.0;
    if (cpuFrom >= 0.0 && cpuTo > cpuFrom && !out) {
        SleepUntil(start + cpuFrom);
        fromAt = Now();
        const double first = ThreadsCpu(pid);
        SleepUntil(start + cpuTo);
        toAt = Now();
        const double last = ThreadsCpu(pid);
        if (first >= 0.0 && last >= first) {
            between = last - first;
        } else {
            fromAt = toAt = -1.0;
        }
    }
    if (out) {
        int childStatus = 0;
        if (Trace(pid, out, &childStatus) != 0 || fclose(out) != 0) return 1;
        status = childStatus << 8; /* read back with WEXITSTATUS below */
    } else if (wait4(pid, &status, 0, &usage) != pid) {
        return 1;
    }
    const double seconds = Now() - start;
    const double cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 +
                       (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6;
    printf("%.9f %ld %d %.6f %.9f %.9f %.9f %.9f\n", seconds, usage.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128, cpu, start, between, fromAt, toAt);
    return 0;
}
