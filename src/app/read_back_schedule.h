// Which pictures the frame loop reads back and which of them it hands to the read-back
// (screen_read_back.h), from the colours it read before. Plain values in, plain values out; the
// frame loop (frame_pacer.cpp) asks before each picture is read and tells what it read.
//
// A few points of each picture are read. A picture is watched for at the point that moved most,
// and only when that point differs from the last picture's by more than a compositor's
// rounding: the screen, still showing the last picture, would match any other at once. The
// main scene's centre may not move for seconds, while its sky and floor move at one quarter or
// another in nearly every picture. The opening is black until its first hit: its pictures are
// timed by their damage, which may tell a refresh short (screen_read_back.h), so at the first
// change of a point damage stops and the delays it told are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

// A compositor may round a colour on its way to the screen: colours this close are one colour
// there, and a picture whose point is this close to the last one's cannot be seen arriving.
constexpr int colourTolerance = 2;
bool sameColour(uint32_t a, uint32_t b);

// Once the read-back has told a few delays, two pictures in a row are read once a second, the
// second handed over if a point moved: reading a picture's pixels waits for its drawing, which a
// hardware driver would otherwise overlap with the next picture.
constexpr double readBackIntervalSeconds = 1.0;

// The points read: the centre, then the middles of the four quarters.
constexpr int watchedPointCount = 5;
using PointColours = std::array<uint32_t, watchedPointCount>;  // 0xRRGGBB each

// A point of the window, from its top left.
struct WindowPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Point `index` of a window of `width` x `height`.
WindowPoint watchedPoint(int index, int32_t width, int32_t height);

// The colours read so far.
struct ReadBackSchedule {
    double nextPair = 0.0;      // when two pictures are read again
    bool coloursKnown = false;  // the last picture was read: lastColours
    PointColours lastColours = {};
    std::optional<PointColours> firstColours;  // the first picture read
};

// Where the read-back stands when a picture has been drawn.
struct ReadBackStanding {
    bool delaysKnown = false;  // it has told the first few delays
    bool timesDamage = false;  // it still times pictures by their damage
    bool idle = true;          // no picture is pending
};

// What becomes of a picture that was read.
struct PictureVerdict {
    bool handOver = false;    // it goes to the read-back,
    bool byColour = false;    // to be watched for by its colour at `point`, else by its damage
    int point = 0;            // the point that moved most
    bool stopDamage = false;  // a point has left its first colour: damage stops, and the delays
                              // it told are dropped
};

// Whether the picture drawn at `now` is read: every picture while damage times them and until
// the first few delays are known; then two pictures once a second, the first giving the colours
// the second is compared with.
bool readsPicture(const ReadBackSchedule& schedule, const ReadBackStanding& standing, double now);

// Notes the `colours` of the picture drawn at `now`, and says what becomes of it.
PictureVerdict notePicture(ReadBackSchedule& schedule, ReadBackStanding standing,
                           const PointColours& colours, double now);

// Notes a picture that was not read: the next one has nothing to be compared with.
void notePictureUnread(ReadBackSchedule& schedule);
