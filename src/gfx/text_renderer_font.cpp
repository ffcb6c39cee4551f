// Kept apart from the renderer so that code which builds a renderer from other font bytes
// (tests) links without the embedded font sheet.
#include "embedded_assets.h"
#include "gfx/text_renderer.h"

void createTextRenderer() { createTextRendererFrom(fontImage, static_cast<int32_t>(fontImageSize)); }
