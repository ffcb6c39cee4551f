#include "app/heard_clock.h"

#include <algorithm>

#include "audio/audio_output.h"

int64_t seekHeardFrame(HeardClock& clock, double time, int64_t playedFrame) {
    // The first sample has no frame length to go by: it seeks the frame played now.
    const double lookAhead = clock.lastFrameTime < 0.0
                                 ? 0.0
                                 : std::clamp(time - clock.lastFrameTime, 0.0, maxLookAheadSeconds);
    clock.lastFrameTime = time;
    const int64_t target = playedFrame + static_cast<int64_t>(lookAhead * audioFrameRate);
    clock.lastFrame = std::max(target, clock.lastFrame);
    return clock.lastFrame;
}

SongPosition chooseShowPosition(HeardClock& clock, double time, std::optional<int64_t> playedFrame,
                                const RowStartRing& ring, SongPosition player) {
    SongPosition heard;
    if (playedFrame &&
        findRowAt(ring, seekHeardFrame(clock, time, *playedFrame), heard.orderIndex, heard.row)) {
        return heard;
    }
    clock.lastFrameTime = time;
    clock.lastFrame = std::max(clock.lastFrame, latestRowStart(ring));
    return player;
}
