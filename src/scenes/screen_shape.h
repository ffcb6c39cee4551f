// The layout of a screen: its size, and the overlays' UI scale from its shape. The logo (at the
// top centre), the text page (centred) and the badge (in the bottom-right corner) grow with the
// scale: width / 800, at least 1, as long as they fit. On a screen too short for that (wider than
// about 2:1, such as 2560 x 1080 or 3440 x 1440), the scale is the largest at which the logo's
// image, every page's cells with its shadow, and the badge's image lie on the screen and clear of
// each other; 4:3, 16:10, 16:9 and taller screens always have room for width / 800.
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"

// The UI scale of a width x height screen, by the rule above.
int32_t overlayScaleFor(int32_t width, int32_t height);

// The layout of a width x height screen: the one way to make one.
ScreenLayout screenLayoutFor(int32_t width, int32_t height);
