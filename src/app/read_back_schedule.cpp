/*
 * Picks which drawn pictures have their colours read and which of those are worth timing. The
 * caller asks readsPicture first, then reports either the colours to notePicture or the gap to
 * notePictureUnread, so lastColours is only compared with the picture directly after it. What is
 * remembered between pictures sits in the caller's ReadBackSchedule.
 */
#include "app/read_back_schedule.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The largest difference of one channel of `a` and `b`.
int colourDistance(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Signed, so that 0x10 against 0x12 gives -2 instead of wrapping.
        const int difference =
            static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        largest = std::max(largest, std::abs(difference));
    }
    return largest;
}

}  // namespace

bool sameColour(uint32_t a, uint32_t b) { return colourDistance(a, b) <= colourTolerance; }

WindowPoint watchedPoint(int index, int32_t width, int32_t height) {
    if (index == 0) return {width / 2, height / 2};
    // Indices 1 to 4 run row by row: 4 gives column 1, row 1, which in 800 x 600 is (600, 450).
    const int32_t column = (index - 1) % 2;
    const int32_t row = (index - 1) / 2;
    return {width * (1 + 2 * column) / 4, height * (1 + 2 * row) / 4};
}

bool readsPicture(const ReadBackSchedule& schedule, const ReadBackStanding& standing, double now) {
    return !standing.delaysKnown || schedule.coloursKnown || now >= schedule.nextPair ||
           standing.timesDamage;
}

PictureVerdict notePicture(ReadBackSchedule& schedule, ReadBackStanding standing,
                           const PointColours& colours, double now) {
    PictureVerdict verdict;
    if (!schedule.firstColours) schedule.firstColours = colours;
    if (standing.timesDamage) {
        for (int i = 0; i < watchedPointCount; ++i) {
            verdict.stopDamage =
                verdict.stopDamage || !sameColour(colours[i], (*schedule.firstColours)[i]);
        }
    }
    // `standing` is a copy: clearing it keeps this picture from being handed over for its damage,
    // and keeps coloursKnown true below, so the next picture is read too.
    if (verdict.stopDamage) {
        standing.timesDamage = false;
        standing.delaysKnown = false;
    }
    const bool compared = schedule.coloursKnown;
    if (compared) {
        int moved = 0;
        for (int i = 0; i < watchedPointCount; ++i) {
            const int distance = colourDistance(colours[i], schedule.lastColours[i]);
            // Strictly greater, so a tie keeps the lower index.
            if (distance > moved) {
                moved = distance;
                verdict.point = i;
            }
        }
        verdict.byColour = moved > colourTolerance;
    }
    verdict.handOver = (verdict.byColour || standing.timesDamage) && standing.idle;
    // Once the first delays are known, a compared picture ends its pair.
    if (compared) schedule.nextPair = now + readBackIntervalSeconds;
    // With delays known and damage stopped, a pair's first picture sets this true and its second
    // false; reading then rests until nextPair.
    schedule.coloursKnown = !compared || !standing.delaysKnown || standing.timesDamage;
    schedule.lastColours = colours;
    return verdict;
}

void notePictureUnread(ReadBackSchedule& schedule) { schedule.coloursKnown = false; }
