// The row-start ring and the render path that fills it.
#include "player/row_starts.h"

#include <algorithm>

namespace {

// A note packs the frame (47 bits, some 100 years of output), a used bit, the order index
// (0..127) and the row (0..63) into one word, so that it is written and read in one piece.
constexpr uint64_t usedBit = uint64_t{1} << 15;

uint64_t packRowStart(int64_t frame, int32_t orderIndex, int32_t row) {
    return static_cast<uint64_t>(frame) << 16 | usedBit |
           static_cast<uint64_t>(orderIndex & 0x7F) << 8 | static_cast<uint64_t>(row & 0xFF);
}

// A relaxed store: the note is self-contained, with no other data to publish.
void noteRowStart(RowStartRing& ring, int32_t orderIndex, int32_t row) {
    pushToRing(ring.notes, packRowStart(ring.framesRendered, orderIndex, row));
}

}  // namespace

void renderFramesNotingRows(ModulePlayer& player, int16_t* out, int32_t frameCount,
                            RowStartRing& ring) {
    while (frameCount > 0) {
        // With no frames left before the tick, the next frame runs it; on tick 0 that starts
        // the row the position names. One frame is rendered alone so that the tick sets the
        // countdown to the next one (the row may change the tempo).
        int32_t count = frameCount;
        if (player.samplesToTick == 0) {
            if (player.tick == 0) {
                noteRowStart(ring, player.orderIndex.load(std::memory_order_relaxed),
                             player.row.load(std::memory_order_relaxed));
            }
            count = 1;
        } else if (player.samplesToTick < count) {
            count = player.samplesToTick;
        }
        mixFrames(player, out, count);
        out += 2 * static_cast<std::ptrdiff_t>(count);
        frameCount -= count;
        ring.framesRendered += count;
    }
}

bool findRowAt(const RowStartRing& ring, int64_t frame, int32_t& orderIndex, int32_t& row) {
    // Notes are written in the order of their frames and overwrite the oldest, so the latest
    // start at or before `frame` over every slot is the answer as long as the writer is less
    // than a ring's worth of rows (several seconds of song) ahead of the frame asked about.
    uint64_t best = 0;
    for (const std::atomic<uint64_t>& slot : ring.notes.slots) {
        const uint64_t note = slot.load(std::memory_order_relaxed);
        if ((note & usedBit) == 0 || static_cast<int64_t>(note >> 16) > frame) continue;
        if (best == 0 || note >> 16 > best >> 16) best = note;
    }
    if (best == 0) return false;
    orderIndex = static_cast<int32_t>(best >> 8 & 0x7F);
    row = static_cast<int32_t>(best & 0xFF);
    return true;
}

int64_t latestRowStart(const RowStartRing& ring) {
    int64_t latest = -1;
    for (const std::atomic<uint64_t>& slot : ring.notes.slots) {
        const uint64_t note = slot.load(std::memory_order_relaxed);
        if ((note & usedBit) != 0) latest = std::max(latest, static_cast<int64_t>(note >> 16));
    }
    return latest;
}
