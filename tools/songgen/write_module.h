// Assembles a 4-channel "M.K." module image from the parsed song and its synthesised samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song_source.h"

// Fills image with the whole module. Slots without a recipe are empty (length 0). Returns false
// with a message when the song and the samples do not fit the layout.
bool writeModule(const SongSource& song, const std::vector<SampleRecipe>& recipes,
                 std::vector<uint8_t>* image, std::string* error);
