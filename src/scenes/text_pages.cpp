#include "scenes/text_pages.h"

#include <cmath>
#include <numbers>

#include "embedded_assets.h"
#include "base/fail.h"
#include "gfx/text_renderer.h"

namespace {

// Both easing curves reach their end value at this phase time.
constexpr double slideEndSeconds = std::numbers::pi / 2.0;

// How close to the end a slide must come for the frame that sees it to finish the slide.
constexpr float leavingEndMargin = 0.3f;
constexpr float enteringEndMargin = 0.1f;

constexpr Vec4 shadowColour = {0.3f, 0.3f, 0.3f, 0.3f};
constexpr Vec4 textColour = {1.0f, 1.0f, 1.0f, 1.0f};

Vec2 textScaleFor(ScreenLayout screen) {
    const float scale = static_cast<float>(2 * screen.uiScale);
    return {scale, scale};
}

// Where a page of this extent at this text scale has its top-left corner: centred as a block.
// The block height counts line feeds, not lines, so a page sits half a line below centre.
Vec2 centredPageOrigin(PageExtent extent, Vec2 textScale, ScreenLayout screen) {
    const double blockWidth =
        static_cast<double>(extent.longestLine) * TextRenderer::glyphWidth * textScale.x;
    const double blockHeight =
        static_cast<double>(extent.lineFeeds) * TextRenderer::glyphHeight * textScale.y;
    return {static_cast<float>((screen.width - blockWidth) / 2.0),
            static_cast<float>((screen.height - blockHeight) / 2.0)};
}

// The new page becomes the shown one, centred, just outside the right edge.
void finishLeaving(TextPager& pager, double now, ScreenLayout screen) {
    pager.slideOffset = static_cast<float>(screen.width);
    showCurrentPage(pager);
    centreShownPage(pager, screen);
    pager.leaving = false;
    pager.settled = false;
    pager.pageTimer = now;
}

constexpr int32_t layersPerPage = 2;  // shadow, text

bool pageDrawingIsCurrent(const PageDrawing& drawing, const TextPager& pager) {
    return drawing.text == pager.shownText && drawing.origin.x == pager.textOrigin.x &&
           drawing.origin.y == pager.textOrigin.y && drawing.scale.x == pager.textScale.x &&
           drawing.scale.y == pager.textScale.y;
}

// Shadow and text at rest, laid out and drawn moved by the slide. The shadow sits a third of a
// glyph width right and down, whatever the scale.
void layOutAndDrawPage(PageDrawing& drawing, const TextPager& pager, TextRenderer& renderer,
                       ScreenLayout screen) {
    const TextLayer layers[layersPerPage] = {
        {{static_cast<float>(pager.textOrigin.x + pageShadowShift),
          static_cast<float>(pager.textOrigin.y + pageShadowShift)},
         shadowColour},
        {pager.textOrigin, textColour}};
    drawText(renderer, drawing.batch, pager.shownText, pager.textScale, layers, layersPerPage,
             {pager.slideOffset, 0.0f}, screen);
    drawing.text = pager.shownText;
    drawing.origin = pager.textOrigin;
    drawing.scale = pager.textScale;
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

void resetTextPages(TextPager& pager, double now, ScreenLayout screen) {
    pager.pageText = textPages[0];
    pager.pageTimer = now;
    pager.textScale = textScaleFor(screen);
    showCurrentPage(pager);
    centreShownPage(pager, screen);
    pager.leaving = false;
    pager.settled = false;
    pager.pageIndex = 0;
}

void updateTextPageLayout(TextPager& pager, ScreenLayout screen) {
    pager.textScale = textScaleFor(screen);
    showCurrentPage(pager);
    centreShownPage(pager, screen);
}

void showCurrentPage(TextPager& pager) {
    if (pager.pageText != nullptr) pager.shownText = pager.pageText;
}

void centreShownPage(TextPager& pager, ScreenLayout screen) {
    if (pager.shownText == nullptr) return;
    pager.textOrigin = centredPageOrigin(measurePage(pager.shownText), pager.textScale, screen);
}

PixelBox pageBoxAtRest(const char* text, ScreenLayout screen) {
    const PageExtent extent = measurePage(text);
    const Vec2 scale = textScaleFor(screen);
    const Vec2 origin = centredPageOrigin(extent, scale, screen);
    const double width =
        static_cast<double>(extent.longestLine) * TextRenderer::glyphWidth * scale.x;
    const double height =
        static_cast<double>(extent.lineFeeds + 1) * TextRenderer::glyphHeight * scale.y;
    return {origin.x, origin.y, origin.x + width + pageShadowShift,
            origin.y + height + pageShadowShift};
}

void stepTextPages(TextPager& pager, double now, ScreenLayout screen) {
    const float width = static_cast<float>(screen.width);
    // The phase time is small; the clock readings it comes from need not be.
    float elapsed = static_cast<float>(now - pager.pageTimer);

    if (elapsed > pageSeconds) {
        // The page that leaves stays the shown one until it is out of the window.
        pager.pageIndex = static_cast<int16_t>((pager.pageIndex + 1) % textPageCount);
        pager.pageText = textPages[pager.pageIndex];
        pager.leaving = true;
        pager.settled = false;
        pager.pageTimer = now;
        elapsed = 0.0f;
    } else if (pager.settled) {
        return;
    }

    // A slide also ends once its curve has passed its end: the curves repeat every pi seconds,
    // so at a low frame rate a frame that steps over the narrow end window would otherwise
    // swing the page back.
    const bool curvePassedEnd = elapsed >= slideEndSeconds;
    if (pager.leaving) {
        const double s = std::fabs(std::sin(static_cast<double>(elapsed)));
        pager.slideOffset = static_cast<float>(s * s) * width;
        if (pager.slideOffset >= width - leavingEndMargin || curvePassedEnd) {
            finishLeaving(pager, now, screen);
        }
    } else {
        const double c = std::fabs(std::cos(static_cast<double>(elapsed)));
        pager.slideOffset = static_cast<float>(1.0 - std::sqrt(1.0 - c * c)) * width;
        if (pager.slideOffset <= enteringEndMargin || curvePassedEnd) {
            pager.slideOffset = 0.0f;
            pager.settled = true;
        }
    }
}

void createPageDrawing(PageDrawing& drawing) {
    for (int32_t page = 0; page < textPageCount; ++page) {
        if (layersPerPage * countGlyphQuads(textPages[page]) > textBatchQuads)
            fail("a text page has more glyphs than a text batch holds");
    }
    createTextBatch(drawing.batch);
    drawing.text = nullptr;
}

void drawTextPage(const TextPager& pager, PageDrawing& drawing, TextRenderer& renderer,
                  ScreenLayout screen) {
    if (pager.shownText == nullptr) return;
    if (pageDrawingIsCurrent(drawing, pager)) {
        drawTextBatch(renderer, drawing.batch, {pager.slideOffset, 0.0f}, screen);
    } else {
        layOutAndDrawPage(drawing, pager, renderer, screen);
    }
}
