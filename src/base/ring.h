// A ring of the last N values pushed, oldest first; pushing into a full ring drops its oldest.
// One writer. A slot may be an atomic, for readers on other threads that scan every slot
// (row_starts.h): a value is stored into it with one relaxed store.
#pragma once

#include <atomic>

template <typename T, int N>
struct Ring {
    T slots[N] = {};
    int first = 0;  // the oldest value's slot
    int count = 0;
};

namespace ring_detail {
template <typename T, typename V>
void store(T& slot, const V& value) {
    slot = value;
}
template <typename U, typename V>
void store(std::atomic<U>& slot, const V& value) {
    slot.store(value, std::memory_order_relaxed);
}
}  // namespace ring_detail

template <typename T, int N>
bool ringFull(const Ring<T, N>& ring) {
    return ring.count == N;
}

// The i-th value from the oldest.
template <typename T, int N>
const T& ringAt(const Ring<T, N>& ring, int i) {
    return ring.slots[(ring.first + i) % N];
}

template <typename T, int N>
void dropOldest(Ring<T, N>& ring) {
    ring.first = (ring.first + 1) % N;
    --ring.count;
}

// Forgets every value; the slots keep what they hold.
template <typename T, int N>
void clearRing(Ring<T, N>& ring) {
    ring.first = 0;
    ring.count = 0;
}

template <typename T, int N, typename V>
void pushToRing(Ring<T, N>& ring, const V& value) {
    if (ringFull(ring)) dropOldest(ring);
    ring_detail::store(ring.slots[(ring.first + ring.count) % N], value);
    ++ring.count;
}
