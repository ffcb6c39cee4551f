// The one translation unit that compiles stb_image: BMP reader only, no failure texts (a
// rejected image is reported as no pixels and nothing else).
#include "gfx/image_decoder.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_STDIO
#include <stb_image.h>

void FreeDecodedPixels::operator()(unsigned char* pixels) const { stbi_image_free(pixels); }

DecodedImage decodeImage(const unsigned char* data, std::size_t size) {
    DecodedImage image;
    if (size > INT_MAX)
        return image;  // the decoder counts bytes in an int; no BMP of ours comes near
    constexpr int rgbaChannels = 4;
    int channelsInFile = 0;
    stbi_set_flip_vertically_on_load(1);
    image.pixels.reset(stbi_load_from_memory(data, static_cast<int>(size), &image.width,
                                             &image.height, &channelsInFile, rgbaChannels));
    if (image.pixels == nullptr) image.width = image.height = 0;
    return image;
}
