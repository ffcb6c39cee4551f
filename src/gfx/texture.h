// GL 2D textures from embedded BMP images: decoded to 8-bit RGBA with the picture's bottom row
// first (so v = 1 is the top edge), nearest-neighbour filtering, caller's wrap modes.
// Main thread, GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

#include "gfx/image_decoder.h"

struct Texture {
    int32_t width = 0;
    int32_t height = 0;
    GLuint id = 0;  // 0 = none
};

// A new texture (never released) holding `image`, or one with id 0 when the image has no pixels
// or no texture name could be made. Prints nothing. Leaves GL_TEXTURE_2D of the active unit
// bound to 0.
Texture createTexture(const DecodedImage& image, GLenum wrapS, GLenum wrapT);

// The same from the bytes of a BMP file (`size` its byte count), decoded for the upload only.
Texture createTexture(const unsigned char* data, std::size_t size, GLenum wrapS, GLenum wrapT);
