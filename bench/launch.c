// SPDX-License-Identifier: Zlib
/* launch.c: starts a program, waits for it and prints its wall time and
   peak resident memory as "seconds kilobytes status" on standard output.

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
    printf("%.9f %ld %d\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    return 0;
}
