/*
 * Turns a short text of drawing directives into a 16-bit logo picture, using integer arithmetic
 * throughout. The text is first read into a LogoSource, whose polygons are stored already slanted
 * and in subpixel units; a scaled build then shrinks or enlarges that geometry, and only
 * afterwards are pixels produced, so a small icon is drawn anew rather than resampled. Drawing
 * works out which pixels are lettering, grows the rings around them, and then picks one colour per
 * pixel by a fixed priority. Directives act in reading order: size comes first, and a polygon uses
 * the slant, origin and letter line in force when it is read. A parse error is passed back as text
 * and nothing is drawn.
 */
#include "logo_art.h"

#include "text_lines.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Channels run from 0 to 255 but are kept as int, because gradientAt needs differences between
// them that can be negative.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Polygon points in 1/256 pixel units, so that the slant stays exact in integers and the
// picture is the same on every machine.
constexpr int64_t subpixel = 256;

// A polygon corner after origin and slant have been applied, with y growing downwards. The picture
// position (3, 2) is stored as (768, 512).
struct Point {
    int64_t x = 0;
    int64_t y = 0;
};

// One row of lettering. `top` and `base` are whole pixel rows that set the range of the colour
// gradient, and `base` is also the row the slant pivots on. They do not clip the polygons. `base`
// must stay greater than `top`, since gradientAt divides by the difference.
struct LetterLine {
    int top = 0;
    int base = 0;
    Rgb topColour;
    Rgb baseColour;
    std::vector<std::vector<Point>> polygons;
};

// The parsed drawing. A width of 0 means that no size directive has been read yet, and an optional
// colour left empty means that its layer is skipped when drawing.
struct LogoSource {
    int width = 0;
    int height = 0;
    int slantNumerator = 0;
    int slantDenominator = 1;
    std::optional<Rgb> highlight;
    std::optional<Rgb> outline;
    std::optional<Rgb> rim;
    std::optional<Rgb> shadow;
    int shadowX = 0;
    int shadowY = 0;
    // Set as a pair by the tiles directive, so groundAt tests only the first before using either.
    std::optional<Rgb> tileColours[2];
    int tilesPerSide = 0;
    std::optional<Rgb> border;
    std::vector<LetterLine> lines;
};

// The words are views into `text`, not copies, so they may be used only while its characters
// exist. Runs of blanks give no empty words, which lets the parser read words[0][0] without a
// length check.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        // After trailing blanks `start` is already at the end of the text, and this test keeps an
        // empty word out.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The whole word must be a decimal number that fits an int: an empty word, "12x" or "+5" fails,
// while "-5" is accepted. After a failure `value` may still have changed, as "12x" stores 12, so
// callers must give up on false.
bool parseInt(std::string_view word, int& value) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Exactly six hexadecimal digits without a prefix: "FF8000" gives 255, 128, 0. The size test alone
// would let "0x12AB" through; the parse stops at its 'x', and the end check rejects it.
bool parseColour(std::string_view word, Rgb& colour) {
    if (word.size() != 6) return false;
    unsigned value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value, 16);
    if (ec != std::errc() || ptr != end) return false;
    colour = {static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF),
              static_cast<int>(value & 0xFF)};
    return true;
}

// Splits at the first comma, so "1,2,3" fails because "2,3" is no number. A blank after the comma
// fails too, as splitWords has already cut the point in two.
bool parsePoint(std::string_view word, int& x, int& y) {
    const std::size_t comma = word.find(',');
    return comma != std::string_view::npos && parseInt(word.substr(0, comma), x) &&
           parseInt(word.substr(comma + 1), y);
}

// The colour an optional will hold, set in place by a parser.
Rgb& slotFor(std::optional<Rgb>& slot) {
    // The slot counts as set even if the parser then rejects the word. Callers return an error in
    // that case, so the half-filled source is never drawn.
    if (!slot) slot = Rgb{};
    return *slot;
}

// Reads the directives; returns an error text, empty on success.
std::string parseLogoSource(std::string_view text, LogoSource& logo) {
    // The origin carries over from one letter line to the next until another origin directive
    // replaces it; it is not added to the previous one.
    int originX = 0;
    int originY = 0;
    for (const SourceLine& line : splitLines(text)) {
        const std::vector<std::string_view> words = splitWords(line.text);
        if (words.empty() || words[0][0] == ';') continue;
        const std::string_view name = words[0];
        const std::size_t count = words.size();
        // Later checks compare against the picture's size, such as the tile count, so the size has
        // to be known first. Zero can serve as the mark for "not read" because size accepts only
        // positive numbers.
        if (logo.width == 0 && name != "size")
            return lineError(line.number, "the first directive is size");

        if (name == "size") {
            if (count != 3 || !parseInt(words[1], logo.width) || !parseInt(words[2], logo.height) ||
                logo.width <= 0 || logo.height <= 0 || logo.width > 4096 || logo.height > 4096) {
                return lineError(line.number, "size takes a width and a height, 1 to 4096");
            }
        } else if (name == "slant") {
            // Slant is applied as each polygon is read, so a slant directive has no effect on
            // polygons above it.
            if (count != 3 || !parseInt(words[1], logo.slantNumerator) ||
                !parseInt(words[2], logo.slantDenominator) || logo.slantDenominator <= 0) {
                return lineError(line.number, "slant takes a numerator and a positive denominator");
            }
        } else if (name == "highlight" || name == "outline" || name == "rim") {
            Rgb colour;
            if (count != 2 || !parseColour(words[1], colour))
                return lineError(line.number, "expected one RRGGBB colour");
            (name == "highlight" ? logo.highlight
             : name == "outline" ? logo.outline
                                 : logo.rim) = colour;
        } else if (name == "shadow") {
            Rgb colour;
            if (count != 4 || !parseColour(words[1], colour) || !parseInt(words[2], logo.shadowX) ||
                !parseInt(words[3], logo.shadowY)) {
                return lineError(line.number, "shadow takes a colour and an x and y offset");
            }
            logo.shadow = colour;
        } else if (name == "tiles") {
            if (count != 4 || !parseColour(words[1], slotFor(logo.tileColours[0])) ||
                !parseColour(words[2], slotFor(logo.tileColours[1])) ||
                !parseInt(words[3], logo.tilesPerSide) || logo.tilesPerSide <= 0 ||
                logo.tilesPerSide > logo.width || logo.tilesPerSide > logo.height) {
                return lineError(line.number, "tiles takes two colours and a count per side");
            }
        } else if (name == "border") {
            if (count != 2 || !parseColour(words[1], slotFor(logo.border)))
                return lineError(line.number, "expected one RRGGBB colour");
        } else if (name == "line") {
            LetterLine letters;
            if (count != 5 || !parseInt(words[1], letters.top) ||
                !parseInt(words[2], letters.base) || !parseColour(words[3], letters.topColour) ||
                !parseColour(words[4], letters.baseColour) || letters.base <= letters.top) {
                return lineError(line.number, "line takes TOP < BASE and two colours");
            }
            // The line starts without polygons; the poly directives that follow add to the last
            // line in the list.
            logo.lines.push_back(letters);
        } else if (name == "origin") {
            if (count != 3 || !parseInt(words[1], originX) || !parseInt(words[2], originY)) {
                return lineError(line.number, "origin takes an x and a y");
            }
        } else if (name == "poly") {
            if (logo.lines.empty())
                return lineError(line.number, "poly needs a line directive before it");
            // The count includes the directive's own name, so three points make four words.
            if (count < 4) return lineError(line.number, "a polygon needs at least three points");
            LetterLine& letters = logo.lines.back();
            std::vector<Point> polygon;
            for (std::size_t i = 1; i < count; ++i) {
                int x = 0;
                int y = 0;
                if (!parsePoint(words[i], x, y))
                    return lineError(line.number, "points are written X,Y");
                const int64_t px = originX + x;
                const int64_t py = originY + y;
                // Points on the base row stay put, those above it move right under a positive
                // slant and those below move left. With base 40 and slant 1 4, a point at y 20 has
                // rise 20 and shear 20 * 256 / 4 = 1280, which is 5 pixels.
                const int64_t rise = letters.base - py;
                // Exact: subpixel is a multiple of every denominator that divides 256.
                const int64_t shear = rise * subpixel * logo.slantNumerator / logo.slantDenominator;
                polygon.push_back({px * subpixel + shear, py * subpixel});
            }
            letters.polygons.push_back(polygon);
        } else {
            return lineError(line.number, "unknown directive");
        }
    }
    if (logo.width == 0) return "the source has no size directive";
    if (logo.lines.empty()) return "the source has no lettering";
    return {};
}

// Even-odd test of a point against one polygon. An edge counts for centres whose y lies from
// its smaller end's y (included) to its larger end's (excluded), so a centre level with a
// vertex (possible once a drawing is scaled) meets the two edges there once between them.
bool contains(const std::vector<Point>& polygon, int64_t px, int64_t py) {
    bool inside = false;
    const std::size_t n = polygon.size();
    // `j` trails `i` by one and starts at the last point, which adds the edge that closes the
    // polygon.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > py) == (b.y > py)) continue;
        // Side of the point relative to the edge a→b, without dividing.
        const int64_t cross = (px - a.x) * (b.y - a.y) - (b.x - a.x) * (py - a.y);
        // Counts the edges strictly to the right of the point. For a = (10, 0), b = (10, 20) and
        // the point (5, 10), cross is -5 * 20 = -100 on an edge going down, so `inside` flips. The
        // sign test is reversed for edges going up.
        if ((b.y > a.y) ? cross < 0 : cross > 0) inside = !inside;
    }
    return inside;
}

// Rows above `top` take the top colour and rows below `base` the base colour. In between, each
// channel is mixed in integers: with top 10, base 20 and red from 0 to 200, row 15 gives 200 * 5 /
// 10 = 100.
Rgb gradientAt(const LetterLine& line, int y) {
    const int span = line.base - line.top;
    const int along = y < line.top ? 0 : (y > line.base ? span : y - line.top);
    auto mix = [&](int from, int to) { return from + (to - from) * along / span; };
    return {mix(line.topColour.red, line.baseColour.red),
            mix(line.topColour.green, line.baseColour.green),
            mix(line.topColour.blue, line.baseColour.blue)};
}

// Pixels outside `inner` with one of their eight neighbours inside it.
std::vector<uint8_t> ringAround(const std::vector<uint8_t>& inner, int width, int height) {
    // The ring goes into a buffer of its own. Marking pixels in `inner` during the scan would make
    // them neighbours of later pixels, and the ring would spread beyond one pixel.
    std::vector<uint8_t> ring(inner.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (inner[static_cast<std::size_t>(y) * width + x]) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // Neighbours beyond the picture's edge count as outside, so a ring is simply
                    // cut off there.
                    touches = nx >= 0 && ny >= 0 && nx < width && ny < height &&
                              inner[static_cast<std::size_t>(ny) * width + nx];
                }
            }
            ring[static_cast<std::size_t>(y) * width + x] = touches;
        }
    }
    return ring;
}

// Scales the drawing to `width` pixels across: points, letter rows, the picture's height and
// the shadow's offset (at least one pixel where the source has one). Rings, the highlight and
// the border stay one pixel wide, as they are at every size.
void scaleLogo(LogoSource& logo, int width) {
    const int from = logo.width;
    auto scaled = [&](int64_t value) { return value * width / from; };
    auto offset = [&](int value) {
        // Going from 256 to 32 pixels wide, an offset of 12 becomes (384 + 128) / 256 = 2. An
        // offset of 2 becomes 192 / 256 = 0 and is then raised to 1, so the shadow does not vanish
        // beneath the letters.
        const int pixels = (value * width + from / 2) / from;
        return value != 0 && pixels == 0 ? (value > 0 ? 1 : -1) : pixels;
    };
    for (LetterLine& letters : logo.lines) {
        letters.top = static_cast<int>(scaled(letters.top));
        // Small sizes can bring both rows together: 10 and 14 at one eighth both become 1. Base is
        // then moved to 2, which keeps the gradient's divisor above zero.
        letters.base = std::max(letters.top + 1, static_cast<int>(scaled(letters.base)));
        for (auto& polygon : letters.polygons) {
            // The slant is already part of the points and scales with them. They keep their
            // fractions: 1280 units at one eighth are 160, or 0.625 of a pixel.
            for (Point& point : polygon) point = {scaled(point.x), scaled(point.y)};
        }
    }
    logo.shadowX = offset(logo.shadowX);
    logo.shadowY = offset(logo.shadowY);
    logo.height = std::max(1, static_cast<int>(scaled(logo.height)));
    logo.width = width;
}

// The ground: the chequer of `tiles` under everything else, or transparent; and the frame of
// `border` (its corner pixels left clear) over everything, the tile's edge that nothing crosses.
uint16_t groundAt(const LogoSource& logo, int x, int y) {
    const int width = logo.width;
    const int height = logo.height;
    const bool corner = (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
    if (logo.border && corner) return 0;
    if (logo.border && (x == 0 || y == 0 || x == width - 1 || y == height - 1))
        return packOpaque(logo.border->red, logo.border->green, logo.border->blue);
    if (!logo.tileColours[0]) return 0;
    // The tile count is per side and is not scaled, so the chequer keeps its pattern at every
    // size. With 4 tiles across 64 pixels, x = 20 falls in column 80 / 64 = 1.
    const int column = x * logo.tilesPerSide / width;
    const int row = y * logo.tilesPerSide / height;
    const Rgb& c = *logo.tileColours[(column + row) % 2];
    return packOpaque(c.red, c.green, c.blue);
}

Picture16 drawLogo(const LogoSource& logo) {
    const int width = logo.width;
    const int height = logo.height;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<int> letterLine(count, -1);  // which line of lettering covers the pixel
    std::vector<uint8_t> letters(count, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each pixel is judged by its centre: x = 3 is tested at 3 * 256 + 128 = 896.
            const int64_t px = x * subpixel + subpixel / 2;
            const int64_t py = y * subpixel + subpixel / 2;
            // There is no early exit, so where two lines overlap the later one sets the pixel's
            // gradient.
            for (std::size_t l = 0; l < logo.lines.size(); ++l) {
                bool inside = false;
                // Polygons of one line combine by parity: a polygon drawn inside another cuts a
                // hole, as the inside of an O needs.
                for (const auto& polygon : logo.lines[l].polygons)
                    inside ^= contains(polygon, px, py);
                if (inside) {
                    letterLine[static_cast<std::size_t>(y) * width + x] = static_cast<int>(l);
                    letters[static_cast<std::size_t>(y) * width + x] = 1;
                }
            }
        }
    }

    std::vector<uint8_t> outline(count, 0);
    std::vector<uint8_t> body = letters;  // letters plus whatever rings were added so far
    if (logo.outline) {
        outline = ringAround(body, width, height);
        for (std::size_t i = 0; i < count; ++i) body[i] |= outline[i];
    }
    std::vector<uint8_t> rim(count, 0);
    if (logo.rim) {
        // `body` already holds the outline if there is one, so the rim lies outside it; without an
        // outline the rim touches the letters.
        rim = ringAround(body, width, height);
        for (std::size_t i = 0; i < count; ++i) body[i] |= rim[i];
    }

    Picture16 picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(count, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // A letter pixel with no lettering directly above it. The y == 0 test must come first,
            // as row 0 has no row above to index.
            const bool topEdge = y == 0 || !letters[i - static_cast<std::size_t>(width)];
            if (letters[i] && topEdge && logo.highlight) {
                picture.pixels[i] =
                    packOpaque(logo.highlight->red, logo.highlight->green, logo.highlight->blue);
            } else if (letters[i]) {
                const Rgb c = gradientAt(logo.lines[static_cast<std::size_t>(letterLine[i])], y);
                picture.pixels[i] = packOpaque(c.red, c.green, c.blue);
            } else if (outline[i]) {
                picture.pixels[i] =
                    packOpaque(logo.outline->red, logo.outline->green, logo.outline->blue);
            } else if (rim[i]) {
                picture.pixels[i] = packOpaque(logo.rim->red, logo.rim->green, logo.rim->blue);
            } else if (logo.shadow) {
                // Looks back from the pixel to what would cast a shadow on it: with offset 2, 3
                // the pixel (12, 13) checks (10, 10). `body` includes the rings, so they cast a
                // shadow as well.
                const int sx = x - logo.shadowX;
                const int sy = y - logo.shadowY;
                if (sx >= 0 && sy >= 0 && sx < width && sy < height &&
                    body[static_cast<std::size_t>(sy) * width + sx]) {
                    picture.pixels[i] =
                        packOpaque(logo.shadow->red, logo.shadow->green, logo.shadow->blue);
                }
            }
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // Zero marks a pixel that no layer has coloured, so packOpaque must not return 0 for a
            // drawn colour. With a border, edge pixels are replaced even where lettering or shadow
            // reached them.
            if (picture.pixels[i] == 0 || (logo.border && edge))
                picture.pixels[i] = groundAt(logo, x, y);
        }
    }
    return picture;
}

}  // namespace

// On a parse error the picture keeps its default state, so callers check `error` before using it.
Picture16Result buildLogo(std::string_view source) {
    Picture16Result result;
    LogoSource logo;
    result.error = parseLogoSource(source, logo);
    if (result.error.empty()) result.picture = drawLogo(logo);
    return result;
}

// The source is parsed before the width is checked, so an error in the source is reported first.
// Scaling must come between parsing and drawing, since drawLogo takes its picture size from the
// LogoSource.
Picture16Result buildLogoScaled(std::string_view source, int width) {
    Picture16Result result;
    LogoSource logo;
    result.error = parseLogoSource(source, logo);
    if (!result.error.empty()) return result;
    if (width < 1 || width > 4096) {
        result.error = "the width to draw at is 1 to 4096 pixels";
        return result;
    }
    scaleLogo(logo, width);
    result.picture = drawLogo(logo);
    return result;
}
