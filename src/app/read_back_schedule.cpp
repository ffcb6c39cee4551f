#include "app/read_back_schedule.h"

#include <cstdlib>

bool sameColour(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference =
            static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (std::abs(difference) > colourTolerance) return false;
    }
    return true;
}

bool readsCentre(const ReadBackSchedule& schedule, const ReadBackStanding& standing, double now) {
    return !standing.delaysKnown || schedule.colourKnown || now >= schedule.nextPair ||
           standing.timesDamage;
}

CentreVerdict noteCentre(ReadBackSchedule& schedule, ReadBackStanding standing, uint32_t colour,
                         double now) {
    CentreVerdict verdict;
    if (!schedule.firstColour) schedule.firstColour = colour;
    if (standing.timesDamage && !sameColour(colour, *schedule.firstColour)) {
        verdict.stopDamage = true;
        standing.timesDamage = false;
        standing.delaysKnown = false;
    }
    const bool compared = schedule.colourKnown;
    verdict.byColour = compared && !sameColour(colour, schedule.lastColour);
    verdict.handOver = (verdict.byColour || standing.timesDamage) && standing.idle;
    // Once the first delays are known, a compared picture ends its pair.
    if (compared) schedule.nextPair = now + readBackIntervalSeconds;
    schedule.colourKnown = !compared || !standing.delaysKnown || standing.timesDamage;
    schedule.lastColour = colour;
    return verdict;
}

void noteCentreUnread(ReadBackSchedule& schedule) { schedule.colourKnown = false; }
