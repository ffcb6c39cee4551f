// The bitmap font sheet: 32 x 4 cells of 10 x 16 pixels, the cell of code c at column c % 32
// and row c / 32. Codes 33 to 126 hold white glyphs; every other cell stays transparent.
//
// Source text: lines starting with ';' are comments, blank lines are ignored. Each glyph is a
// header line "[c]" (the character itself between brackets) followed by 16 rows of 10
// characters, '#' for a glyph pixel and '.' for ground, top row first.
#pragma once

#include "picture.h"

#include <string_view>

constexpr int fontCellWidth = 10;
constexpr int fontCellHeight = 16;
constexpr int fontColumns = 32;
constexpr int fontRows = 4;
constexpr int fontSheetWidth = fontCellWidth * fontColumns;  // 320
constexpr int fontSheetHeight = fontCellHeight * fontRows;   // 64
constexpr int firstGlyphCode = 33;
constexpr int lastGlyphCode = 126;

constexpr uint16_t fontGlyphPixel = 0xFFFF;  // opaque white

Picture16Result buildFontSheet(std::string_view source);
