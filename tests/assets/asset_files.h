// Shared helpers of the asset tests: the committed files, little-endian fields, and decoding
// through stb_image the way the intro does (4 channels of 8 bits; PNG too, for the icons).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bytes of a file under assets/, e.g. "font/font.bmp"; empty when it cannot be read.
std::vector<uint8_t> readAsset(const std::string& relativePath);
std::string readAssetText(const std::string& relativePath);

uint32_t readU32(const std::vector<uint8_t>& bytes, std::size_t offset);
uint16_t readU16(const std::vector<uint8_t>& bytes, std::size_t offset);

struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;           // channels the file holds, as the decoder reports them
    std::vector<uint8_t> rgba;  // rows top-down, empty when decoding failed

    const uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

DecodedImage decodeImage(const std::vector<uint8_t>& bytes);
