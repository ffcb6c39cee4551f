// imagegen: turns the readable picture sources under assets/ into the BMP files the intro
// embeds, renders font previews, and draws the application icon the package installs.
//
//   imagegen font   SOURCE OUTPUT.bmp
//   imagegen logo   SOURCE OUTPUT.bmp
//   imagegen badge  SOURCE OUTPUT.bmp
//   imagegen sample FONT_SOURCE TEXT_FILE SCALE OUTPUT.ppm
//   imagegen icon   SOURCE PIXELS SCALE OUTPUT.png
//
// `icon` draws a source in the logo's language PIXELS pixels wide and writes each of its
// pixels as a SCALE x SCALE block, so a 256-pixel icon may be a 32-pixel drawing at 8 times.
//
// The same source always gives the same bytes. Exit status 0 on success, 1 when a source is
// rejected (the reason on standard error), 2 on usage or file errors.
#include "badge_art.h"
#include "bmp_write.h"
#include "font_sheet.h"
#include "logo_art.h"
#include "png_write.h"
#include "sample_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool readFile(const char* path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "imagegen: cannot write %s\n", path);
        return 2;
    }
    return 0;
}

int reject(const char* path, const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", path, error.c_str());
    return 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: imagegen font|logo|badge SOURCE OUTPUT.bmp\n"
                 "       imagegen sample FONT_SOURCE TEXT_FILE SCALE OUTPUT.ppm\n"
                 "       imagegen icon SOURCE PIXELS SCALE OUTPUT.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const char* kind = argv[1];
    std::string source;
    if (!readFile(argv[2], source)) {
        std::fprintf(stderr, "imagegen: cannot read %s\n", argv[2]);
        return 2;
    }

    if (argc == 4 && std::strcmp(kind, "font") == 0) {
        const Picture16Result font = buildFontSheet(source);
        return font.error.empty() ? writeFile(argv[3], encodeBitfieldsBmp(font.picture))
                                  : reject(argv[2], font.error);
    }
    if (argc == 4 && std::strcmp(kind, "logo") == 0) {
        const Picture16Result logo = buildLogo(source);
        return logo.error.empty() ? writeFile(argv[3], encodeBitfieldsBmp(logo.picture))
                                  : reject(argv[2], logo.error);
    }
    if (argc == 4 && std::strcmp(kind, "badge") == 0) {
        const Picture1Result badge = buildBadge(source);
        return badge.error.empty() ? writeFile(argv[3], encodeMonochromeBmp(badge.picture))
                                   : reject(argv[2], badge.error);
    }
    if (argc == 6 && std::strcmp(kind, "sample") == 0) {
        const Picture16Result font = buildFontSheet(source);
        if (!font.error.empty()) return reject(argv[2], font.error);
        std::string text;
        if (!readFile(argv[3], text)) {
            std::fprintf(stderr, "imagegen: cannot read %s\n", argv[3]);
            return 2;
        }
        const int scale = std::atoi(argv[4]);
        if (scale < 1 || scale > 16) return usage();
        return writeFile(argv[5], encodePpm(renderSampleText(font.picture, text, scale, 16)));
    }
    if (argc == 6 && std::strcmp(kind, "icon") == 0) {
        const int pixels = std::atoi(argv[3]);
        const int scale = std::atoi(argv[4]);
        if (pixels < 1 || pixels > 512 || scale < 1 || scale > 16) return usage();
        const Picture16Result icon = buildLogoScaled(source, pixels);
        return icon.error.empty() ? writeFile(argv[5], encodePng(icon.picture, scale))
                                  : reject(argv[2], icon.error);
    }
    return usage();
}
