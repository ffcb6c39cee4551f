// The two textured quads on top of the scenes: the logo, still at the top centre of every
// main-scene frame, and the corner badge, which rises into the bottom-right corner on the first
// entry into the main scene and is drawn last in every frame from then on.
// Main thread, GL context current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/math.h"
#include "gfx/screen_layout.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"
#include "scenes/quad.h"

// Image sizes in image pixels.
constexpr int32_t logoWidth = 320;
constexpr int32_t logoHeight = 120;
constexpr int32_t badgeWidth = 64;
constexpr int32_t badgeHeight = 16;
// Gap between the resting badge and the window's right and bottom edges, in pixels.
constexpr int32_t badgeMargin = 8;

struct Logo {
    Texture texture;  // its transparent texels are discarded when drawn
    Quad quad;
    // Sent on screen changes only.
    CachedUniform projection;
    CachedUniform model;
    CachedUniform rgba;
};

struct Badge {
    Texture texture;  // opaque, black and white
    Quad quad;
    Vec2 restPosition;       // top-left corner at rest, pixels
    bool rising = false;     // armed once by start-up, cleared when the rise ends
    double riseStart = 0.0;  // clock time of the latest entry into the main scene, seconds
    // Sent during the rise and on screen changes only.
    CachedUniform projection;
    CachedUniform model;
    CachedUniform rgba;
};

// A clamped texture from an embedded BMP. Ends the process through fail(), naming `what`, when
// the texture cannot be made: the overlays are never drawn without their picture.
Texture createOverlayTexture(const unsigned char* image, std::size_t size, const char* what);

// Badge texture, resting place and quad. Ends the process (status 1) when the texture
// cannot be made.
void createBadge(Badge& badge, ScreenLayout screen);

// The badge's resting place on the screen; uploads nothing.
void placeBadgeAtRest(Badge& badge, ScreenLayout screen);

// Where the overlays lie on `screen` (its UI scale): the logo's image at the top centre, the
// badge's at rest in the bottom-right corner. The one place each is placed.
PixelBox logoBox(ScreenLayout screen);
PixelBox badgeBoxAtRest(ScreenLayout screen);

// Logo texture and quad; its uniforms come with the next layOutLogo. Ends the process
// (status 1) when the texture cannot be made.
void createLogo(Logo& logo);

// Logo projection, model matrix and colour for the screen.
void layOutLogo(Logo& logo, ScreenLayout screen);

void drawLogo(const Logo& logo);

// One frame of the badge at `time`: while it rises, the next step of the rise (eased up from one
// badge height below rest, ending for good at rest); on a changed screen, its new resting
// place at once; then the draw.
void drawBadgeFrame(Badge& badge, double time, ScreenLayout screen, bool layoutChanged);
