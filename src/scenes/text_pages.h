// The text pages of the main scene (assets/pages), which take turns in the middle of the window.
// Each is centred as a block, slides in from the right edge, rests, and ten seconds after it
// began to arrive slides out to the right again; then the next page slides in. Every frame the
// shown page is drawn with the bitmap font in one draw: a dim shadow, then the white text.
// Main thread only.
#pragma once

#include <cstdint>

#include "gfx/math.h"
#include "gfx/screen_layout.h"
#include "gfx/text_renderer.h"

struct TextPager {
    int16_t pageIndex = 0;            // the current page in textPages
    const char* pageText = nullptr;   // the current page (chosen last); null before the reset
    const char* shownText = nullptr;  // the page that is drawn (laid out last)
    double pageTimer = 0.0;           // start of the current phase, seconds on the clock
    float slideOffset = 0.0f;         // pixels added to the text's x position
    Vec2 textScale;                   // 2 x uiScale on both axes
    Vec2 textOrigin;                  // top-left of the centred page, pixels, y down
    bool leaving = false;             // the shown page slides out
    bool settled = false;             // the shown page rests at its origin
};

// A page rests this long after its entry began before it leaves.
constexpr float pageSeconds = 10.0f;
// What the centring needs from a page: its longest line in characters and its line feeds.
struct PageExtent {
    int32_t longestLine = 0;
    int32_t lineFeeds = 0;
};

PageExtent measurePage(const char* text);

// The shadow lies this many pixels right of and below the text, whatever the scale.
constexpr double pageShadowShift = TextRenderer::glyphWidth / 3.0;

// The cells of `text` and of its shadow at rest on `screen`, as updateTextPageLayout places it:
// the box a page takes on the screen.
PixelBox pageBoxAtRest(const char* text, ScreenLayout screen);

// Page 0 becomes current and enters from the right; the phase starts at `now`.
void resetTextPages(TextPager& pager, double now, ScreenLayout screen);

// Text scale from the screen's UI scale, then the current page shown and centred.
void updateTextPageLayout(TextPager& pager, ScreenLayout screen);

// The current page becomes the shown one. Null page (before the first reset): nothing.
void showCurrentPage(TextPager& pager);

// Centres the shown page in the screen at the text scale. No shown page: nothing.
void centreShownPage(TextPager& pager, ScreenLayout screen);

// Advances the page cycle and the slide for the frame at `now` (seconds).
void stepTextPages(TextPager& pager, double now, ScreenLayout screen);

// The shown page's glyph quads (shadow, then text) and what they were laid out from.
struct PageDrawing {
    TextBatch batch;
    const char* text = nullptr;
    Vec2 origin;
    Vec2 scale;
};

// The batch every page is laid out in. Ends the process through fail() when a page has more
// glyphs, shadow and text, than a batch holds. Needs GL; called once when the main scene is
// created.
void createPageDrawing(PageDrawing& drawing);

// The shown page in one draw. Its glyph quads are laid out again only when the shown page, its
// origin or its scale changed; a slide only moves them.
void drawTextPage(const TextPager& pager, PageDrawing& drawing, TextRenderer& renderer,
                  ScreenLayout screen);
