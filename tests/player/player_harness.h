// Loads a test module into a player of its own and reads the song's row starts back as the
// render path notes them.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "module_builder.h"
#include "player/module_player.h"
#include "player/sequencer.h"
#include "player/row_starts.h"
#include "row_listing.h"

#include <gtest/gtest.h>

// A player over its image, which stays alive for as long as the player reads it. Each loaded
// module has its own player, so two of them play side by side.
struct LoadedModule {
    std::vector<uint8_t> image;
    std::unique_ptr<ModulePlayer> player;  // null when the module is refused
};

inline LoadedModule loadModule(const TestModule& module) {
    LoadedModule loaded{buildModule(module), std::make_unique<ModulePlayer>()};
    if (!fillModulePlayer(*loaded.player, loaded.image.data(), loaded.image.size()))
        loaded.player.reset();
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

// Renders `frames` frames through the render path that notes row starts, and lists every row
// start it notes.
inline std::vector<RowStart> collectRowStarts(ModulePlayer& player, int64_t frames) {
    auto ring = std::make_unique<RowStartRing>();  // zeroed: no notes
    std::vector<RowStart> starts;
    constexpr int32_t callFrames = 4096;
    std::vector<int16_t> buffer(2 * callFrames);
    for (int64_t done = 0; done < frames; done += callFrames) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(callFrames, frames - done));
        renderFramesListingRows(player, buffer.data(), count, *ring,
                                [&](int64_t frame, int32_t order, int32_t row) {
                                    starts.push_back({frame, order, row});
                                });
    }
    return starts;
}
