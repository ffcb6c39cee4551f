/*
 * Turns an encoded image in memory into a GL texture in one pass: decode to RGBA, make a name,
 * upload level 0, free the pixels. Each early return hands back the default Texture, so width and
 * height are nonzero only together with an id.
 */
#include "gfx/texture.h"

#include <climits>

#include <stb_image.h>

Texture createTexture(const unsigned char* data, std::size_t size, GLenum wrapS, GLenum wrapT) {
    Texture texture;
    if (size > INT_MAX)
        return texture;  // the decoder counts bytes in an int; no BMP of ours comes near

    // Bottom row first, matching GL's bottom-left texture origin: v = 1 is the picture's top.
    stbi_set_flip_vertically_on_load(1);
    constexpr int rgbaChannels = 4;
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height,
                                                  &channelsInFile, rgbaChannels);
    if (pixels == nullptr) return texture;
    glGenTextures(1, &texture.id);
    if (texture.id == 0) {
        stbi_image_free(pixels);
        return texture;
    }
    texture.width = width;
    texture.height = height;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // Rows are width x 4 bytes, so alignment 4 never expects padding: a 320-pixel row is 1280
    // bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL's default minifying filter reads mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    // glTexImage2D has copied the pixels by the time it returns.
    stbi_image_free(pixels);
    return texture;
}
