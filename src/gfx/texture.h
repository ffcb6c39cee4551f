// GL 2D textures from embedded BMP images: decoded to 8-bit RGBA with the picture's bottom row
// first (so v = 1 is the top edge), nearest-neighbour filtering, caller's wrap modes.
// Main thread, GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

struct Texture {
    int32_t width = 0;
    int32_t height = 0;
    GLuint id = 0;  // 0 = none
};

// A new texture (never released), or one with id 0 when the data is not a readable BMP or no
// texture name could be made. Prints nothing. Leaves GL_TEXTURE_2D of the active unit bound to 0.
// `size` is the file's byte count (a larger size reads the same).
Texture createTexture(const unsigned char* data, std::size_t size, GLenum wrapS, GLenum wrapT);
