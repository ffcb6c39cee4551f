// The one translation unit that compiles stb_image_write (PNG only).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "png_write.h"

namespace {

// The top three bits refill the low end: 16 gives 128 | 4 = 132, and 0 stays 0.
uint8_t widen(int fiveBits) { return static_cast<uint8_t>(fiveBits << 3 | fiveBits >> 2); }

// Callback for stb_image_write; `context` is the vector encodePng passes in, and adding at its end
// keeps successive chunks in order.
void append(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> encodePng(const Picture16& picture, int scale) {
    const int width = picture.width * scale;
    const int height = picture.height * scale;
    // The cast comes first so the whole product is computed in size_t, not int.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division repeats source pixels: at scale 3, output columns 3 to 5 all read
            // column 1.
            const uint16_t p =
                picture.pixels[static_cast<std::size_t>(y / scale) * picture.width + x / scale];
            uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Shifts bind tighter than &, so the mask drops the alpha bit left above red.
            out[0] = widen(p >> 10 & 31);
            out[1] = widen(p >> 5 & 31);
            out[2] = widen(p & 31);
            out[3] = (p & opaqueBit) ? 255 : 0;
        }
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4);
    return png;
}
