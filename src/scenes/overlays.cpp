#include "scenes/overlays.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "embedded_assets.h"
#include "gfx/display_state.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"
#include "scenes/director.h"
#include "scenes/quad.h"
#include "shader_sources.h"

Logo logo;
Badge badge;

namespace {

// x, y in image pixels (y down), then u, v; v = 0 is the image's bottom row.
constexpr float logoVertices[16] = {0.0f,   120.0f, 0.0f, 0.0f,  //
                                    320.0f, 120.0f, 1.0f, 0.0f,  //
                                    320.0f, 0.0f,   1.0f, 1.0f,  //
                                    0.0f,   0.0f,   0.0f, 1.0f};
constexpr float badgeVertices[16] = {0.0f,  16.0f, 0.0f, 0.0f,  //
                                     64.0f, 16.0f, 1.0f, 0.0f,  //
                                     64.0f, 0.0f,  1.0f, 1.0f,  //
                                     0.0f,  0.0f,  0.0f, 1.0f};
constexpr Vec4 white = {1.0f, 1.0f, 1.0f, 1.0f};

// The rise ends on the first frame whose eased value is at or below this.
constexpr float riseEndValue = 0.02f;
constexpr float riseSpeed = 2.0f;


float badgeScale() { return static_cast<float>(2 * displayState.uiScale); }

// Places the badge `drop` badge heights below its resting place and uploads the projection
// and model for it.
void uploadBadgePlacement(float drop) {
    const float s = badgeScale();
    Mat4 model = translate(identityMatrix, {badge.restPosition.x,
                                            badge.restPosition.y + badgeHeight * s * drop, 0.0f});
    model = scale(model, {s, s, 0.0f});
    const GLuint id = badge.program->id;
    setMat4(id, "projection", orthoPixels(displayState.width, displayState.height));
    setMat4(id, "model", model);
}

}  // namespace

Texture* loadOverlayTexture(const unsigned char* image, std::size_t size, const char* what) {
    Texture* texture =
        loadTexture(image, static_cast<int32_t>(size), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    if (texture == nullptr) {
        std::fprintf(stderr, "intro: cannot load the %s texture\n", what);
        std::exit(1);
    }
    return texture;
}

void placeBadgeAtRest() {
    const float s = badgeScale();
    badge.restPosition = {static_cast<float>(displayState.width - badgeMargin) - badgeWidth * s,
                          static_cast<float>(displayState.height - badgeMargin) - badgeHeight * s};
}

void initBadge() {
    badge.texture = loadOverlayTexture(badgeImage, badgeImageSize, "badge");
    placeBadgeAtRest();
    buildQuad(badge.program, badge.vao, badge.vbo, badge.ebo, texturedQuadVertexSource,
              texturedQuadFragmentSource, badgeVertices);
}

void buildLogo() {
    logo.texture = loadOverlayTexture(logoImage, logoImageSize, "logo");
    buildQuad(logo.program, logo.vao, logo.vbo, logo.ebo, texturedQuadVertexSource,
              texturedQuadFragmentSource, logoVertices);
}

void updateLogoLayout() {
    const float u = static_cast<float>(displayState.uiScale);
    logo.logoProjection = orthoPixels(displayState.width, displayState.height);
    // Centred horizontally, touching the top edge, scaled by the UI scale itself.
    Mat4 model =
        translate(identityMatrix,
                  {static_cast<float>(displayState.width) * 0.5f - logoWidth / 2 * u, 0.0f, 0.0f});
    model = scale(model, {u, u, u});
    const GLuint id = logo.program->id;
    useProgram(id);
    setMat4(id, "projection", logo.logoProjection);
    setMat4(id, "model", model);
    setRgba(id, white);
}

void drawLogo() {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, logo.texture->id);
    useProgram(logo.program->id);
    glBindVertexArray(logo.vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}

void drawBadge() {
    useProgram(badge.program->id);
    glBindVertexArray(badge.vao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, badge.texture->id);

    if (badge.rising) {
        // Starts one badge height below rest and eases up along cos(2 x elapsed).
        float e = std::cos((sceneDirector.timeNow - badge.riseStart) * riseSpeed);
        if (e <= riseEndValue) {
            badge.rising = false;
            e = 0.0f;
        }
        uploadBadgePlacement(e);
        setRgba(badge.program->id, white);
    }
    if (displayState.layoutChanged) {
        placeBadgeAtRest();
        uploadBadgePlacement(0.0f);
    }
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}
