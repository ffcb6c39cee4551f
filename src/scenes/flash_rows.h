// The rows of the song's first order on which the opening's clear colour changes: the song's
// hits (assets/song/song.txt). A header of its own, with no dependency, because the sync tools
// judge the flashes against these same rows.
#pragma once

#include <array>

constexpr std::array openingFlashRows{56, 58, 60, 62};
