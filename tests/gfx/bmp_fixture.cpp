#include "bmp_fixture.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putFileHeader(std::vector<uint8_t>& out, uint32_t fileSize, uint32_t pixelOffset) {
    out.push_back('B');
    out.push_back('M');
    put32(out, fileSize);
    put32(out, 0);
    put32(out, pixelOffset);
}

}  // namespace

std::vector<uint8_t> makeBitfieldBmp(int32_t width, int32_t height,
                                     const std::function<uint16_t(int32_t x, int32_t y)>& pixel) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 2 + 3) / 4 * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t pixelOffset = 14 + 124;
    std::vector<uint8_t> out;
    putFileHeader(out, pixelOffset + imageBytes, pixelOffset);
    put32(out, 124);  // version 5 information header
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));  // positive: bottom row first
    put16(out, 1);
    put16(out, 16);
    put32(out, 3);  // bit fields
    put32(out, imageBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0x7C00);
    put32(out, 0x03E0);
    put32(out, 0x001F);
    put32(out, 0x8000);
    put32(out, 0x73524742);  // 'sRGB'
    for (int i = 0; i < 9 + 3; ++i) put32(out, 0);  // end points, gamma
    put32(out, 2);  // rendering intent
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) put16(out, pixel(x, y));
        for (uint32_t pad = static_cast<uint32_t>(width) * 2; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> makeMonochromeBmp(int32_t width, int32_t height,
                                       const std::function<bool(int32_t x, int32_t y)>& white) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 31) / 32 * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t pixelOffset = 14 + 40 + 8;
    std::vector<uint8_t> out;
    putFileHeader(out, pixelOffset + imageBytes, pixelOffset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, 1);
    put32(out, 0);
    put32(out, imageBytes);
    put32(out, 11811);
    put32(out, 11811);
    put32(out, 2);
    put32(out, 2);
    put32(out, 0x00000000);  // index 0: black
    put32(out, 0x00FFFFFF);  // index 1: white
    for (int32_t y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int32_t x = 0; x < width; ++x) {
            if (white(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool fixtureGlyphPixel(int32_t code, int32_t x, int32_t y) {
    switch (code) {
        case 'A':  // a marker in the top-left corner and a bar in the lower middle
            return (x == 0 && y == 0) || (x >= 3 && x <= 6 && y >= 8 && y <= 13);
        case 'B':  // a top bar and a marker in the bottom-right corner
            return (y <= 1 && x >= 1 && x <= 8) || (x == 9 && y == 15);
        default:
            return false;
    }
}

std::vector<uint8_t> makeFixtureFont() {
    return makeBitfieldBmp(320, 64, [](int32_t x, int32_t y) {
        const int32_t code = (y / 16) * 32 + x / 10;
        return fixtureGlyphPixel(code, x % 10, y % 16) ? opaqueWhite1555 : transparent1555;
    });
}
