// Loads a test module into a player of its own and reads the song's row starts back as the
// render path notes them.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "module_builder.h"
#include "player/module_player.h"
#include "player/row_starts.h"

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

// The shortest tick, at tempo 255 (44100 x 125 / 255 / 50 frames): no row lasts less.
constexpr int32_t shortestTickFrames = 432;

// Renders `frames` frames through the render path that notes row starts, and reads every note
// back from its ring. A call of one shortest tick holds at most one row start, so the newest
// note after each call is the only one it can have added.
inline std::vector<RowStart> collectRowStarts(ModulePlayer& player, int64_t frames) {
    auto ring = std::make_unique<RowStartRing>();  // zeroed: no notes
    std::vector<RowStart> starts;
    std::vector<int16_t> buffer(2 * shortestTickFrames);
    for (int64_t done = 0; done < frames; done += shortestTickFrames) {
        const auto count =
            static_cast<int32_t>(std::min<int64_t>(shortestTickFrames, frames - done));
        renderFramesNotingRows(player, buffer.data(), count, *ring);
        const int64_t latest = latestRowStart(*ring);
        if (latest < done) continue;
        RowStart start{latest, -1, -1};
        EXPECT_TRUE(findRowAt(*ring, latest, start.order, start.row));
        starts.push_back(start);
    }
    return starts;
}
