// The seven text pages shown in turn in the main scene. Each page's text lives in
// pages/pageN.txt and is embedded as the NUL-terminated `textPageN`; the files hold exactly the
// bytes shown: lines separated by single line feeds and no line feed after the last line,
// because the page centring counts line feeds.
#include "embedded_assets.h"

extern const char textPage0[];
extern const char textPage1[];
extern const char textPage2[];
extern const char textPage3[];
extern const char textPage4[];
extern const char textPage5[];
extern const char textPage6[];

const char* const textPages[textPageCount] = {
    textPage0, textPage1, textPage2, textPage3, textPage4, textPage5, textPage6,
};
