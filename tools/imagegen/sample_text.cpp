/*
 * Draws text in two passes over one grey image: renderSampleText first measures the text to size
 * the image, then walks it once for the shadow and once for the white glyphs, with stampGlyph
 * copying the set pixels of each cell. The ground shows wherever a sheet pixel has no alpha bit.
 * encodePpm then puts a text header before the finished bytes.
 */
#include "sample_text.h"

#include "font_sheet.h"

#include <algorithm>
#include <string>

namespace {

void stampGlyph(RgbImage& image, const Picture16& sheet, int code, int left, int top, int scale,
                uint8_t level) {
    const int cellX = (code % fontColumns) * fontCellWidth;
    const int cellY = (code / fontColumns) * fontCellHeight;
    for (int y = 0; y < fontCellHeight * scale; ++y) {
        for (int x = 0; x < fontCellWidth * scale; ++x) {
            // Dividing by scale repeats each sheet pixel: at scale 2, x 0 and 1 both read the
            // cell's first column.
            const uint16_t texel =
                sheet.pixels[static_cast<std::size_t>(cellY + y / scale) * sheet.width + cellX +
                             x / scale];
            if (!(texel & opaqueBit)) continue;
            const int px = left + x;
            const int py = top + y;
            // A shadow can reach past the image when the margin is smaller than its offset, so it
            // is clipped here.
            if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
            uint8_t* pixel = &image.rgb[(static_cast<std::size_t>(py) * image.width + px) * 3];
            pixel[0] = pixel[1] = pixel[2] = level;
        }
    }
}

}  // namespace

RgbImage renderSampleText(const Picture16& sheet, std::string_view text, int scale, int margin) {
    int columns = 0;
    int lines = 1;
    int column = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            column = 0;
        } else {
            // The widest line sets the width: "ab\nabcd" gives 4 columns and 2 lines.
            columns = std::max(columns, ++column);
        }
    }
    RgbImage image;
    image.width = columns * fontCellWidth * scale + 2 * margin;
    image.height = lines * fontCellHeight * scale + 2 * margin;
    image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0x60);

    const int shadowOffset = fontCellWidth / 3;
    // The whole shadow is laid first; otherwise a glyph's shadow could darken its already drawn
    // left neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? shadowOffset : 0;
        const uint8_t level = pass == 0 ? 0x4C : 0xFF;  // 0.3 grey, then white
        int x = margin;
        int y = margin;
        for (char c : text) {
            const int code = static_cast<unsigned char>(c) % 128;
            if (c == '\n') {
                x = margin;
                y += fontCellHeight * scale;
                continue;
            }
            stampGlyph(image, sheet, code, x + offset, y + offset, scale, level);
            x += fontCellWidth * scale;
        }
    }
    return image;
}

std::vector<uint8_t> encodePpm(const RgbImage& image) {
    const std::string header =
        "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), image.rgb.begin(), image.rgb.end());
    return out;
}
