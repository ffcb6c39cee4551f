/*
 * Serialises a picture into a complete BMP file in memory. Both encoders work alike: the sizes
 * come first, because the file header states the total and the pixel offset, then the header
 * fields are appended in file order, then the rows from the bottom one up. No field is patched
 * afterwards, so each size computed up front must match the bytes appended later. packOpaque makes
 * pixels in the same bit layout that the colour masks declare.
 */
#include "bmp_write.h"

namespace {

// Low byte first, as BMP is little-endian. Shifting makes the bytes the same whatever the host's
// own byte order; bits above the 16th are dropped.
void putU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

void putFileHeader(std::vector<uint8_t>& out, uint32_t fileSize, uint32_t pixelOffset) {
    out.push_back('B');
    out.push_back('M');
    putU32(out, fileSize);
    putU16(out, 0);  // reserved
    putU16(out, 0);  // reserved
    putU32(out, pixelOffset);
}

// These sizes feed the stored offsets and must equal what is really appended: putFileHeader writes
// 2 + 4 + 2 + 2 + 4 = 14 bytes.
constexpr uint32_t fileHeaderBytes = 14;
constexpr uint32_t v5HeaderBytes = 124;
constexpr uint32_t infoHeaderBytes = 40;
constexpr uint32_t paletteBytes = 2 * 4;
constexpr uint32_t colourPixelsPerMetre = 2835;  // 72 dpi
constexpr uint32_t monoPixelsPerMetre = 11811;   // 300 dpi
constexpr uint32_t bitfieldsCompression = 3;
constexpr uint32_t colourSpaceSrgb = 0x73524742;  // 'sRGB'
constexpr uint32_t intentGraphics = 2;

// Rounds a row up to whole 32-bit words: 64 bits give 8 bytes, 65 give 12.
uint32_t paddedRowBytes(uint32_t bits) { return (bits + 31) / 32 * 4; }

}  // namespace

// Keeps the top five bits of each channel, so 255 becomes 31 and 7 becomes 0. Channels must be 0
// to 255: they are not masked, and 256 would carry into the next field.
uint16_t packOpaque(int red, int green, int blue) {
    return static_cast<uint16_t>(opaqueBit | (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3));
}

std::vector<uint8_t> encodeBitfieldsBmp(const Picture16& picture) {
    const uint32_t width = static_cast<uint32_t>(picture.width);
    const uint32_t height = static_cast<uint32_t>(picture.height);
    const uint32_t rowBytes = paddedRowBytes(width * 16);
    const uint32_t imageBytes = rowBytes * height;
    const uint32_t pixelOffset = fileHeaderBytes + v5HeaderBytes;

    std::vector<uint8_t> out;
    out.reserve(pixelOffset + imageBytes);
    putFileHeader(out, pixelOffset + imageBytes, pixelOffset);

    // The fields from here to the pixel rows must add up to v5HeaderBytes: 40 up to the colour
    // counts, 16 of masks, 4 of colour space, 48 of endpoints and gammas, 16 at the end.
    putU32(out, v5HeaderBytes);
    putU32(out, width);
    putU32(out, height);  // positive: rows bottom-up
    putU16(out, 1);       // planes
    putU16(out, 16);      // bits per pixel
    putU32(out, bitfieldsCompression);
    putU32(out, imageBytes);
    putU32(out, colourPixelsPerMetre);
    putU32(out, colourPixelsPerMetre);
    putU32(out, 0);       // colours used: no palette
    putU32(out, 0);       // colours important
    putU32(out, 0x7C00);  // red mask
    putU32(out, 0x03E0);  // green mask
    putU32(out, 0x001F);  // blue mask
    putU32(out, 0x8000);  // alpha mask
    putU32(out, colourSpaceSrgb);
    for (int i = 0; i < 9; ++i) putU32(out, 0);  // endpoints, unused with sRGB
    for (int i = 0; i < 3; ++i) putU32(out, 0);  // gammas, unused with sRGB
    putU32(out, intentGraphics);
    putU32(out, 0);  // profile data offset
    putU32(out, 0);  // profile size
    putU32(out, 0);  // reserved

    // `row` is unsigned, so it is tested before it is decremented: the body sees height - 1 down
    // to 0.
    for (uint32_t row = height; row-- > 0;) {
        const uint16_t* line = picture.pixels.data() + row * width;
        for (uint32_t x = 0; x < width; ++x) {
            // A transparent pixel carries no colour, so the file says exactly what is shown.
            const uint16_t pixel = (line[x] & opaqueBit) ? line[x] : 0;
            putU16(out, pixel);
        }
        // Only an odd width needs padding: 3 pixels fill 6 bytes of an 8-byte row.
        for (uint32_t pad = width * 2; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> encodeMonochromeBmp(const Picture1& picture) {
    const uint32_t width = static_cast<uint32_t>(picture.width);
    const uint32_t height = static_cast<uint32_t>(picture.height);
    const uint32_t rowBytes = paddedRowBytes(width);
    const uint32_t imageBytes = rowBytes * height;
    const uint32_t pixelOffset = fileHeaderBytes + infoHeaderBytes + paletteBytes;

    std::vector<uint8_t> out;
    out.reserve(pixelOffset + imageBytes);
    putFileHeader(out, pixelOffset + imageBytes, pixelOffset);

    putU32(out, infoHeaderBytes);
    putU32(out, width);
    putU32(out, height);
    putU16(out, 1);  // planes
    putU16(out, 1);  // bits per pixel
    putU32(out, 0);  // no compression
    putU32(out, imageBytes);
    putU32(out, monoPixelsPerMetre);
    putU32(out, monoPixelsPerMetre);
    putU32(out, 2);           // colours used
    putU32(out, 2);           // colours important
    putU32(out, 0x00000000);  // index 0: black (blue, green, red, 0)
    putU32(out, 0x00FFFFFF);  // index 1: white

    for (uint32_t row = height; row-- > 0;) {
        const uint8_t* line = picture.pixels.data() + row * width;
        // Starting from zeros leaves black pixels and padding already right, so only white pixels
        // are set: x = 10 sets 0x20 in byte 1.
        std::vector<uint8_t> bytes(rowBytes, 0);
        for (uint32_t x = 0; x < width; ++x) {
            if (line[x])
                bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));  // leftmost in the top bit
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}
