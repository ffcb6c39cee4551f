// Which pictures the frame loop reads the centre of, and which of them it hands to the read-back
// (screen_read_back.h), from the centres it read before. Plain values in, plain values out; the
// frame loop (frame_pacer.cpp) asks before each picture is read and tells what it read.
//
// A picture is watched for by its colour only when its centre differs from the last picture's
// by more than a compositor's rounding: the screen, still showing the last picture, would match
// any other at once. The opening is black until its first hit: its pictures are timed by their
// damage, which may tell a refresh short (screen_read_back.h), so at the first change of the
// centre damage stops and the delays it told are dropped.
#pragma once

#include <cstdint>
#include <optional>

// A compositor may round a colour on its way to the screen: colours this close are one colour
// there, and a picture whose centre is this close to the last one's cannot be seen arriving.
constexpr int colourTolerance = 2;
bool sameColour(uint32_t a, uint32_t b);

// Once the read-back has told a few delays, two pictures in a row are read once a second, the
// second handed over if its centre moved: reading a pixel of a picture waits for its drawing,
// which a hardware driver would otherwise overlap with the next picture.
constexpr double readBackIntervalSeconds = 1.0;

// The centres read so far (colours 0xRRGGBB).
struct ReadBackSchedule {
    double nextPair = 0.0;     // when two pictures are read again
    bool colourKnown = false;  // the last picture's centre was read: lastColour
    uint32_t lastColour = 0;
    std::optional<uint32_t> firstColour;  // the first centre read
};

// Where the read-back stands when a picture has been drawn.
struct ReadBackStanding {
    bool delaysKnown = false;  // it has told the first few delays
    bool timesDamage = false;  // it still times pictures by their damage
    bool idle = true;          // no picture is pending
};

// What becomes of a picture whose centre was read.
struct CentreVerdict {
    bool handOver = false;    // it goes to the read-back,
    bool byColour = false;    // to be watched for by its colour, else by its damage
    bool stopDamage = false;  // the centre has left the first colour: damage stops, and the
                              // delays it told are dropped
};

// Whether the centre of the picture drawn at `now` is read: every picture while damage times
// them and until the first few delays are known; then two pictures once a second, the first
// giving the colour the second is compared with.
bool readsCentre(const ReadBackSchedule& schedule, const ReadBackStanding& standing, double now);

// Notes the centre `colour` of the picture drawn at `now`, and says what becomes of it.
CentreVerdict noteCentre(ReadBackSchedule& schedule, ReadBackStanding standing, uint32_t colour,
                         double now);

// Notes a picture whose centre was not read: the next one has nothing to be compared with.
void noteCentreUnread(ReadBackSchedule& schedule);
