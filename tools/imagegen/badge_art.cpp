/*
 * Turns the badge's text rows into one byte per pixel and stops at the first bad line, so a caller
 * must test `error` before it uses the picture, which has its full size even then.
 */
#include "badge_art.h"

#include "text_lines.h"

Picture1Result buildBadge(std::string_view source) {
    Picture1Result result;
    Picture1& badge = result.picture;
    badge.width = badgeWidth;
    badge.height = badgeHeight;
    badge.pixels.assign(static_cast<std::size_t>(badgeWidth) * badgeHeight, 0);

    int row = 0;
    for (const SourceLine& line : splitLines(source)) {
        if (line.text.empty() || line.text[0] == ';') continue;
        // Tested before the row is stored, as a 17th row would be written past the end of
        // `pixels`.
        if (row == badgeHeight) {
            result.error = lineError(line.number, "the badge has only 16 rows");
            return result;
        }
        if (line.text.size() != badgeWidth) {
            result.error = lineError(line.number, "a badge row is 64 characters wide");
            return result;
        }
        for (int x = 0; x < badgeWidth; ++x) {
            const char c = line.text[x];
            if (c != '#' && c != '.') {
                result.error = lineError(line.number, "badge rows hold only '#' and '.'");
                return result;
            }
            badge.pixels[static_cast<std::size_t>(row) * badgeWidth + x] = c == '#' ? 1 : 0;
        }
        ++row;
    }
    // Too few rows show only at the end of the source, so no line is named.
    if (row != badgeHeight) result.error = "the badge needs 16 rows, found " + std::to_string(row);
    return result;
}
