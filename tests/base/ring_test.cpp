// The ring of recent values: oldest first, the oldest dropped for a new value when it is full,
// through the wrap of its slots.
#include "base/ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

template <typename T, int N>
std::vector<int> held(const Ring<T, N>& ring) {
    std::vector<int> values;
    for (int i = 0; i < ring.count; ++i) values.push_back(ringAt(ring, i));
    return values;
}

TEST(Ring, KeepsTheLastValuesOldestFirstAcrossItsWrap) {
    Ring<int, 4> ring;
    EXPECT_EQ(held(ring), std::vector<int>{});
    for (int value = 1; value <= 3; ++value) pushToRing(ring, value);
    EXPECT_EQ(held(ring), (std::vector<int>{1, 2, 3}));
    for (int value = 4; value <= 9; ++value) pushToRing(ring, value);  // full: drops the oldest
    EXPECT_EQ(held(ring), (std::vector<int>{6, 7, 8, 9}));
    dropOldest(ring);
    pushToRing(ring, 10);
    EXPECT_EQ(held(ring), (std::vector<int>{7, 8, 9, 10}));
    clearRing(ring);
    pushToRing(ring, 11);
    EXPECT_EQ(held(ring), std::vector<int>{11});
}

// Atomic slots, as a reader on another thread scans them: every slot holds one of the last
// values pushed.
TEST(Ring, StoresIntoAtomicSlots) {
    Ring<std::atomic<int>, 3> ring;
    for (int value = 1; value <= 5; ++value) pushToRing(ring, value);
    std::vector<int> slots;
    for (const std::atomic<int>& slot : ring.slots) slots.push_back(slot.load());
    EXPECT_EQ(slots, (std::vector<int>{4, 5, 3}));
    EXPECT_EQ(ring.count, 3);
}

}  // namespace
