// The two textured quads on top of the scenes: the logo, still at the top centre of every
// main-scene frame, and the corner badge, which rises into the bottom-right corner on the first
// entry into the main scene and is drawn last in every frame from then on.
// Main thread, GL context current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/math.h"

struct ShaderProgram;
struct Texture;

// Image sizes in image pixels.
constexpr int32_t logoWidth = 320;
constexpr int32_t logoHeight = 120;
constexpr int32_t badgeWidth = 64;
constexpr int32_t badgeHeight = 16;
// Gap between the resting badge and the window's right and bottom edges, in pixels.
constexpr int32_t badgeMargin = 8;

struct Logo {
    Texture* texture = nullptr;  // its transparent texels are discarded when drawn
    ShaderProgram* program = nullptr;
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ebo = 0;
    Mat4 logoProjection;  // the pixel projection last uploaded
};

struct Badge {
    Texture* texture = nullptr;  // opaque, black and white
    ShaderProgram* program = nullptr;
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ebo = 0;
    Vec2 restPosition;       // top-left corner at rest, pixels
    bool rising = false;     // armed once by start-up, cleared when the rise ends
    float riseStart = 0.0f;  // timeNow of the latest entry into the main scene
};

extern Logo logo;
extern Badge badge;

// A clamped texture from an embedded BMP. Ends the process with status 1 and one line on
// standard error, naming `what`, when the texture cannot be made: the overlays are never
// drawn without their picture.
Texture* loadOverlayTexture(const unsigned char* image, std::size_t size, const char* what);

// Badge texture, resting place and quad. Ends the process (status 1) when the texture
// cannot be made. Start-up arms `rising` afterwards.
void initBadge();

// Recomputes the badge's resting place for the current window size; uploads nothing.
void placeBadgeAtRest();

// Logo texture and quad; its uniforms come with the next updateLogoLayout. Ends the process
// (status 1) when the texture cannot be made.
void buildLogo();

// Logo projection, model matrix and colour for the current window size.
void updateLogoLayout();

void drawLogo();

// Rise step (while rising), new resting place (when the layout changed), then the draw.
void drawBadge();
