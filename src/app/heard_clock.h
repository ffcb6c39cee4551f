// Which song position the show is handed each picture: the row being heard when the stream says
// what it plays, the player's own position otherwise.
//
// Two kinds of frame meet here: output frames are the stream's stereo sample frames (44100 a
// second, counted from the stream's first), pictures are the frame loop's video frames.
//
// The output frame sought: a picture appears about one picture after its position is sampled
// (it is drawn, swapped and then shown; a flash even waits for the next picture's clear), so the
// output frame sought is the one that will be played a picture's time from now. The last
// picture's length estimates that time. Picture lengths vary, so the estimate alone can put a
// picture's target before the previous one's; a row start between the two would then be shown,
// taken back and shown again, and the opening counts every entry into a flash row as a new
// flash. So the output frame sought never moves back.
//
// The player's own position runs ahead of the one heard by the stream's buffer and the sink's
// latency. It stands in while the stream cannot say what it plays (before its first timing
// report) or the row sought is no longer noted; the output frame where the player's row starts
// is then kept as the least one sought, so that the show is never handed a row it has already left
// when the heard position takes over again.
#pragma once

#include <cstdint>
#include <optional>

#include "player/row_starts.h"

struct HeardClock {
    double lastSampleTime = -1.0;  // the previous picture's sample time; negative before the first
    int64_t leastOutputFrame = 0;  // the least output frame the next sample may seek
};

struct SongPosition {
    int32_t orderIndex = 0;
    int32_t row = 0;
    bool operator==(const SongPosition&) const = default;
};

// After a stall the look-ahead is capped, so that the show does not run far ahead of the sound.
constexpr double maxLookAheadSeconds = 0.05;

// The output frame whose row the picture sampled at `time` (seconds) shows, for a stream
// playing output frame `playedFrame` now. Notes the time and the output frame in `clock` for
// the next call.
int64_t seekHeardFrame(HeardClock& clock, double time, int64_t playedFrame);

// The position the picture sampled at `time` is handed: the row of `ring` containing the output
// frame seekHeardFrame picks when the stream reports `playedFrame`, else `player`, the player's own
// position. Updates `clock`.
SongPosition chooseShowPosition(HeardClock& clock, double time, std::optional<int64_t> playedFrame,
                                const RowStartRing& ring, SongPosition player);
