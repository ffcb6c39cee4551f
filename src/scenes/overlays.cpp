#include "scenes/overlays.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>

#include "embedded_assets.h"
#include "base/fail.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"
#include "shader_sources.h"

namespace {

constexpr float logoW = logoWidth;
constexpr float logoH = logoHeight;
constexpr float badgeW = badgeWidth;
constexpr float badgeH = badgeHeight;

// x, y in image pixels (y down), then u, v; v = 0 is the image's bottom row.
constexpr float logoVertices[16] = {0.0f,  logoH, 0.0f, 0.0f,  //
                                    logoW, logoH, 1.0f, 0.0f,  //
                                    logoW, 0.0f,  1.0f, 1.0f,  //
                                    0.0f,  0.0f,  0.0f, 1.0f};
constexpr float badgeVertices[16] = {0.0f,   badgeH, 0.0f, 0.0f,  //
                                     badgeW, badgeH, 1.0f, 0.0f,  //
                                     badgeW, 0.0f,   1.0f, 1.0f,  //
                                     0.0f,   0.0f,   0.0f, 1.0f};
constexpr Vec4 white = {1.0f, 1.0f, 1.0f, 1.0f};

// The rise ends on the first frame whose eased value is at or below this.
constexpr float riseEndValue = 0.02f;
constexpr float riseSpeed = 2.0f;

float badgeScale(ScreenLayout screen) { return static_cast<float>(2 * screen.uiScale); }

// Places the badge `drop` badge heights below its resting place and uploads the projection
// and model for it.
void uploadBadgePlacement(Badge& badge, float drop, ScreenLayout screen) {
    const float s = badgeScale(screen);
    Mat4 model = translate(identityMatrix, {badge.restPosition.x,
                                            badge.restPosition.y + badgeHeight * s * drop, 0.0f});
    model = scale(model, {s, s, 0.0f});
    setUniform(badge.projection, orthoPixels(screen.width, screen.height));
    setUniform(badge.model, model);
}

// The badge's program, vertex array and texture; the steps below upload to this program.
void bindBadge(const Badge& badge) {
    useProgram(badge.quad.program.id);
    glBindVertexArray(badge.quad.mesh.vao);
    glBindTexture(GL_TEXTURE_2D, badge.texture.id);
}

// One step of the rise: from one badge height below rest, eased up along cos(2 x elapsed);
// the step that reaches rest ends the rise for good.
void riseBadge(Badge& badge, double time, ScreenLayout screen) {
    float eased = std::cos(static_cast<float>(time - badge.riseStart) * riseSpeed);
    if (eased <= riseEndValue) {
        badge.rising = false;
        eased = 0.0f;
    }
    uploadBadgePlacement(badge, eased, screen);
    setUniform(badge.rgba, white);
}

// A new resting place for a changed screen, placed there at once.
void restBadge(Badge& badge, ScreenLayout screen) {
    placeBadgeAtRest(badge, screen);
    uploadBadgePlacement(badge, 0.0f, screen);
}

}  // namespace

Texture createOverlayTexture(const unsigned char* image, std::size_t size, const char* what) {
    const Texture texture = createTexture(image, size, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    if (texture.id == 0) {
        char message[64];
        std::snprintf(message, sizeof message, "cannot load the %s texture", what);
        fail(message);
    }
    return texture;
}

PixelBox logoBox(ScreenLayout screen) {
    const float u = static_cast<float>(screen.uiScale);
    // Centred horizontally, touching the top edge, scaled by the UI scale itself.
    const float left = static_cast<float>(screen.width) * 0.5f - logoWidth / 2 * u;
    return {left, 0.0, left + logoW * u, logoH * u};
}

PixelBox badgeBoxAtRest(ScreenLayout screen) {
    const float s = badgeScale(screen);
    const float left = static_cast<float>(screen.width - badgeMargin) - badgeWidth * s;
    const float top = static_cast<float>(screen.height - badgeMargin) - badgeHeight * s;
    return {left, top, left + badgeW * s, top + badgeH * s};
}

void placeBadgeAtRest(Badge& badge, ScreenLayout screen) {
    const PixelBox box = badgeBoxAtRest(screen);
    badge.restPosition = {static_cast<float>(box.left), static_cast<float>(box.top)};
}

void createBadge(Badge& badge, ScreenLayout screen) {
    badge.texture = createOverlayTexture(badgeImage, badgeImageSize, "badge");
    placeBadgeAtRest(badge, screen);
    badge.quad = createQuad(texturedQuadVertexSource, texturedQuadFragmentSource, badgeVertices);
    badge.projection = findUniform(badge.quad.program, "projection");
    badge.model = findUniform(badge.quad.program, "model");
    badge.rgba = findUniform(badge.quad.program, "rgba");
}

void createLogo(Logo& logo) {
    logo.texture = createOverlayTexture(logoImage, logoImageSize, "logo");
    logo.quad = createQuad(texturedQuadVertexSource, texturedQuadFragmentSource, logoVertices);
    logo.projection = findUniform(logo.quad.program, "projection");
    logo.model = findUniform(logo.quad.program, "model");
    logo.rgba = findUniform(logo.quad.program, "rgba");
}

void layOutLogo(Logo& logo, ScreenLayout screen) {
    const float u = static_cast<float>(screen.uiScale);
    Mat4 model = translate(identityMatrix, {static_cast<float>(logoBox(screen).left), 0.0f, 0.0f});
    model = scale(model, {u, u, u});
    useProgram(logo.quad.program.id);
    setUniform(logo.projection, orthoPixels(screen.width, screen.height));
    setUniform(logo.model, model);
    setUniform(logo.rgba, white);
}

// Texture unit 0 is the active unit whenever a frame is drawn: only the text renderer's set-up
// selects another, and it selects unit 0 again before it returns.
void drawLogo(const Logo& logo) {
    glBindTexture(GL_TEXTURE_2D, logo.texture.id);
    useProgram(logo.quad.program.id);
    glBindVertexArray(logo.quad.mesh.vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}

void drawBadgeFrame(Badge& badge, double time, ScreenLayout screen, bool layoutChanged) {
    bindBadge(badge);
    if (badge.rising) riseBadge(badge, time, screen);
    if (layoutChanged) restBadge(badge, screen);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}
