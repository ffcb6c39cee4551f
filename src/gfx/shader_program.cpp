#include "gfx/shader_program.h"

#include <cstdio>
#include <cstring>

#include "base/fail.h"

namespace {

constexpr GLsizei logCapacity = 256;  // terminator included: at most 255 characters of log

// One stage; its shader name, or 0 after writing the stage source, the compile log and "\n" to
// standard error (or silently when no shader object could be made).
GLuint compileShader(const char* source, GLenum type) {
    const GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    const char* sources[2] = {shaderVersionLine, source};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;

    char log[logCapacity] = "";
    glGetShaderInfoLog(shader, logCapacity, nullptr, log);
    // stderr is unbuffered: each piece is out before the process ends.
    std::fputs(source, stderr);
    std::fputs(log, stderr);
    std::fputs("\n", stderr);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

void createProgram(ShaderProgram& program, const char* vertexSource, const char* fragmentSource) {
    program.id = 0;

    const GLuint vertexShader = compileShader(vertexSource, GL_VERTEX_SHADER);
    if (vertexShader == 0) fail("cannot build a shader program: the vertex stage does not compile");
    const GLuint fragmentShader = compileShader(fragmentSource, GL_FRAGMENT_SHADER);
    if (fragmentShader == 0)
        fail("cannot build a shader program: the fragment stage does not compile");

    const GLuint id = glCreateProgram();
    if (id == 0) fail("cannot build a shader program: no program object");
    glAttachShader(id, vertexShader);
    glAttachShader(id, fragmentShader);
    glLinkProgram(id);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[logCapacity] = "";
        glGetProgramInfoLog(id, logCapacity, nullptr, log);
        std::fputs(log, stderr);
        std::fputs("\n", stderr);
    }
    // Deleting attached shaders only flags them; the program keeps its linked code.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    if (linked != GL_TRUE) {
        glDeleteProgram(id);
        fail("cannot build a shader program: the stages do not link");
    }
    program.id = id;
}

void useProgram(GLuint id) { glUseProgram(id); }

namespace {

// Records `values` as the last upload and answers whether they differ from the one before.
// Bits are compared, not floats: a NaN or a signed zero is a value like any other.
bool recordUpload(CachedUniform& uniform, const float* values, int32_t count) {
    if (uniform.location < 0) return false;
    const auto bytes = static_cast<std::size_t>(count) * sizeof(float);
    if (uniform.floatCount == count && std::memcmp(uniform.last, values, bytes) == 0) return false;
    std::memcpy(uniform.last, values, bytes);
    uniform.floatCount = count;
    return true;
}

}  // namespace

CachedUniform findUniform(const ShaderProgram& program, const char* name) {
    CachedUniform uniform;
    uniform.location = glGetUniformLocation(program.id, name);
    return uniform;
}

void setUniform(CachedUniform& uniform, float value) {
    if (recordUpload(uniform, &value, 1)) glUniform1f(uniform.location, value);
}

void setUniform(CachedUniform& uniform, Vec4 value) {
    const float values[4] = {value.x, value.y, value.z, value.w};
    if (recordUpload(uniform, values, 4)) glUniform4fv(uniform.location, 1, values);
}

void setUniform(CachedUniform& uniform, const Mat4& value) {
    if (recordUpload(uniform, value.m, 16))
        glUniformMatrix4fv(uniform.location, 1, GL_FALSE, value.m);
}

void setSamplerUnit(const ShaderProgram& program, const char* name, GLint unit) {
    const CachedUniform sampler = findUniform(program, name);
    if (sampler.location >= 0) glUniform1i(sampler.location, unit);
}
