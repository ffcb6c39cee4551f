// A cached uniform uploads a value only when it differs from the last upload through it.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/shader_program.h"
#include "gl_helpers.h"
#include "shader_sources.h"

namespace {

std::vector<float> valueOf(GLuint program, const char* name, int count) {
    std::vector<float> values(static_cast<size_t>(count));
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    return values;
}

TEST(CachedUniform, UploadsOnlyWhenTheValueChanged) {
    ASSERT_TRUE(openTestWindow()) << "needs DISPLAY (run under scripts/with-xvfb)";
    ShaderProgram program;
    createProgram(program, texturedQuadVertexSource, texturedQuadFragmentSource);
    useProgram(program.id);
    CachedUniform rgba = findUniform(program, "rgba");
    CachedUniform model = findUniform(program, "model");
    ASSERT_GE(rgba.location, 0);

    setUniform(rgba, Vec4{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(valueOf(program.id, "rgba", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));

    // Changed behind the record's back: the same value again is not sent, so the program keeps
    // what it was given directly; a new value is sent.
    const float other[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    glUniform4fv(rgba.location, 1, other);
    setUniform(rgba, Vec4{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(valueOf(program.id, "rgba", 4), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    setUniform(rgba, Vec4{0.25f, 0.5f, 0.75f, 0.5f});
    EXPECT_EQ(valueOf(program.id, "rgba", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));

    // A matrix that differs in one element only is sent.
    Mat4 m = identityMatrix;
    setUniform(model, m);
    m.m[14] = 3.0f;
    setUniform(model, m);
    EXPECT_EQ(valueOf(program.id, "model", 16)[14], 3.0f);

    // A uniform the program lacks takes values without a GL error.
    CachedUniform missing = findUniform(program, "noSuchUniform");
    EXPECT_EQ(missing.location, -1);
    setUniform(missing, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
