/*
 * Gives the GL tests their window, texture read-back, whole driver logs and a shared text batch.
 * Apart from openTestWindow, the helpers issue GL calls straight away, so it must have succeeded
 * first. The two log helpers compile through compileQuietly, which checks no status, so errors
 * surface only in the logs they return.
 */
#include "gl_helpers.h"

#include "gfx/shader_program.h"
#include "gl_test_context.h"

namespace {

GLuint compileQuietly(const char* source, GLenum type) {
    const GLuint shader = glCreateShader(type);
    // GLSL ES wants the version directive first, so it goes in as a string of its own; null
    // lengths mean both strings end at their zero.
    const char* sources[2] = {shaderVersionLine, source};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

bool openTestWindow() {
    if (openGlTestContext(testWindowWidth, testWindowHeight) == nullptr) return false;
    glViewport(0, 0, testWindowWidth, testWindowHeight);
    return true;
}

std::vector<uint8_t> readTexture(const Texture& texture) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id, 0);
    std::vector<uint8_t> texels(static_cast<size_t>(texture.width) * texture.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Later draws go to the window again; a framebuffer the caller had bound is not restored.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return texels;
}

std::string fullCompileLog(const char* source, GLenum type) {
    const GLuint shader = compileQuietly(source, type);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    // GL counts the closing zero in the length, so going through c_str() drops it; a length of 0
    // gives an empty string.
    return std::string(log.c_str());
}

std::string fullLinkLog(const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = compileQuietly(vertexSource, GL_VERTEX_SHADER);
    const GLuint fragment = compileQuietly(fragmentSource, GL_FRAGMENT_SHADER);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    // With the program gone, the shaders are no longer attached, so the next two calls can free
    // them.
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return std::string(log.c_str());
}

TextBatch& testTextBatch() {
    static TextBatch batch;
    // A vao of 0 marks a batch not created yet.
    if (batch.mesh.vao == 0) createTextBatch(batch);
    return batch;
}

void drawTextLayer(TextRenderer& renderer, const char* text, Vec2 position, Vec4 colour, Vec2 scale,
                   ScreenLayout screen) {
    const TextLayer layer = {position, colour};
    drawText(renderer, testTextBatch(), text, scale, &layer, 1, {0.0f, 0.0f}, screen);
}
