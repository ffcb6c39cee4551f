// The one translation unit that compiles stb_image_write, for framegrab's PNG output.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
