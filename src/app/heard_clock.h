// Which output frame the show should present the row of, given the frame the stream plays now.
//
// A picture appears about one frame after its position is sampled (it is drawn, swapped and
// then shown; a flash even waits for the next frame's clear), so the frame sought is the one
// that will be played a frame's time from now. The last frame's length estimates that time.
// Frame lengths vary from one frame to the next, so the estimate alone can put a frame's
// target before the previous one's; a row start between the two would then be shown, taken
// back and shown again, and the opening counts every entry into a flash row as a new flash.
// So the frame sought never moves back.
#pragma once

#include <cstdint>

struct HeardClock {
    double lastFrameTime = -1.0;  // the time of the previous sample; negative before the first
    int64_t lastFrame = 0;       // the previous frame sought; targets never fall below it
};

// After a stall the look-ahead is capped, so that the show does not run far ahead of the sound.
constexpr double maxLookAheadSeconds = 0.05;

// The output frame whose row the frame sampled at `time` shows, for a stream playing
// `playedFrame` now. Notes the time and the frame in `clock` for the next call.
int64_t seekHeardFrame(HeardClock& clock, double time, int64_t playedFrame);
