// Which song position the show is handed each frame: the row being heard when the stream says
// what it plays, the player's own position otherwise.
//
// The frame sought: a picture appears about one frame after its position is sampled (it is
// drawn, swapped and then shown; a flash even waits for the next frame's clear), so the frame
// sought is the one that will be played a frame's time from now. The last frame's length
// estimates that time. Frame lengths vary from one frame to the next, so the estimate alone can
// put a frame's target before the previous one's; a row start between the two would then be
// shown, taken back and shown again, and the opening counts every entry into a flash row as a
// new flash. So the frame sought never moves back.
//
// The player's own position runs ahead of the one heard by the stream's buffer and the sink's
// latency. It stands in while the stream cannot say what it plays (before its first timing
// report) or the row sought is no longer noted; the frame where the player's row starts is then
// kept as the least frame sought, so that the show is never handed a row it has already left
// when the heard position takes over again.
#pragma once

#include <cstdint>
#include <optional>

#include "player/row_starts.h"

struct HeardClock {
    double lastFrameTime = -1.0;  // the time of the previous sample; negative before the first
    int64_t lastFrame = 0;        // the least frame the next sample may seek
};

struct SongPosition {
    int32_t orderIndex = 0;
    int32_t row = 0;
    bool operator==(const SongPosition&) const = default;
};

// After a stall the look-ahead is capped, so that the show does not run far ahead of the sound.
constexpr double maxLookAheadSeconds = 0.05;

// The output frame whose row the frame sampled at `time` (seconds) shows, for a stream playing
// `playedFrame` now. Notes the time and the frame in `clock` for the next call.
int64_t seekHeardFrame(HeardClock& clock, double time, int64_t playedFrame);

// The position the frame sampled at `time` is handed: the row of `ring` containing the frame
// seekHeardFrame picks when the stream reports `playedFrame`, else `player`, the player's own
// position. Updates `clock`.
SongPosition chooseShowPosition(HeardClock& clock, double time, std::optional<int64_t> playedFrame,
                                const RowStartRing& ring, SongPosition player);
