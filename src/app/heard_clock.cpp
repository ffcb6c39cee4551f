/*
 * Turns a reported output frame into a row through seekHeardFrame and findRowAt, or falls back to
 * the player's position; both paths only ever raise leastOutputFrame.
 */
#include "app/heard_clock.h"

#include <algorithm>

#include "audio/audio_output.h"

int64_t seekHeardFrame(HeardClock& clock, double time, int64_t playedFrame) {
    // The first sample has no picture length to go by: it seeks the output frame played now.
    const double lookAhead = clock.lastSampleTime < 0.0 ? 0.0
                                                        : std::clamp(time - clock.lastSampleTime,
                                                                     0.0, maxLookAheadSeconds);
    clock.lastSampleTime = time;
    // A 20 ms gap looks about 882 frames ahead; a 200 ms stall is cut to 50 ms, about 2205.
    const int64_t target = playedFrame + static_cast<int64_t>(lookAhead * audioFrameRate);
    clock.leastOutputFrame = std::max(target, clock.leastOutputFrame);
    return clock.leastOutputFrame;
}

SongPosition chooseShowPosition(HeardClock& clock, double time, std::optional<int64_t> playedFrame,
                                const RowStartRing& ring, SongPosition player) {
    SongPosition heard;
    if (playedFrame &&
        findRowAt(ring, seekHeardFrame(clock, time, *playedFrame), heard.orderIndex, heard.row)) {
        return heard;
    }
    // Without a played frame seekHeardFrame has not run, so the time is noted here; the next
    // look-ahead would otherwise span several pictures.
    clock.lastSampleTime = time;
    clock.leastOutputFrame = std::max(clock.leastOutputFrame, latestRowStart(ring));
    return player;
}
