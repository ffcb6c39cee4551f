#include "audio/inheriting_mutex.h"

InheritingMutex::InheritingMutex() : handle_{} {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Linux supports the protocol; should a system refuse it, a plain mutex still serialises.
    if (pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) != 0 ||
        pthread_mutex_init(&handle_, &attributes) != 0) {
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init(&handle_, &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
}

void InheritingMutex::lock() { pthread_mutex_lock(&handle_); }

void InheritingMutex::unlock() { pthread_mutex_unlock(&handle_); }
