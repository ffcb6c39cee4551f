// The opening draws the main scene ahead: every combination of program, vertex array, textures
// and switched-on state that the main scene and the badge draw with has been drawn by the time
// the song reaches order 1, and that early drawing leaves no trace in the opening's frames.
// Every draw the show makes is noted by a glDrawElements defined here: the scenes library is
// linked in statically, so its calls bind to this definition, which notes the GL state and
// forwards to the driver's own.
#include <GLES3/gl3.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gl_test_context.h"
#include "scenes/show.h"
#include "scenes/warm_up.h"
#include "show_replay.h"

namespace {

// What a driver may build a program's code for at a draw: the program, its vertex layout, the
// textures its samplers read and the switched-on state.
struct DrawState {
    GLint program = 0;
    GLint vertexArray = 0;
    std::vector<GLint> sampledTextures;
    GLboolean cullFace = GL_FALSE, scissorTest = GL_FALSE, blend = GL_FALSE, depthTest = GL_FALSE;
    auto key() const {
        return std::tie(program, vertexArray, sampledTextures, cullFace, scissorTest, blend,
                        depthTest);
    }
    bool operator<(const DrawState& other) const { return key() < other.key(); }
};

std::set<DrawState>* notedDraws = nullptr;

GLint boundTexture(GLint unit) {
    GLint active = 0;
    GLint texture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glActiveTexture(static_cast<GLenum>(active));
    return texture;
}

// The texture bound to the unit of each sampler the program has, in the program's order.
std::vector<GLint> sampledTextures(GLuint program) {
    std::vector<GLint> textures;
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        char name[64] = "";
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                           name);
        if (type != GL_SAMPLER_2D) continue;
        GLint unit = 0;
        glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
        textures.push_back(boundTexture(unit));
    }
    return textures;
}

DrawState currentDrawState() {
    DrawState state;
    glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &state.vertexArray);
    state.sampledTextures = sampledTextures(static_cast<GLuint>(state.program));
    state.cullFace = glIsEnabled(GL_CULL_FACE);
    state.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    state.blend = glIsEnabled(GL_BLEND);
    state.depthTest = glIsEnabled(GL_DEPTH_TEST);
    return state;
}

std::string describe(const DrawState& draw) {
    std::string text = "program " + std::to_string(draw.program) + ", vertex array " +
                       std::to_string(draw.vertexArray) + ", textures sampled:";
    for (const GLint texture : draw.sampledTextures) text += " " + std::to_string(texture);
    text += ", cull face " + std::to_string(draw.cullFace) + ", scissor test " +
            std::to_string(draw.scissorTest) + ", blend " + std::to_string(draw.blend) +
            ", depth test " + std::to_string(draw.depthTest);
    return text;
}

Show show;

void drawFrame(float time, int32_t order, int32_t row) {
    drawShowFrame(show, takeReplayInputs(time, order, row));
}

TEST(WarmUp, OpeningDrawsEveryStateTheMainSceneDrawsWith) {
    ASSERT_NE(openGlTestContext(1920, 1080), nullptr) << "no GLES 3.0 context (DISPLAY unset?)";
    restartShow(show, 640, 480);
    std::set<DrawState> opening;
    std::set<DrawState> mainScene;

    notedDraws = &opening;
    float time = 0.0f;
    drawFrame(time, 0, 0);
    EXPECT_TRUE(opening.empty()) << "the first frame, shown as soon as it can, draws nothing ahead";
    for (int32_t row = 1; row < 64; ++row) drawFrame(time += 0.08f, 0, row);
    EXPECT_FALSE(opening.empty());

    // The entry, the badge's rise, and the first page sliding in until it rests.
    notedDraws = &mainScene;
    for (int32_t frame = 0; frame < 40; ++frame) drawFrame(time += 0.05f, 1, frame % 64);
    notedDraws = nullptr;
    ASSERT_FALSE(show.badge.rising);
    ASSERT_TRUE(show.pages.settled);

    for (const DrawState& draw : mainScene) {
        EXPECT_EQ(opening.count(draw), 1u) << "not drawn before order 1: " << describe(draw);
    }
}

// The frames that draw ahead show only the clear colour, over the whole window, and leave the
// viewport and the scissor test as they found them.
TEST(WarmUp, OpeningFramesShowOnlyTheirClearColour) {
    ASSERT_NE(openGlTestContext(1920, 1080), nullptr) << "no GLES 3.0 context (DISPLAY unset?)";
    restartShow(show, 640, 480);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    float time = 0.0f;
    for (int32_t frame = 0; frame < warmUpSteps + 2; ++frame) {
        drawFrame(time += 0.08f, 0, frame);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 640) << "frame " << frame;
        EXPECT_EQ(viewport[3], 480) << "frame " << frame;
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "frame " << frame;
        const std::vector<uint8_t> pixels = readPixelsTopDown(640, 480);
        int32_t wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            wrong += pixels[i] != 51 || pixels[i + 1] != 102 || pixels[i + 2] != 153;
        }
        EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
    EXPECT_EQ(show.warmUpStepsDone, warmUpSteps);
}

}  // namespace

extern "C" GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                                      const void* indices) {
    using Draw = void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, const void*);
    static const auto real = reinterpret_cast<Draw>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (real == nullptr) {
        std::fputs("warm-up test: no glDrawElements in the GL library\n", stderr);
        std::abort();
    }
    if (notedDraws != nullptr) notedDraws->insert(currentDrawState());
    real(mode, count, type, indices);
}
