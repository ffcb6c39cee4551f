/*
 * Turns the output frame being played into the row a picture is handed, with clocks that only move
 * forward, and falls back on the player's own position when no row is found.
 */
#include "app/heard_clock.h"

#include <algorithm>

#include "audio/audio_output.h"

ShowLookAheads showLookAheads(double seenIn, double refreshPeriod) {
    const double heardAfterSeen = heardAfterSeenRefreshes * refreshPeriod;
    return {seenIn + heardAfterSeen, seenIn + heardAfterSeen + refreshPeriod};
}

int64_t seekHeardFrame(HeardClock& clock, double lookAhead, int64_t playedFrame) {
    // At 44100 frames a second, 0.02 seconds ahead of frame 44100 is 44982. If the next target is
    // 44900, 44982 is sought again.
    const int64_t target = playedFrame + static_cast<int64_t>(lookAhead * audioFrameRate);
    clock.leastOutputFrame = std::max(target, clock.leastOutputFrame);
    return clock.leastOutputFrame;
}

SongPosition chooseShowPosition(HeardClock& clock, double lookAhead,
                                std::optional<int64_t> playedFrame, const RowStartRing& ring,
                                SongPosition player) {
    SongPosition heard;
    if (playedFrame && findRowAt(ring, seekHeardFrame(clock, lookAhead, *playedFrame),
                                 heard.orderIndex, heard.row)) {
        return heard;
    }
    // If findRowAt failed, seekHeardFrame has already moved the clock; the maximum keeps an older
    // row start from lowering it.
    clock.leastOutputFrame = std::max(clock.leastOutputFrame, latestRowStart(ring));
    return player;
}
