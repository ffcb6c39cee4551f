// Which song position the show is handed each picture: the row being heard when the stream says
// what it plays, the player's own position otherwise.
//
// Two kinds of frame meet here: output frames are the stream's stereo sample frames (44100 a
// second, counted from the stream's first), pictures are the frame loop's video frames.
//
// The output frame sought: a picture is seen some time after its position is sampled (it is
// drawn, swapped, and, on a composited desktop, shown at the compositor's next repaint; the
// frame loop measures that time, presentation.h), and stays on the screen for a refresh. The
// opening's flashes take their colour at the next picture's clear: a flash row sampled for one
// picture shows a refresh after that picture. So the row a picture is handed is the one heard
// 1.5 refreshes after the picture is seen (showLookAhead): a flash then shows in the picture
// nearest to its hit, at most half a refresh off, and a change the picture draws itself (the
// main scene's entry) shows half a refresh to 1.5 refreshes early. Look-aheads vary from
// picture to picture, so
// one picture's target could fall before the previous one's; a row start between the two would
// then be shown, taken back and shown again, and the opening counts every entry into a flash
// row as a new flash. So the output frame sought never moves back.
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
    int64_t leastOutputFrame = 0;  // the least output frame the next sample may seek
};

struct SongPosition {
    int32_t orderIndex = 0;
    int32_t row = 0;
    bool operator==(const SongPosition&) const = default;
};

// Refreshes between the moment a picture is seen and the moment whose row it is handed.
constexpr double heardAfterSeenRefreshes = 1.5;

// How far ahead of its sampling a picture seen `seenIn` seconds from now looks for its row, on a
// display refreshing every `refreshPeriod` seconds.
double showLookAhead(double seenIn, double refreshPeriod);

// The output frame whose row a picture looking `lookAhead` seconds ahead shows, for a stream
// playing output frame `playedFrame` now. Notes the output frame in `clock` for the next call.
int64_t seekHeardFrame(HeardClock& clock, double lookAhead, int64_t playedFrame);

// The position a picture looking `lookAhead` seconds ahead is handed: the row of `ring`
// containing the output frame seekHeardFrame picks when the stream reports `playedFrame`, else
// `player`, the player's own position. Updates `clock`.
SongPosition chooseShowPosition(HeardClock& clock, double lookAhead,
                                std::optional<int64_t> playedFrame, const RowStartRing& ring,
                                SongPosition player);
