// The per-tick half of the sequencer: effects that act on every tick, the step and mix volume
// of every channel, and the advance of tick, row and song position.
#include "sequencer.h"

namespace {

void runArpeggio(Channel& channel, int32_t tick) {
    const int32_t phase = tick % 3;
    if (phase == 0) {
        channel.period = channel.notePeriod;
        return;
    }
    const int32_t semitones = phase == 1 ? channel.param >> 4 : channel.param & 15;
    const uint32_t product = static_cast<uint32_t>(channel.notePeriod) *
                             static_cast<uint32_t>(semitoneTable[semitones]);
    channel.period = static_cast<int32_t>(product >> 16);
}

void advanceOscillator(Oscillator& oscillator, uint32_t& randomSeed) {
    oscillator.phase = static_cast<uint8_t>(oscillator.phase + oscillator.speed);
    evaluateOscillator(oscillator, randomSeed);
}

void runExtended(Channel& channel, int32_t tick) {
    const int32_t x = channel.param & 15;
    switch (channel.param >> 4) {
        case extendedRetrigger:
            if (tick != 0 && x != 0 && tick % x == 0) {
                channel.position = 0;
                channel.fraction = 0;
            }
            break;
        case extendedNoteCut:
            if (tick >= x) channel.volume = 0;
            break;
        case extendedNoteDelay:
            if (tick == x) {
                channel.position = 0;
                channel.fraction = 0;
                channel.period = channel.notePeriod;
            }
            break;
        default: break;
    }
}

void runEffect(ModulePlayer& player, Channel& channel, int32_t tick) {
    const uint8_t param = channel.param;
    if (channel.effect == effectArpeggio) {
        runArpeggio(channel, tick);
        return;
    }
    if (channel.effect == effectExtended) {
        runExtended(channel, tick);
        return;
    }
    if (tick == 0) return;  // the rest only act after the row's first tick
    switch (channel.effect) {
        case effectPortaUp: channel.period -= param; break;
        case effectPortaDown: channel.period += param; break;
        case effectTonePorta: slideTowardsTarget(channel, param != 0 ? param : channel.portaSpeed); break;
        case effectVibrato: advanceOscillator(channel.vibrato, player.randomSeed); break;
        case effectTonePortaSlide:
            slideVolume(channel, param);
            slideTowardsTarget(channel, channel.portaSpeed);
            break;
        case effectVibratoSlide:
            advanceOscillator(channel.vibrato, player.randomSeed);
            slideVolume(channel, param);
            break;
        case effectTremolo: advanceOscillator(channel.tremolo, player.randomSeed); break;
        case effectVolumeSlide: slideVolume(channel, param); break;
        default: break;
    }
}

// Portamento up may drive the period below 0 and portamento down without end; a period at 0
// has no pitch at all.
int32_t limitPeriod(int32_t period) {
    return period < 0 ? 0 : (period > maxPeriod ? maxPeriod : period);
}

// Step in 16.16 from the period and the vibrato offset; 0 for a period of 0 or a divisor at or
// below 0. A channel with a step of 0 does not move through its sample, and it is mixed at
// volume 0: holding one sample value would only add a constant offset, with a click where it
// starts.
uint32_t stepFor(const ModulePlayer& player, const Channel& channel) {
    if (channel.period == 0) return 0;
    const int32_t divisor = channel.period + (channel.vibrato.value >> 7);
    if (divisor <= 0) return 0;
    return player.pitchConstant / static_cast<uint32_t>(divisor);
}

}  // namespace

void applyTickEffects(ModulePlayer& player) {
    for (int32_t c = 0; c < player.channelCount; ++c) {
        Channel& channel = player.channels[c];
        if (channel.effect != 0 || channel.param != 0) runEffect(player, channel, player.tick);
        channel.period = limitPeriod(channel.period);
        channel.step = stepFor(player, channel);
        channel.mixVolume = channel.step == 0 ? 0 : limitVolume(channel.volume + (channel.tremolo.value >> 6));
    }
}

void advanceTick(ModulePlayer& player) {
    if (player.tick + 1 < player.rowTicks) {
        player.tick += 1;
        return;
    }
    player.tick = 0;
    player.rowTicks = player.speed;  // a pattern delay lasts one row
    if (player.nextOrder >= 0) {
        player.orderIndex.store(player.nextOrder, std::memory_order_relaxed);
        player.row.store(player.nextRow, std::memory_order_relaxed);
        player.nextOrder = -1;
        player.nextRow = 0;
        return;
    }
    const int32_t row = player.row.load(std::memory_order_relaxed);
    if (row + 1 >= rowsPerPattern) {
        player.row.store(0, std::memory_order_relaxed);
        player.orderIndex.store(wrapOrder(player, player.orderIndex.load(std::memory_order_relaxed) + 1),
                                std::memory_order_relaxed);
    } else {
        player.row.store(row + 1, std::memory_order_relaxed);
    }
}

void sequencerTick(ModulePlayer& player) {
    if (player.tick == 0) processRow(player);
    applyTickEffects(player);
    advanceTick(player);
}
