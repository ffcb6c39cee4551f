// Watches for the machine itself holding threads off the CPU: one thread pinned to each online
// CPU, at the lowest round-robin real-time priority where the system permits it, wakes every
// millisecond and notes how late each wake-up came. A CPU hog at normal priority cannot delay
// such a thread, and the sound path's threads (intro's audio thread, the sound server and the
// capture reader, all at higher real-time priorities) delay it by microseconds; a wake-up tens
// of milliseconds late means the CPU was taken away from under the system, as a virtual
// machine's host does. The bit-exact sound runs use it to tell such a stall from a fault of the
// program, which no buffer of the stream's size survives.
//   stall_watch
// Prints "watching: N CPUs" once every thread has woken on time at least once (a stall before
// that line cannot be seen), runs until SIGTERM or SIGINT, then prints "longest stall: MS ms
// (real-time: yes|no)", MS the latest wake-up over every CPU in milliseconds, and exits 0.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/monotonic_clock.h"

namespace {

constexpr int64_t periodNanoseconds = 1000000;

std::atomic<int64_t> longestLateNanoseconds{0};
std::atomic<bool> everyThreadRealtime{true};
std::atomic<int> threadsWatching{0};

void* watchCpu(void* cpuArgument) {
    const int cpu = static_cast<int>(reinterpret_cast<intptr_t>(cpuArgument));
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    sched_param parameters{};
    parameters.sched_priority = 1;
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) != 0)
        everyThreadRealtime = false;

    int64_t due = monotonicNanoseconds() + periodNanoseconds;
    bool watching = false;
    for (;;) {
        const timespec wake = {static_cast<time_t>(due / 1000000000),
                               static_cast<long>(due % 1000000000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        const int64_t now = monotonicNanoseconds();
        const int64_t late = now - due;
        int64_t longest = longestLateNanoseconds.load();
        while (late > longest && !longestLateNanoseconds.compare_exchange_weak(longest, late)) {
        }
        if (!watching) {
            watching = true;
            ++threadsWatching;
        }
        // After a stall, the next wake-up is a period from now, not a burst of missed ones.
        due = (late > periodNanoseconds ? now : due) + periodNanoseconds;
    }
    return nullptr;
}

}  // namespace

int main() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before the threads start, so that they inherit the mask and only sigwait sees them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    cpu_set_t online;
    CPU_ZERO(&online);
    sched_getaffinity(0, sizeof online, &online);
    std::vector<pthread_t> threads;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &online)) continue;
        pthread_t thread;
        if (pthread_create(&thread, nullptr, watchCpu,
                           reinterpret_cast<void*>(static_cast<intptr_t>(cpu))) == 0) {
            threads.push_back(thread);
        }
    }
    if (threads.empty()) {
        std::fprintf(stderr, "stall_watch: cannot start a watching thread\n");
        return 2;
    }

    // A process only just started may wait long for its threads (a sanitizer's start-up, a busy
    // machine): whoever stops it to test it, or relies on it, waits for this line.
    const int watchingThreads = static_cast<int>(threads.size());
    while (threadsWatching.load() < watchingThreads) {
        const timespec pause = {0, static_cast<long>(periodNanoseconds)};
        nanosleep(&pause, nullptr);
    }
    std::printf("watching: %d CPUs\n", watchingThreads);
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::printf("longest stall: %.1f ms (real-time: %s)\n",
                static_cast<double>(longestLateNanoseconds.load()) / 1e6,
                everyThreadRealtime ? "yes" : "no");
    std::fflush(stdout);
    return 0;
}
