#include "scenes/text_pages.h"

#include <cmath>
#include <numbers>

#include "embedded_assets.h"
#include "gfx/display_state.h"
#include "gfx/text_renderer.h"

TextPager textPager;

namespace {

// Both easing curves reach their end value at this phase time.
constexpr double slideEndSeconds = std::numbers::pi / 2.0;

// How close to the end a slide must come for the frame that sees it to finish the slide.
constexpr float leavingEndMargin = 0.3f;
constexpr float enteringEndMargin = 0.1f;

constexpr Vec4 shadowColour = {0.3f, 0.3f, 0.3f, 0.3f};
constexpr Vec4 textColour = {1.0f, 1.0f, 1.0f, 1.0f};

void finishLeaving(float now, float width) {
    textPager.slideOffset = width;
    layoutTextPage();
    textPager.leaving = false;
    textPager.settled = false;
    textPager.pageTimer = now;
}

}  // namespace

PageExtent measurePage(const char* text) {
    PageExtent extent;
    int32_t line = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            ++extent.lineFeeds;
            line = 0;
            continue;
        }
        ++line;
        if (line > extent.longestLine) extent.longestLine = line;
    }
    return extent;
}

void resetTextPages(float now) {
    textPager.pageText = textPages[0];
    textPager.pageTimer = now;
    const float scale = static_cast<float>(2 * displayState.uiScale);
    textPager.textScale = {scale, scale};
    layoutTextPage();
    textPager.leaving = false;
    textPager.settled = false;
    textPager.pageIndex = 0;
}

void updateTextPageLayout() {
    const float scale = static_cast<float>(2 * displayState.uiScale);
    textPager.textScale = {scale, scale};
    layoutTextPage();
}

void layoutTextPage() {
    if (textPager.pageText == nullptr) return;
    textPager.shownText = textPager.pageText;
    const PageExtent extent = measurePage(textPager.shownText);
    // The block height counts line feeds, not lines, so a page sits half a line below centre.
    const double blockWidth =
        static_cast<double>(extent.longestLine) * pageGlyphWidth * textPager.textScale.x;
    const double blockHeight =
        static_cast<double>(extent.lineFeeds) * pageGlyphHeight * textPager.textScale.y;
    textPager.textOrigin = {static_cast<float>((displayState.width - blockWidth) / 2.0),
                            static_cast<float>((displayState.height - blockHeight) / 2.0)};
}

void stepTextPages(float now) {
    const float width = static_cast<float>(displayState.width);
    float elapsed = now - textPager.pageTimer;

    if (elapsed > pageSeconds) {
        // The page that leaves stays the shown one until it is out of the window.
        textPager.pageIndex = static_cast<int16_t>((textPager.pageIndex + 1) % textPageCount);
        textPager.pageText = textPages[textPager.pageIndex];
        textPager.leaving = true;
        textPager.settled = false;
        textPager.pageTimer = now;
        elapsed = 0.0f;
    } else if (textPager.settled) {
        return;
    }

    // A slide also ends once its curve has passed its end: the curves repeat every pi seconds,
    // so at a low frame rate a frame that steps over the narrow end window would otherwise
    // swing the page back.
    const bool curvePassedEnd = elapsed >= slideEndSeconds;
    if (textPager.leaving) {
        const double s = std::fabs(std::sin(static_cast<double>(elapsed)));
        textPager.slideOffset = static_cast<float>(s * s) * width;
        if (textPager.slideOffset >= width - leavingEndMargin || curvePassedEnd) {
            finishLeaving(now, width);
        }
    } else {
        const double c = std::fabs(std::cos(static_cast<double>(elapsed)));
        textPager.slideOffset = static_cast<float>(1.0 - std::sqrt(1.0 - c * c)) * width;
        if (textPager.slideOffset <= enteringEndMargin || curvePassedEnd) {
            textPager.slideOffset = 0.0f;
            textPager.settled = true;
        }
    }
}

void drawTextPage() {
    if (textPager.shownText == nullptr) return;
    TextRenderer& renderer = *textRenderer;
    // The shadow sits a third of a glyph width right and down, whatever the scale.
    const double shadowShift = renderer.glyphWidth / 3.0;
    const Vec2 shadowAt = {
        static_cast<float>(textPager.textOrigin.x + textPager.slideOffset + shadowShift),
        static_cast<float>(textPager.textOrigin.y + shadowShift)};
    drawText(renderer, textPager.shownText, shadowAt, shadowColour, textPager.textScale);
    const Vec2 textAt = {textPager.textOrigin.x + textPager.slideOffset, textPager.textOrigin.y};
    drawText(renderer, textPager.shownText, textAt, textColour, textPager.textScale);
}
