// Embedded BMP images decoded to 8-bit RGBA, bottom row first: GL puts a texture's first row at
// v = 0, so the picture's top edge is v = 1. The one reader of image bytes; no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Hands the decoder's pixel memory back to it.
struct FreeDecodedPixels {
    void operator()(unsigned char* pixels) const;
};

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    // width x height pixels of 4 bytes, rows bottom first; null when the bytes are not a
    // readable BMP.
    std::unique_ptr<unsigned char[], FreeDecodedPixels> pixels;
};

// `size` is the file's byte count (a larger size reads the same). Prints nothing.
DecodedImage decodeImage(const unsigned char* data, std::size_t size);
