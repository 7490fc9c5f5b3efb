// SPDX-License-Identifier: Zlib
/* launch.c: starts a program, waits for it and prints its wall time, peak
   resident memory, exit status, CPU time (user and system) and the
   monotonic clock at its start as
   "seconds kilobytes status cpu_seconds start_seconds" on standard output.

   The benchmark program cannot measure a child's peak memory itself: Linux
   carries the peak of the process that called exec into the new program's
   figure, so every child of the large benchmark process would report at
   least the benchmark's own size. This launcher is small, so what its child
   reports is the child's own. */
#define _DEFAULT_SOURCE  /* wait4 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s PROGRAM [ARGUMENT]...\n", argv[0]);
        return 2;
    }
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
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    const double seconds = Now() - start;
    const double cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 +
                       (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6;
    printf("%.9f %ld %d %.6f %.9f\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128, cpu,
           start);
    return 0;
}
