// Which song position the show is handed each picture: the row being heard when the stream says
// what it plays, the player's own position until then. Output frames are the stream's (44100 a
// second, from its first); pictures are the frame loop's.
//
// A picture is seen some time after sampling (presentation.h measures it) and stays up for a
// refresh. What it draws itself follows the row heard half a refresh after it is seen, the middle
// of its time on the screen. A clear colour chosen now shows only from the next picture's clear,
// so the opening's flashes follow the row heard while the next picture is up. Look-aheads vary,
// so each sought frame has a clock that never moves back: a row shown, taken back and shown again
// would flash twice. While the player's own position stands in, the frame where its row started
// is kept as the least one sought, so the show never goes back to a row it has left.
#pragma once

#include <cstdint>
#include <optional>

#include "player/row_starts.h"

struct HeardClock {
    int64_t leastOutputFrame = 0;  // the least output frame the next sample may seek
};

struct SongPosition {
    int32_t orderIndex = 0;
    int32_t row = 0;
    bool operator==(const SongPosition&) const = default;
};

// Refreshes between the moment a picture is seen and the moment whose row it is handed for what
// it draws itself: the middle of its time on the screen.
constexpr double heardAfterSeenRefreshes = 0.5;

// How far ahead of its sampling a picture looks for its rows: `picture`, the row heard while it
// is on the screen; `nextPicture`, the row heard while the next picture is on the screen, which
// decides a clear colour that shows from the next picture on.
struct ShowLookAheads {
    double picture = 0.0;
    double nextPicture = 0.0;
};

// The look-aheads of a picture seen `seenIn` seconds from now, on a display refreshing every
// `refreshPeriod` seconds.
ShowLookAheads showLookAheads(double seenIn, double refreshPeriod);

// The output frame whose row a picture looking `lookAhead` seconds ahead shows, for a stream
// playing output frame `playedFrame` now. Notes the output frame in `clock` for the next call.
int64_t seekHeardFrame(HeardClock& clock, double lookAhead, int64_t playedFrame);

// The position a picture looking `lookAhead` seconds ahead is handed: the row of `ring`
// containing the output frame seekHeardFrame picks when the stream reports `playedFrame`, else
// `player`, the player's own position. Updates `clock`.
SongPosition chooseShowPosition(HeardClock& clock, double lookAhead,
                                std::optional<int64_t> playedFrame, const RowStartRing& ring,
                                SongPosition player);
