// The one translation unit that compiles stb_image: BMP reader only, no failure texts (a
// rejected image is reported as no pixels and nothing else).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_STDIO
#include <stb_image.h>
