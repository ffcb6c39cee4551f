// Helpers shared by the row and tick halves of the sequencer.
#pragma once

#include "module_player.h"
#include "player_tables.h"

// Effect numbers of a pattern cell.
enum : uint8_t {
    effectArpeggio = 0x0,
    effectPortaUp = 0x1,
    effectPortaDown = 0x2,
    effectTonePorta = 0x3,
    effectVibrato = 0x4,
    effectTonePortaSlide = 0x5,
    effectVibratoSlide = 0x6,
    effectTremolo = 0x7,
    effectSampleOffset = 0x9,
    effectVolumeSlide = 0xA,
    effectPositionJump = 0xB,
    effectSetVolume = 0xC,
    effectPatternBreak = 0xD,
    effectExtended = 0xE,
    effectSpeed = 0xF,
};

// Sub-effects of effect E (the parameter's high nibble).
enum : uint8_t {
    extendedFinePortaUp = 0x1,
    extendedFinePortaDown = 0x2,
    extendedVibratoWave = 0x4,
    extendedFinetune = 0x5,
    extendedPatternLoop = 0x6,
    extendedTremoloWave = 0x7,
    extendedRetrigger = 0x9,
    extendedFineVolumeUp = 0xA,
    extendedFineVolumeDown = 0xB,
    extendedNoteCut = 0xC,
    extendedNoteDelay = 0xD,
    extendedPatternDelay = 0xE,
};

inline int32_t limitVolume(int32_t volume) {
    return volume < 0 ? 0 : (volume > maxVolume ? maxVolume : volume);
}

// Up by the high nibble when there is one (the low nibble is then ignored), else down.
inline void slideVolume(Channel& channel, uint8_t param) {
    if (param > 15) {
        const int32_t raised = channel.volume + (param >> 4);
        channel.volume = static_cast<int16_t>(raised > maxVolume ? maxVolume : raised);
    } else {
        const int32_t lowered = channel.volume - param;
        channel.volume = static_cast<int16_t>(lowered < 0 ? 0 : lowered);
    }
}

// Moves the period towards the target by `speed`, stopping exactly on it.
inline void slideTowardsTarget(Channel& channel, int32_t speed) {
    if (channel.portaTarget > channel.period) {
        channel.period += speed;
        if (channel.period > channel.portaTarget) channel.period = channel.portaTarget;
    } else if (channel.portaTarget < channel.period) {
        channel.period -= speed;
        if (channel.period < channel.portaTarget) channel.period = channel.portaTarget;
    }
}

// The song length is 0 to 128; an order at or past it continues at order 0.
inline int32_t wrapOrder(const ModulePlayer& player, int32_t order) {
    return order >= player.songLength ? 0 : order;
}
