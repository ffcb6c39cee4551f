/*
 * Builds the font sheet from its text form in two passes. The first walks the lines with one index
 * shared by two loops: the outer one skips blanks and comments and takes a header, the inner one
 * consumes the rows after it and paints them into that code's cell. The second pass looks for
 * glyphs that are missing or empty, which can be known only once the whole source is read.
 * `definedAt` links the two, serving the duplicate check, the missing check and the messages. An
 * error can leave the sheet partly painted, so `error` must be tested first.
 */
#include "font_sheet.h"

#include "text_lines.h"

#include <array>

namespace {

// Only the length and the brackets count, so "[[]", "[]]" and "[;]" are headers too.
bool isGlyphHeader(std::string_view text) {
    return text.size() == 3 && text[0] == '[' && text[2] == ']';
}

std::string describeCode(int code) { return "'" + std::string(1, static_cast<char>(code)) + "'"; }

// Code 65, for example, is column 1 of row 2, so its cell starts at x = 10, y = 32.
bool cellIsBlank(const Picture16& sheet, int code) {
    const int cellX = (code % fontColumns) * fontCellWidth;
    const int cellY = (code / fontColumns) * fontCellHeight;
    for (int y = cellY; y < cellY + fontCellHeight; ++y) {
        for (int x = cellX; x < cellX + fontCellWidth; ++x) {
            if (sheet.pixels[static_cast<std::size_t>(y) * fontSheetWidth + x] != 0) return false;
        }
    }
    return true;
}

}  // namespace

Picture16Result buildFontSheet(std::string_view source) {
    Picture16Result result;
    Picture16& sheet = result.picture;
    sheet.width = fontSheetWidth;
    sheet.height = fontSheetHeight;
    sheet.pixels.assign(static_cast<std::size_t>(fontSheetWidth) * fontSheetHeight, 0);

    std::array<int, 128> definedAt{};  // source line of each code's header, 0 when not seen
    const std::vector<SourceLine> lines = splitLines(source);
    std::size_t i = 0;
    while (i < lines.size()) {
        const SourceLine& line = lines[i];
        if (line.text.empty() || line.text[0] == ';') {
            ++i;
            continue;
        }
        if (!isGlyphHeader(line.text)) {
            result.error = lineError(line.number, "expected a glyph header such as [A]");
            return result;
        }
        const int code = static_cast<unsigned char>(line.text[1]);
        // This check also keeps `code` a valid index into `definedAt`.
        if (code < firstGlyphCode || code > lastGlyphCode) {
            result.error =
                lineError(line.number, "only printable characters 33 to 126 have glyphs");
            return result;
        }
        if (definedAt[code] != 0) {
            result.error =
                lineError(line.number, "glyph " + describeCode(code) + " already defined on line " +
                                           std::to_string(definedAt[code]));
            return result;
        }
        definedAt[code] = line.number;
        ++i;

        const int cellX = (code % fontColumns) * fontCellWidth;
        const int cellY = (code / fontColumns) * fontCellHeight;
        // Blank and comment lines are not skipped inside a glyph: each line counts as a row, and a
        // blank one fails the width check. `i` moves along with `row`, so the outer loop resumes
        // just after the glyph.
        for (int row = 0; row < fontCellHeight; ++row, ++i) {
            if (i >= lines.size()) {
                // The source has run out, so the message names the header's line.
                result.error = lineError(line.number,
                                         "glyph " + describeCode(code) + " has fewer than 16 rows");
                return result;
            }
            const SourceLine& pixels = lines[i];
            if (pixels.text.size() != fontCellWidth) {
                result.error = lineError(pixels.number, "a glyph row is 10 characters wide");
                return result;
            }
            for (int x = 0; x < fontCellWidth; ++x) {
                const char c = pixels.text[x];
                if (c != '#' && c != '.') {
                    result.error = lineError(pixels.number, "glyph rows hold only '#' and '.'");
                    return result;
                }
                if (c == '#') {
                    sheet.pixels[static_cast<std::size_t>(cellY + row) * fontSheetWidth + cellX +
                                 x] = fontGlyphPixel;
                }
            }
        }
    }

    for (int code = firstGlyphCode; code <= lastGlyphCode; ++code) {
        if (definedAt[code] == 0) {
            result.error = "glyph " + describeCode(code) + " is missing";
            return result;
        }
        // Comes after the missing check, since the message needs the line held in `definedAt`.
        if (cellIsBlank(sheet, code)) {
            result.error =
                lineError(definedAt[code], "glyph " + describeCode(code) + " has no pixels");
            return result;
        }
    }
    return result;
}
