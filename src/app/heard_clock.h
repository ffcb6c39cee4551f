// Which song position the show is handed each picture: the row being heard when the stream says
// what it plays, the player's own position otherwise.
//
// Two kinds of frame meet here: output frames are the stream's stereo sample frames (44100 a
// second, counted from the stream's first), pictures are the frame loop's video frames.
//
// The output frames sought: a picture is seen some time after its position is sampled (it is
// drawn, swapped, and, on a composited desktop, shown at the compositor's next repaint; the
// frame loop measures that time, presentation.h), and stays on the screen for a refresh. What a
// picture draws itself (the scene it shows, the main scene's entry) follows the row heard half a
// refresh after it is seen, the middle of its time on the screen: such a change is then seen at
// most half a refresh off the moment it is heard. The opening's flashes are different: a clear
// colour chosen now shows only from the next picture's clear, this picture's clear being already
// issued. So each picture is also handed the row heard while the next picture is on the screen,
// a refresh later, and the opening chooses its colour from that one: a flash then shows in the
// picture nearest to its hit too. Look-aheads vary from picture to picture, so one picture's
// target could fall before the previous one's; a row start between the two would then be shown,
// taken back and shown again, and the opening counts every entry into a flash row as a new
// flash. So neither output frame sought ever moves back: each has a clock of its own.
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

// What a picture draws itself can cost more than the pictures its latency was measured on: the
// first picture of the main scene follows the opening's bare clears, and on a software renderer
// it takes most of a refresh to draw. So its own row counts on at least half a refresh from
// sampling to the swap (the middle of what a paced picture may take), which keeps the main
// scene's entry within about half a refresh of its hit on a fast renderer and a slow one alike;
// pictures that take longer to draw have that in their measured latency already. The next
// picture's row decides only the opening's colour, drawn by pictures as cheap as the ones
// measured, so it keeps the measured latency.
constexpr double leastDrawingRefreshes = 0.5;

// The look-aheads of a picture seen `seenIn` seconds from now, of which `drawnIn` pass until its
// swap returns, on a display refreshing every `refreshPeriod` seconds.
ShowLookAheads showLookAheads(double seenIn, double drawnIn, double refreshPeriod);

// The output frame whose row a picture looking `lookAhead` seconds ahead shows, for a stream
// playing output frame `playedFrame` now. Notes the output frame in `clock` for the next call.
int64_t seekHeardFrame(HeardClock& clock, double lookAhead, int64_t playedFrame);

// The position a picture looking `lookAhead` seconds ahead is handed: the row of `ring`
// containing the output frame seekHeardFrame picks when the stream reports `playedFrame`, else
// `player`, the player's own position. Updates `clock`.
SongPosition chooseShowPosition(HeardClock& clock, double lookAhead,
                                std::optional<int64_t> playedFrame, const RowStartRing& ring,
                                SongPosition player);
