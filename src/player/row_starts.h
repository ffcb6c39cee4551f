// Where in the output each row of the song starts, for a reader on another thread.
//
// The audio thread renders the song some way ahead of what the listener hears. To show the row
// being heard, the renderer notes, for each row it starts, the output frame at which the row's
// first tick runs; the frame loop later asks which row contains the frame being played now.
// One writer (whoever renders) and any number of readers; no lock and no allocation. Each note
// is one 64-bit atomic word, so a reader never sees half of one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/ring.h"
#include "player/module_player.h"

// A row lasts at least one tick (882 frames at the song's tempo, 20 ms), and the stream holds
// about 100 ms: the row being heard is always among the last few notes.
constexpr int rowStartCapacity = 64;

struct RowStartRing {
    Ring<std::atomic<uint64_t>, rowStartCapacity> notes;  // packed row starts; 0 = unused
    int64_t framesRendered = 0;                           // writer only: output frames so far
};

// Mixes frameCount frames of `player` into out like mixFrames, and notes each row that starts
// in them. The call is cut where a tick is due, which leaves the
// frames bit for bit as one call would render them.
void renderFramesNotingRows(ModulePlayer& player, int16_t* out, int32_t frameCount,
                            RowStartRing& ring);

// The row containing output frame `frame`: the latest noted row start at or before it. False
// when no such note is held (nothing rendered yet, or the frame lies before the oldest note).
bool findRowAt(const RowStartRing& ring, int64_t frame, int32_t& orderIndex, int32_t& row);

// The frame of the newest noted row start, the row the player stands on; -1 when nothing has
// been noted yet.
int64_t latestRowStart(const RowStartRing& ring);
