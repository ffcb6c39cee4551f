// Everything the program shows or plays, compiled in. Images and the module are stored as the
// file's bytes followed by one zero byte; their Size counts that byte (the stored length).
// Texts are NUL-terminated; their Size excludes the NUL.
#pragma once

#include <cstddef>

extern const unsigned char fontImage[];   // 320 x 64 bitmap font sheet, BMP
extern const std::size_t fontImageSize;   // 41099
extern const unsigned char logoImage[];   // 320 x 120 logo, BMP
extern const std::size_t logoImageSize;   // 76939
extern const unsigned char badgeImage[];  // 64 x 16 corner badge, BMP
extern const std::size_t badgeImageSize;  // 191

extern const unsigned char moduleImage[];  // the song, a 4-channel "M.K." module
extern const std::size_t moduleImageSize;  // 20085 (20084 module bytes + the zero byte)

constexpr int textPageCount = 7;
extern const char* const textPages[textPageCount];
