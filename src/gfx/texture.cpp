/*
 * Uploads decoded pixels as a one-level RGBA texture; the file-bytes overload decodes, then
 * delegates, so both fail alike.
 */
#include "gfx/texture.h"

Texture createTexture(const DecodedImage& image, GLenum wrapS, GLenum wrapT) {
    Texture texture;
    if (image.pixels == nullptr) return texture;
    glGenTextures(1, &texture.id);
    if (texture.id == 0) return texture;
    // Set only once a name exists, so a failed result keeps size 0 x 0.
    texture.width = image.width;
    texture.height = image.height;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels.get());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

Texture createTexture(const unsigned char* data, std::size_t size, GLenum wrapS, GLenum wrapT) {
    // The temporary image outlives the upload, which copies its pixels.
    return createTexture(decodeImage(data, size), wrapS, wrapT);
}
