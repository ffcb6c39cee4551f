/*
 * Loads test assets into memory, reads little-endian fields from their bytes and decodes pictures
 * to RGBA; failures show as empty results, except field reads past the end, which throw.
 */
#include "asset_files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>

#include <fstream>
#include <iterator>

std::vector<uint8_t> readAsset(const std::string& relativePath) {
    std::ifstream in(std::string(ASSET_DIR) + "/" + relativePath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

std::string readAssetText(const std::string& relativePath) {
    const std::vector<uint8_t> bytes = readAsset(relativePath);
    return std::string(bytes.begin(), bytes.end());
}

uint16_t readU16(const std::vector<uint8_t>& bytes, std::size_t offset) {
    // Bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

uint32_t readU32(const std::vector<uint8_t>& bytes, std::size_t offset) {
    // The cast comes before the shift because a promoted uint16_t is a signed int, which a high
    // half of 0x8000 or more would overflow.
    return readU16(bytes, offset) | static_cast<uint32_t>(readU16(bytes, offset + 2)) << 16;
}

DecodedImage decodeImage(const std::vector<uint8_t>& bytes) {
    DecodedImage image;
    stbi_set_flip_vertically_on_load(0);
    // The final 4 forces four bytes per pixel, while `channels` still receives the file's own
    // count.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                  &image.width, &image.height, &image.channels, 4);
    if (pixels) {
        image.rgba.assign(pixels,
                          pixels + static_cast<std::size_t>(image.width) * image.height * 4);
        stbi_image_free(pixels);
    }
    return image;
}
