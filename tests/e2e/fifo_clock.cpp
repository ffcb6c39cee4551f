// Copies a FIFO to standard output and notes when each piece arrived.
//   fifo_clock TIMES FIFO
// TIMES gets one line "NANOSECONDS BYTES" per read: the CLOCK_MONOTONIC time just after the
// read returned and the number of bytes read so far, including that read. The sound server's
// pipe sink writes into the FIFO at the pace of its own clock, so these lines say when each
// stretch of the captured sound left the sink. Ends at the end of the FIFO or on a write error.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "base/monotonic_clock.h"

namespace {

bool writeAll(int fd, const char* data, ssize_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(count));
        if (written <= 0) return false;
        data += written;
        count -= written;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fifo_clock TIMES FIFO\n");
        return 2;
    }
    const int fifo = open(argv[2], O_RDONLY);
    std::FILE* times = std::fopen(argv[1], "w");
    if (fifo < 0 || times == nullptr) {
        std::fprintf(stderr, "fifo_clock: cannot open %s or %s\n", argv[2], argv[1]);
        return 2;
    }
    // Small reads: the sink writes a few KB at a time, and a read that returns at once after
    // each of its writes timestamps that write alone.
    char buffer[65536];
    int64_t total = 0;
    for (;;) {
        const ssize_t got = read(fifo, buffer, sizeof buffer);
        if (got <= 0) break;
        const int64_t arrived = monotonicNanoseconds();
        total += got;
        std::fprintf(times, "%lld %lld\n", static_cast<long long>(arrived),
                     static_cast<long long>(total));
        std::fflush(times);
        if (!writeAll(STDOUT_FILENO, buffer, got)) return 1;
    }
    return 0;
}
