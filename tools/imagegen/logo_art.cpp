/*
 * Draws a logo, described by a small directive language, into 16-bit pixels. parseLogoSource runs
 * first and applies the slant while it reads points, so the drawing sees only finished polygons.
 * buildLogo then tests each pixel centre against them to get a mask of letters, grows the optional
 * outline and rim around that mask, and colours each pixel from the topmost layer that covers it:
 * letters, outline, rim, shadow. There is no antialiasing, so a pixel takes its colour from one
 * layer alone. A source error returns before the picture is given a size.
 */
#include "logo_art.h"

#include "text_lines.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Channels run from 0 to 255, the range parseColour yields and packOpaque expects.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Polygon points in 1/256 pixel units, so that the slant stays exact in integers and the
// picture is the same on every machine.
constexpr int64_t subpixel = 256;

struct Point {
    int64_t x = 0;
    int64_t y = 0;
};

// One line of lettering, its gradient running from `top` to `base` in whole pixels. `base` is also
// the height at which the slant moves a point by nothing. The parser insists on base > top,
// because gradientAt divides by their difference.
struct LetterLine {
    int top = 0;
    int base = 0;
    Rgb topColour;
    Rgb baseColour;
    std::vector<std::vector<Point>> polygons;
};

// What the directives said. A width of 0 means that no size was read yet, and a colour left unset
// leaves its layer out. The slant defaults to 0/1, which shears by nothing and keeps the division
// valid.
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
    std::vector<LetterLine> lines;
};

// The words are views into `text` and last only as long as its characters. Runs of blanks and tabs
// yield no empty words, so the first character of a word can be read without a check.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Accepts a word only as a whole: "", "12px", "+5" and numbers too large for int all fail. "12px"
// has set `value` to 12 by then, so it counts only when the result is true.
bool parseInt(std::string_view word, int& value) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The length is checked first, as from_chars alone would also take "FF". "FF8000" gives red 255,
// green 128, blue 0.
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

// Splits at the first comma, so "3,4,5" fails on "4,5", and "3," on its empty second half.
bool parsePoint(std::string_view word, int& x, int& y) {
    const std::size_t comma = word.find(',');
    return comma != std::string_view::npos && parseInt(word.substr(0, comma), x) &&
           parseInt(word.substr(comma + 1), y);
}

// Reads the directives; returns an error text, empty on success.
std::string parseLogoSource(std::string_view text, LogoSource& logo) {
    // Added to the points of each later poly, across line directives too, until another origin
    // replaces it.
    int originX = 0;
    int originY = 0;
    for (const SourceLine& line : splitLines(text)) {
        const std::vector<std::string_view> words = splitWords(line.text);
        if (words.empty() || words[0][0] == ';') continue;
        const std::string_view name = words[0];
        const std::size_t count = words.size();
        if (logo.width == 0 && name != "size")
            return lineError(line.number, "the first directive is size");

        if (name == "size") {
            // The upper limit keeps the masks and the picture to at most 4096 x 4096 pixels.
            if (count != 3 || !parseInt(words[1], logo.width) || !parseInt(words[2], logo.height) ||
                logo.width <= 0 || logo.height <= 0 || logo.width > 4096 || logo.height > 4096) {
                return lineError(line.number, "size takes a width and a height, 1 to 4096");
            }
        } else if (name == "slant") {
            // Affects only the polygons that follow, as the shear is worked out while points are
            // read.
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
        } else if (name == "line") {
            LetterLine letters;
            if (count != 5 || !parseInt(words[1], letters.top) ||
                !parseInt(words[2], letters.base) || !parseColour(words[3], letters.topColour) ||
                !parseColour(words[4], letters.baseColour) || letters.base <= letters.top) {
                return lineError(line.number, "line takes TOP < BASE and two colours");
            }
            logo.lines.push_back(letters);
        } else if (name == "origin") {
            if (count != 3 || !parseInt(words[1], originX) || !parseInt(words[2], originY)) {
                return lineError(line.number, "origin takes an x and a y");
            }
        } else if (name == "poly") {
            if (logo.lines.empty())
                return lineError(line.number, "poly needs a line directive before it");
            if (count < 4) return lineError(line.number, "a polygon needs at least three points");
            // A polygon joins the line begun last, and its slant is measured from that line's
            // base.
            LetterLine& letters = logo.lines.back();
            std::vector<Point> polygon;
            for (std::size_t i = 1; i < count; ++i) {
                int x = 0;
                int y = 0;
                if (!parsePoint(words[i], x, y))
                    return lineError(line.number, "points are written X,Y");
                const int64_t px = originX + x;
                const int64_t py = originY + y;
                // y grows downwards, so `rise` is positive above the base and a positive slant
                // leans the letters to the right. With slant 1 4, a point 10 pixels up moves 10 *
                // 256 * 1 / 4 = 640 units, or 2.5 pixels.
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
    // Reached only by a source without any directive, since another one ahead of size is refused
    // above.
    if (logo.width == 0) return "the source has no size directive";
    if (logo.lines.empty()) return "the source has no lettering";
    return {};
}

// Even-odd test of a point against one polygon. Pixel centres lie on odd multiples of half a
// pixel and points on whole pixels, so a centre never shares a y with a vertex.
bool contains(const std::vector<Point>& polygon, int64_t px, int64_t py) {
    bool inside = false;
    const std::size_t n = polygon.size();
    // `j` trails `i` and starts at the last point, which closes the polygon: the source need not
    // repeat its first point.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        // Only edges with one end on each side of the point's row can be crossed; horizontal edges
        // drop out here.
        if ((a.y > py) == (b.y > py)) continue;
        // Side of the point relative to the edge a→b, without dividing.
        const int64_t cross = (px - a.x) * (b.y - a.y) - (b.x - a.x) * (py - a.y);
        // Counts the edges to the right of the point; the sign to look for depends on whether the
        // edge runs up or down. For a = (512, 0), b = (512, 512) and the point (128, 128), `cross`
        // is -384 * 512, below 0, so the edge counts.
        if ((b.y > a.y) ? cross < 0 : cross > 0) inside = !inside;
    }
    return inside;
}

// Rows beyond either end take the end colour. The product is formed before the division, as along
// / span alone would be 0 until the base: from 100 to 200 with top 10 and base 30, row 15 gives
// 100 + 100 * 5 / 20 = 125.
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
    // A separate mask, because ring pixels written into `inner` would count as inside for the
    // pixels after them and the ring would spread.
    std::vector<uint8_t> ring(inner.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (inner[static_cast<std::size_t>(y) * width + x]) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // The bounds are tested first, as they guard the index; a neighbour off the
                    // picture counts as outside.
                    touches = nx >= 0 && ny >= 0 && nx < width && ny < height &&
                              inner[static_cast<std::size_t>(ny) * width + nx];
                }
            }
            ring[static_cast<std::size_t>(y) * width + x] = touches;
        }
    }
    return ring;
}

}  // namespace

Picture16Result buildLogo(std::string_view source) {
    Picture16Result result;
    LogoSource logo;
    result.error = parseLogoSource(source, logo);
    if (!result.error.empty()) return result;

    const int width = logo.width;
    const int height = logo.height;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<int> letterLine(count, -1);  // which line of lettering covers the pixel
    std::vector<uint8_t> letters(count, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pixel's centre in subpixel units: x = 3 gives 3 * 256 + 128 = 896.
            const int64_t px = x * subpixel + subpixel / 2;
            const int64_t py = y * subpixel + subpixel / 2;
            for (std::size_t l = 0; l < logo.lines.size(); ++l) {
                bool inside = false;
                // Polygons of one line combine by exclusive or: one drawn within another cuts a
                // hole, and where two overlap they cancel out.
                for (const auto& polygon : logo.lines[l].polygons)
                    inside ^= contains(polygon, px, py);
                if (inside) {
                    // Where two lines cover the same pixel, the later one overwrites the earlier
                    // and supplies the gradient.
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
        // Grown from `body` after the outline was merged in, so the rim lies outside the outline,
        // or directly around the letters when there is none.
        rim = ringAround(body, width, height);
        for (std::size_t i = 0; i < count; ++i) body[i] |= rim[i];
    }

    Picture16& picture = result.picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(count, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // The test for row 0 guards the index. `letters` covers all the lines together, so a
            // pixel right below another line's lettering is no top edge.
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
                // Looks back by the offset: with an offset of 3, 2 the pixel (10, 10) is in shadow
                // if `body` covers (7, 8). As `body` includes the rings, they cast a shadow too.
                // Pixels that no layer reaches stay 0, which is transparent.
                const int sx = x - logo.shadowX;
                const int sy = y - logo.shadowY;
                if (sx >= 0 && sy >= 0 && sx < width && sy < height &&
                    body[static_cast<std::size_t>(sy) * width + sx]) {
                    picture.pixels[i] =
                        packOpaque(logo.shadow->red, logo.shadow->green, logo.shadow->blue);
                }
            }
        }
    }
    return result;
}
