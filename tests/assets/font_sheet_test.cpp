// The committed font sheet as the intro decodes it, and the font generator's handling of its
// source text.
#include "asset_files.h"
#include "font_sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int baselineRow = 11;  // lowest row of capitals and of lower case without descenders
constexpr int capitalTopRow = 2;
constexpr int xHeightTopRow = 5;

// Top and bottom rows with ink in the cell of `code`; (-1, -1) for a blank cell.
struct InkRows {
    int top = -1;
    int bottom = -1;
};

class CommittedFont : public testing::Test {
protected:
    static void SetUpTestSuite() { image = decodeImage(readAsset("font/font.bmp")); }
    static DecodedImage image;

    static InkRows inkRows(int code) {
        InkRows rows;
        const int cellX = code % 32 * 10;
        const int cellY = code / 32 * 16;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 10; ++x) {
                if (image.at(cellX + x, cellY + y)[3] != 0) {
                    if (rows.top < 0) rows.top = y;
                    rows.bottom = y;
                }
            }
        }
        return rows;
    }
};
DecodedImage CommittedFont::image;

TEST_F(CommittedFont, PrintableCharactersHaveGlyphsAndNothingElseDoes) {
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 64);
    for (int code = 0; code < 128; ++code) {
        const bool printable = code >= 33 && code <= 126;
        EXPECT_EQ(inkRows(code).top >= 0, printable) << "code " << code;
    }
}

TEST_F(CommittedFont, GlyphPixelsAreOpaqueWhiteAndKeepOffTheirCellEdges) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            if (p[3] == 0) continue;
            EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) << x << "," << y;
            // A free ring around each glyph keeps neighbours apart and stops nearest sampling
            // at a cell's edge from picking up the next cell.
            const int cx = x % 10;
            const int cy = y % 16;
            EXPECT_TRUE(cx >= 1 && cx <= 8 && cy >= 1 && cy <= 14)
                << "ink on the edge of a cell at " << x << "," << y;
        }
    }
}

TEST_F(CommittedFont, LettersAndDigitsShareOneBaselineAndCapHeight) {
    const std::string capitalsAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789bdhkl";
    for (char c : capitalsAndDigits) {
        EXPECT_EQ(inkRows(c).top, capitalTopRow) << c;
        EXPECT_EQ(inkRows(c).bottom, baselineRow) << c;
    }
    for (char c : std::string("acemnorsuvwxz")) {
        EXPECT_EQ(inkRows(c).top, xHeightTopRow) << c;
        EXPECT_EQ(inkRows(c).bottom, baselineRow) << c;
    }
    for (char c : std::string("gjpqy")) {
        EXPECT_GE(inkRows(c).bottom, baselineRow + 3) << c << " needs a descender";
    }
}

// A valid source: every printable glyph with one pixel at its cell's centre, plus `extra`.
std::string oneDotFontSource(const std::string& extra = "") {
    std::string source = "; test font\n";
    for (int code = 33; code <= 126; ++code) {
        source += "[" + std::string(1, static_cast<char>(code)) + "]\n";
        for (int row = 0; row < 16; ++row) source += row == 8 ? ".....#....\n" : "..........\n";
    }
    return source + extra;
}

TEST(FontGenerator, PlacesEachGlyphInTheCellOfItsCode) {
    const Picture16Result font = buildFontSheet(oneDotFontSource());
    ASSERT_EQ(font.error, "");
    ASSERT_EQ(font.picture.width, 320);
    ASSERT_EQ(font.picture.height, 64);
    int ink = 0;
    for (uint16_t pixel : font.picture.pixels) ink += pixel != 0;
    EXPECT_EQ(ink, 94);
    // 'A' (65) is column 1 of row 2; '~' (126) is column 30 of row 3.
    EXPECT_EQ(font.picture.pixels[(2 * 16 + 8) * 320 + 10 + 5], 0xFFFF);
    EXPECT_EQ(font.picture.pixels[(3 * 16 + 8) * 320 + 300 + 5], 0xFFFF);
    // Crlf sources give the same sheet.
    std::string crlf;
    for (char c : oneDotFontSource()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(buildFontSheet(crlf).picture.pixels, font.picture.pixels);
}

TEST(FontGenerator, RejectsMalformedSourcesNamingTheLine) {
    const std::string valid = oneDotFontSource();
    const std::size_t glyphA = valid.find("[A]\n");
    const std::size_t firstRowOfA = glyphA + 4;
    struct Case {
        const char* what;
        std::string source;
        std::string error;
    };
    std::string wideRow = valid;
    wideRow.insert(firstRowOfA, ".");
    std::string badPixel = valid;
    badPixel[firstRowOfA] = 'x';
    std::string blankA = valid;
    blankA.replace(valid.find(".....#....", glyphA), 10, "..........");
    std::string missingTilde = valid.substr(0, valid.find("[~]"));
    std::string shortLast = valid.substr(0, valid.size() - 11);  // drop the last row of '~'
    const Case cases[] = {
        {"row too wide", wideRow, "line 547: a glyph row is 10 characters wide"},
        {"unknown pixel", badPixel, "line 547: glyph rows hold only '#' and '.'"},
        {"duplicate", valid + "[A]\n", "already defined on line 546"},
        {"space has no glyph", valid + "[ ]\n", "only printable characters 33 to 126 have glyphs"},
        {"stray text", valid + "A\n", "expected a glyph header"},
        {"missing glyph", missingTilde, "glyph '~' is missing"},
        {"too few rows", shortLast, "glyph '~' has fewer than 16 rows"},
        {"blank glyph", blankA, "line 546: glyph 'A' has no pixels"},
    };
    for (const Case& c : cases) {
        const Picture16Result font = buildFontSheet(c.source);
        EXPECT_NE(font.error.find(c.error), std::string::npos)
            << c.what << ": got \"" << font.error << "\"";
    }
}

}  // namespace
