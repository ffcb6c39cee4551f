// The one translation unit that compiles stb_image_write, and a private, PNG-only stb_image
// (static, so it does not meet the program's BMP-only reader at link time).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "png_file.h"

bool writePng(const std::string& path, const RgbaPicture& picture) {
    stbi_flip_vertically_on_write(0);
    return stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                          picture.width * 4) != 0;
}

RgbaPicture readPng(const std::string& path) {
    RgbaPicture picture;
    int channels = 0;
    stbi_set_flip_vertically_on_load(0);
    unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (pixels == nullptr) return RgbaPicture{};
    picture.rgba.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 4);
    stbi_image_free(pixels);
    return picture;
}
