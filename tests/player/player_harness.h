// Loads a test module into a player of its own and reads the song's row starts back.
#pragma once

#include <memory>

#include "module_builder.h"
#include "player/module_player.h"

#include <gtest/gtest.h>

// A player over its image, which stays alive for as long as the player reads it. Each loaded
// module has its own player, so two of them play side by side.
struct LoadedModule {
    std::vector<uint8_t> image;
    std::unique_ptr<ModulePlayer> player;  // null when the module is refused
};

inline LoadedModule loadModule(const TestModule& module) {
    LoadedModule loaded{buildModule(module), std::make_unique<ModulePlayer>()};
    if (!fillModulePlayer(*loaded.player, loaded.image.data(), loaded.image.size())) loaded.player.reset();
    return loaded;
}

struct RowStart {
    int64_t frame;  // index of the output frame that ran tick 0 of the row
    int32_t order;
    int32_t row;
    bool operator==(const RowStart&) const = default;
};

inline void PrintTo(const RowStart& r, std::ostream* os) {
    *os << "{frame " << r.frame << ", order " << r.order << ", row " << r.row << "}";
}

// Renders `frames` frames in calls cut at tick boundaries and notes every row start.
inline std::vector<RowStart> collectRowStarts(ModulePlayer& player, int64_t frames) {
    std::vector<RowStart> starts;
    std::vector<int16_t> buffer(2 * 4096);
    int64_t done = 0;
    while (done < frames) {
        if (player.samplesToTick == 0 && player.tick == 0)
            starts.push_back({done, player.orderIndex.load(), player.row.load()});
        int64_t count = player.samplesToTick == 0 ? 1 : player.samplesToTick;
        count = std::min<int64_t>({count, frames - done, 4096});
        mixFrames(player, buffer.data(), static_cast<int32_t>(count));
        done += count;
    }
    return starts;
}
