// Every tick of a row: the every-tick half of each channel's effect (effects.cpp), the step and
// mix volume of every channel, then the advance of tick, row and song position.
#include "effects.h"
#include "sequencer.h"

namespace {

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
        if (channel.effect != 0 || channel.param != 0)
            rulesFor(channel.effect, channel.param).run(player, channel, player.tick);
        channel.period = limitPeriod(channel.period);
        channel.step = stepFor(player, channel);
        channel.mixVolume =
            channel.step == 0 ? 0 : limitVolume(channel.volume + (channel.tremolo.value >> 6));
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
        player.orderIndex.store(
            wrapOrder(player, player.orderIndex.load(std::memory_order_relaxed) + 1),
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
