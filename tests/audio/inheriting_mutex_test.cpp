// The audio lock against a real priority inversion: three real-time threads on one CPU. A
// low-priority thread holds the lock, a middle-priority thread takes the CPU and spins, a
// high-priority thread (the audio thread's role) asks for the lock. With inheritance the
// holder runs at the waiter's priority, releases the lock, and the high thread has it while
// the middle one is still spinning; with a plain mutex the high thread waits until the
// middle one gives up the CPU. The test's own thread, which starts the three at normal
// priority, keeps off their CPU.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "audio/inheriting_mutex.h"

namespace {

using namespace std::chrono_literals;

struct Inversion {
    InheritingMutex lock;
    std::atomic<bool> lowHolds{false};
    std::atomic<bool> middleRuns{false};
    std::atomic<bool> middleSpins{false};
    std::atomic<bool> stopMiddle{false};
    bool highGotItWhileMiddleSpun = false;
};

// Long enough to stand for "preempted indefinitely": a handed-over lock takes microseconds.
constexpr auto middleSpinLimit = 500ms;

void* runLow(void* argument) {
    Inversion& inversion = *static_cast<Inversion*>(argument);
    inversion.lock.lock();
    inversion.lowHolds = true;
    // The middle thread preempts this one as soon as it starts; this thread gets the CPU back
    // only by inheriting the high thread's priority, or once the middle thread has ended.
    while (!inversion.middleRuns) sched_yield();
    inversion.lock.unlock();
    return nullptr;
}

void* runMiddle(void* argument) {
    Inversion& inversion = *static_cast<Inversion*>(argument);
    inversion.middleSpins = true;
    inversion.middleRuns = true;
    auto end = std::chrono::steady_clock::now() + middleSpinLimit;
    while (!inversion.stopMiddle && std::chrono::steady_clock::now() < end) {
    }
    inversion.middleSpins = false;
    return nullptr;
}

void* runHigh(void* argument) {
    Inversion& inversion = *static_cast<Inversion*>(argument);
    std::lock_guard<InheritingMutex> guard(inversion.lock);
    inversion.highGotItWhileMiddleSpun = inversion.middleSpins;
    inversion.stopMiddle = true;
    return nullptr;
}

// A thread with first-in-first-out real-time scheduling at `priority`, bound to `cpu`. Fails (no
// thread) where the system does not permit real-time scheduling.
bool startPinned(pthread_t& thread, void* (*body)(void*), Inversion& inversion, int priority,
                 int cpu) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, SCHED_FIFO);
    sched_param parameters{};
    parameters.sched_priority = priority;
    pthread_attr_setschedparam(&attributes, &parameters);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(cpu, &cpus);
    pthread_attr_setaffinity_np(&attributes, sizeof cpus, &cpus);
    int result = pthread_create(&thread, &attributes, body, &inversion);
    pthread_attr_destroy(&attributes);
    return result == 0;
}

void waitUntil(const std::atomic<bool>& flag) {
    while (!flag) sched_yield();
}

// The CPUs this thread may run on: the last one for the three real-time threads to share, the
// others for this thread, which starts them. At normal priority on the shared CPU it would get
// no time at all while the middle thread spins, and the high thread would start too late.
struct CpuChoice {
    int shared = -1;
    cpu_set_t others;
};

CpuChoice chooseCpus() {
    CpuChoice choice;
    cpu_set_t allowed;
    CPU_ZERO(&choice.others);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (choice.shared < 0) {
            choice.shared = cpu;
        } else {
            CPU_SET(cpu, &choice.others);
        }
    }
    return choice;
}

// Moves this thread onto `cpus` for its lifetime, so the other tests of the process run as
// they were started.
class AffinityRestorer {
public:
    explicit AffinityRestorer(const cpu_set_t& cpus) {
        sched_getaffinity(0, sizeof before_, &before_);
        sched_setaffinity(0, sizeof cpus, &cpus);
    }
    AffinityRestorer(const AffinityRestorer&) = delete;
    AffinityRestorer& operator=(const AffinityRestorer&) = delete;
    ~AffinityRestorer() { sched_setaffinity(0, sizeof before_, &before_); }

private:
    cpu_set_t before_;
};

TEST(InheritingMutex, HolderInheritsTheWaitersPriority) {
    Inversion inversion;
    const CpuChoice cpus = chooseCpus();
    if (CPU_COUNT(&cpus.others) == 0) GTEST_SKIP() << "only one CPU to run on";
    const AffinityRestorer keepAway(cpus.others);
    const int cpu = cpus.shared;
    pthread_t low, middle, high;
    if (!startPinned(low, runLow, inversion, 10, cpu)) {
        GTEST_SKIP() << "real-time scheduling is not permitted here";
    }
    waitUntil(inversion.lowHolds);
    ASSERT_TRUE(startPinned(middle, runMiddle, inversion, 20, cpu));
    waitUntil(inversion.middleRuns);
    ASSERT_TRUE(startPinned(high, runHigh, inversion, 30, cpu));
    pthread_join(high, nullptr);
    pthread_join(middle, nullptr);
    pthread_join(low, nullptr);
    EXPECT_TRUE(inversion.highGotItWhileMiddleSpun)
        << "the high-priority waiter waited for the middle thread to give up the CPU";
}

}  // namespace
