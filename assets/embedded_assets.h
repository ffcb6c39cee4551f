// Everything the program shows or plays, compiled in. Each is stored as the file's bytes
// followed by one zero byte (texts are NUL-terminated strings); every Size is the file's byte
// count, without that zero byte, and is what the readers are handed.
#pragma once

#include <cstddef>

extern const unsigned char fontImage[];   // 320 x 64 bitmap font sheet, BMP
extern const std::size_t fontImageSize;   // 41098
extern const unsigned char logoImage[];   // 320 x 120 logo, BMP
extern const std::size_t logoImageSize;   // 76938
extern const unsigned char badgeImage[];  // 64 x 16 corner badge, BMP
extern const std::size_t badgeImageSize;  // 190

extern const unsigned char moduleImage[];  // the song, a 4-channel "M.K." module
extern const std::size_t moduleImageSize;  // 20084

// The text pages shown in turn in the main scene, one per file in pages/ (pageN.txt is
// textPages[N]), as NUL-terminated texts: lines separated by single line feeds and no line feed
// after the last, because the page centring counts line feeds. The build counts the files.
#include "text_page_count.h"
extern const char* const textPages[textPageCount];
