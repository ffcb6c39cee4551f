// A mutex with priority inheritance: while a thread of higher priority waits for it, the
// thread that holds it runs at the waiter's priority. A plain mutex lets a thread of middle
// priority preempt a low-priority holder indefinitely while a high-priority waiter waits
// behind it (priority inversion).
//
// Usable with std::lock_guard and std::unique_lock. Made once, never destroyed: the one
// instance lives as long as the process and its audio thread.
#pragma once

#include <pthread.h>

class InheritingMutex {
public:
    InheritingMutex();
    InheritingMutex(const InheritingMutex&) = delete;
    InheritingMutex& operator=(const InheritingMutex&) = delete;

    void lock();
    void unlock();

private:
    pthread_mutex_t handle_;
};
