// The text pages of the main scene: seven pages that take turns in the middle of the window.
// Each is centred as a block, slides in from the right edge, rests, and ten seconds after it
// began to arrive slides out to the right again; then the next page slides in. Every frame the
// shown page is drawn twice with the bitmap font: a dim shadow, then the white text.
// Main thread only.
#pragma once

#include <cstdint>

#include "gfx/math.h"

struct TextPager {
    int16_t pageIndex = 0;            // the current page in textPages, 0..6
    const char* pageText = nullptr;   // the current page (chosen last); null before the reset
    const char* shownText = nullptr;  // the page that is drawn (laid out last)
    float pageTimer = 0.0f;           // start of the current phase, seconds
    float slideOffset = 0.0f;         // pixels added to the text's x position
    Vec2 textScale;                   // 2 x uiScale on both axes
    Vec2 textOrigin;                  // top-left of the centred page, pixels, y down
    bool leaving = false;             // the shown page slides out
    bool settled = false;             // the shown page rests at its origin
};

extern TextPager textPager;

// A page rests this long after its entry began before it leaves.
constexpr float pageSeconds = 10.0f;
// Glyph cell in font pixels, before the text scale.
constexpr int32_t pageGlyphWidth = 10;
constexpr int32_t pageGlyphHeight = 16;

// What the centring needs from a page: its longest line in characters and its line feeds.
struct PageExtent {
    int32_t longestLine = 0;
    int32_t lineFeeds = 0;
};

PageExtent measurePage(const char* text);

// Page 0 becomes current and enters from the right; the phase starts at `now`.
void resetTextPages(float now);

// Text scale from the display's UI scale, then a new layout of the current page.
void updateTextPageLayout();

// Makes the current page the shown one and centres it in the window. Null page: nothing.
void layoutTextPage();

// Advances the page cycle and the slide for the frame at `now` (seconds).
void stepTextPages(float now);

// The shown page: shadow, then text. Needs the text renderer.
void drawTextPage();
