// Every row start of an offline rendering, not only the last ring's worth: modrender's
// --positions, and the tests that list row starts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/row_starts.h"

// Output frames of the shortest tick, at the fastest tempo (255), rounded down as the player
// rounds it: 44100 x 125 / 255 / 50. No row lasts less, so a call of renderFramesNotingRows no
// longer than this starts at most one row.
constexpr int32_t shortestTickFrames = 44100 * 125 / 255 / 50;

// Offline, where every row start is wanted and not only the last ring's worth (modrender's
// --positions): renders like renderFramesNotingRows, in calls that each start at most one row,
// and hands every row start, in order, to onRowStart(frame, orderIndex, row) as it is noted.
// `ring` carries the output frame count from one call to the next.
template <typename OnRowStart>
void renderFramesListingRows(ModulePlayer& player, int16_t* out, int32_t frameCount,
                             RowStartRing& ring, OnRowStart onRowStart) {
    while (frameCount > 0) {
        const int32_t count = frameCount < shortestTickFrames ? frameCount : shortestTickFrames;
        const int64_t callStart = ring.framesRendered;
        renderFramesNotingRows(player, out, count, ring);
        const int64_t rowStart = latestRowStart(ring);
        int32_t orderIndex = 0;
        int32_t row = 0;
        if (rowStart >= callStart && findRowAt(ring, rowStart, orderIndex, row))
            onRowStart(rowStart, orderIndex, row);
        out += 2 * static_cast<std::ptrdiff_t>(count);
        frameCount -= count;
    }
}
