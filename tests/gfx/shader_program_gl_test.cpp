#include "gfx/shader_program.h"

#include <gtest/gtest.h>

#include <string>

#include "gl_helpers.h"
#include "shader_sources.h"

namespace {

using ::testing::ExitedWithCode;

// Exactly this text on standard error (a plain string would be taken as a regular expression).
::testing::Matcher<const std::string&> StrEq(const std::string& text) {
    return ::testing::Matcher<const std::string&>(text);
}

const char brokenVertex[] = "void main() { gl_Position = notDeclaredAnywhere; }\n";
const char brokenFragment[] =
    "precision mediump float;\nout vec4 colour;\nvoid main() { colour = vec4(1.0) }\n";
const char plainVertex[] = "uniform float u;\nvoid main() { gl_Position = vec4(u); }\n";
// Compiles, but `u` is a float in the vertex stage: the two stages do not link.
const char clashingFragment[] =
    "precision mediump float;\nuniform vec2 u;\nout vec4 colour;\n"
    "void main() { colour = vec4(u, 0.0, 1.0); }\n";

class ShaderProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each death test runs in a fresh process of its own, which opens its own context.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(openTestWindow()) << "needs DISPLAY (run under scripts/with-xvfb)";
    }
};

TEST_F(ShaderProgramTest, CreatedProgramIsLinkedAndItsShadersAreAlreadyDeleted) {
    ShaderProgram program;
    createProgram(program, texturedQuadVertexSource, texturedQuadFragmentSource);
    ASSERT_NE(program.id, 0u);
    GLint linked = GL_FALSE;
    glGetProgramiv(program.id, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Deleted while attached: still attached (not detached), flagged for deletion.
    GLint attached = 0;
    glGetProgramiv(program.id, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
    GLuint shaders[2] = {};
    glGetAttachedShaders(program.id, 2, nullptr, shaders);
    for (GLuint shader : shaders) {
        GLint deleting = GL_FALSE;
        glGetShaderiv(shader, GL_DELETE_STATUS, &deleting);
        EXPECT_EQ(deleting, GL_TRUE) << shader;
    }
    // The uniforms the drawing code sets are there.
    for (const char* name : {"projection", "model", "rgba"}) {
        EXPECT_GE(glGetUniformLocation(program.id, name), 0) << name;
    }
}

TEST_F(ShaderProgramTest, BrokenFragmentStagePrintsItsSourceAndLogThenExitsWithFailure) {
    const std::string expected =
        std::string(brokenFragment) + fullCompileLog(brokenFragment, GL_FRAGMENT_SHADER) + "\n" +
        "intro: cannot build a shader program: the fragment stage does not compile\n";
    EXPECT_EXIT(
        {
            ShaderProgram program;
            createProgram(program, texturedQuadVertexSource, brokenFragment);
        },
        ExitedWithCode(1), StrEq(expected));
}

// The fragment stage is broken too, but it is never compiled: only the vertex diagnostics show.
TEST_F(ShaderProgramTest, BrokenVertexStageEndsTheBuildBeforeTheFragmentStage) {
    const std::string expected =
        std::string(brokenVertex) + fullCompileLog(brokenVertex, GL_VERTEX_SHADER) + "\n" +
        "intro: cannot build a shader program: the vertex stage does not compile\n";
    EXPECT_EXIT(
        {
            ShaderProgram program;
            createProgram(program, brokenVertex, brokenFragment);
        },
        ExitedWithCode(1), StrEq(expected));
}

TEST_F(ShaderProgramTest, LinkFailurePrintsOnlyTheLinkLog) {
    const std::string log = fullLinkLog(plainVertex, clashingFragment);
    ASSERT_FALSE(log.empty());
    const std::string expected = log.substr(0, 255) + "\n" +
                                 "intro: cannot build a shader program: the stages do not link\n";
    EXPECT_EXIT(
        {
            ShaderProgram program;
            createProgram(program, plainVertex, clashingFragment);
        },
        ExitedWithCode(1), StrEq(expected));
}

TEST_F(ShaderProgramTest, CompileLogIsCutTo255Characters) {
    const std::string source =
        "void main() { gl_Position = vec4(" + std::string(300, 'q') + "); }\n";
    const std::string log = fullCompileLog(source.c_str(), GL_VERTEX_SHADER);
    ASSERT_GT(log.size(), 255u);
    const std::string expected =
        source + log.substr(0, 255) + "\n" +
        "intro: cannot build a shader program: the vertex stage does not compile\n";
    EXPECT_EXIT(
        {
            ShaderProgram program;
            createProgram(program, source.c_str(), texturedQuadFragmentSource);
        },
        ExitedWithCode(1), StrEq(expected));
}

}  // namespace
