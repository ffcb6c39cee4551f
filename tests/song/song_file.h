// Reading the committed song module and its cells in the tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> readShippedSong() {
    return readFileBytes(std::string(SONG_DIR) + "/song.mod");
}

inline int bigEndianWord(const std::vector<uint8_t>& image, size_t at) {
    return image[at] * 256 + image[at + 1];
}

struct ModuleCell {
    int instrument, period, effect, param;
};

// Cell of channel c in row r of pattern p in a 4-channel module.
inline ModuleCell cellAt(const std::vector<uint8_t>& image, int p, int r, int c) {
    size_t at = 1084 + (static_cast<size_t>(p) * 64 + r) * 16 + static_cast<size_t>(c) * 4;
    return ModuleCell{(image[at] & 0xF0) | (image[at + 2] >> 4),
                      (image[at] & 0x0F) * 256 + image[at + 1], image[at + 2] & 0x0F,
                      image[at + 3]};
}
