// StampExec PROGRAM [ARGUMENTS...]: puts CLOCK_MONOTONIC in nanoseconds into KELVARO_PROBE_T0_NS
// and execs PROGRAM, so that the paint probe counts from the exec itself. Exits with 127 when
// the exec fails.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: StampExec PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char value[32];
    std::snprintf(value, sizeof value, "%lld", now.tv_sec * 1000000000LL + now.tv_nsec);
    setenv("KELVARO_PROBE_T0_NS", value, 1);
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
