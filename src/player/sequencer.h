// Helpers shared by the row step, the tick step and the effects.
#pragma once

#include "module_player.h"
#include "player_tables.h"

inline int32_t limitVolume(int32_t volume) {
    return volume < 0 ? 0 : (volume > maxVolume ? maxVolume : volume);
}

// The song length is 0 to 128; an order at or past it continues at order 0.
inline int32_t wrapOrder(const ModulePlayer& player, int32_t order) {
    return order >= player.songLength ? 0 : order;
}
