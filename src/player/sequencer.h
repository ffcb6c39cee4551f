// The sequencer's steps, which the mixer runs between output frames, and the helpers the row
// step, the tick step and the effects share.
#pragma once

#include "module_player.h"
#include "player_tables.h"

// One tick of the song: row on tick 0, per-tick effects, then the position advance.
void sequencerTick(ModulePlayer& player);
void processRow(ModulePlayer& player);
void applyTickEffects(ModulePlayer& player);
void advanceTick(ModulePlayer& player);

// Sets oscillator.value from waveform, phase and depth; draws on randomSeed for waveform 3.
void evaluateOscillator(Oscillator& oscillator, uint32_t& randomSeed);

inline int32_t limitVolume(int32_t volume) {
    return volume < 0 ? 0 : (volume > maxVolume ? maxVolume : volume);
}

// The song length is 0 to 128; an order at or past it continues at order 0.
inline int32_t wrapOrder(const ModulePlayer& player, int32_t order) {
    return order >= player.songLength ? 0 : order;
}
